/*
 * Turns an image's settings into batch draw calls. Draw combines colour and tint, fits the rect to
 * the sprite's aspect, converts canvas units to pixels, then branches: a Simple image goes out
 * whole, a Filled one passes through the clamped amount and its fill method. Nothing is cached
 * between calls, so a changed field shows at the next draw.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TypeRegistry.h"
#include "platform/render/Batch2D.h"

namespace rs {

RS_REGISTER_TYPE(Image)

void Image::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("sprite", sprite)("uvRect", uvRect)("preserveAspect", preserveAspect)("cornerRadius", cornerRadius)(
        "border", border)("type", type)("fillMethod", fillMethod)("fillOrigin", fillOrigin)(
        "fillClockwise", fillClockwise)("fillAmount", fillAmount);
}

// NaN needs its own test because std::clamp would hand it back unchanged.
float Image::DrawnFillAmount() const {
    if (std::isnan(fillAmount)) return 0;
    return std::clamp(fillAmount, 0.0f, 1.0f);
}

Rect Image::DrawnRect(const Rect& rect) const {
    const Texture* tex = sprite.Get();
    if (!preserveAspect || !tex || rect.width <= 0 || rect.height <= 0) return rect;
    // Aspect of the uv part, not the whole texture. A 200x100 texture with full uv gives 2, so a
    // 100x100 rect shrinks to 100x50 about its centre. The floor avoids dividing by a zero height.
    const float aspect = (tex->width() * uvRect.z) / std::max(tex->height() * uvRect.w, 1e-6f);
    Vec2 size = rect.size();
    if (size.x / size.y > aspect)
        size.x = size.y * aspect;
    else
        size.y = size.x / aspect;
    return Rect::FromCenter(rect.center(), size);
}

void Image::Draw(UiDrawContext& ctx) {
    const Color c = Multiply(color, ctx.tint);
    if (c.a <= 0) return;
    Batch2D& b = ctx.batch;
    const Texture* tex = sprite.Get();
    const Rect r = DrawnRect(ctx.rect);
    const Rect uv(uvRect.x, uvRect.y, uvRect.z, uvRect.w);
    // The smaller axis scale keeps corners round and outlines even when x and y are scaled
    // differently.
    const float unit = std::min(std::abs(ctx.scale.x), std::abs(ctx.scale.y));
    const float radius = std::max(cornerRadius, 0.0f) * unit;
    const float outline = std::max(border, 0.0f) * unit;
    auto plain = [&](const Rect& shape) { b.DrawRoundedRect(shape, c, radius, outline); };

    if (type == ImageType::Simple) {
        if (tex)
            b.DrawRect(r, c, tex, uv);
        else
            plain(r);
        return;
    }
    const float amount = DrawnFillAmount();
    if (amount <= 0) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
        case FillMethod::Vertical: {
            const bool horizontal = fillMethod == FillMethod::Horizontal;
            const bool fromStart = fillOrigin == 0;
            if (tex) {
                if (horizontal)
                    b.DrawFillHorizontal(r, amount, c, tex, fromStart, uv);
                else
                    b.DrawFillVertical(r, amount, c, tex, fromStart, uv);
                return;
            }
            // A plain bar keeps its rounded ends: draw the whole shape, cut to the filled part.
            Rect part = r;
            if (horizontal) {
                part.width = r.width * amount;
                // Filling from the far edge moves the origin: x 10, width 200 and amount 0.25 give
                // a part 50 wide starting at 160.
                if (!fromStart) part.x = r.x + r.width - part.width;
            } else {
                part.height = r.height * amount;
                if (!fromStart) part.y = r.y + r.height - part.height;
            }
            if (radius <= 0 && outline <= 0) {
                b.DrawRect(part, c);
                return;
            }
            b.PushClip(part);
            plain(r);
            b.PopClip();
            return;
        }
        case FillMethod::Radial: {
            // Origins: bottom, right, top, left, as angles clockwise from straight up.
            static constexpr float kStart[4] = {180, 90, 0, 270};
            // The clamp keeps the table index valid: an origin of 7 reads entry 3, the left.
            const float start = kStart[std::clamp(fillOrigin, 0, 3)];
            b.DrawFillRadial(r, amount, c, tex, start, fillClockwise, uv);
            return;
        }
    }
}

}  // namespace rs
