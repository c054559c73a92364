/*
 * Turns a label's settings into text draws: pick a face, shrink the size to the rect when best fit
 * is on, then convert canvas units to pixels. Fitting works in unscaled canvas units, so both Draw
 * and ResolvedFontSize divide the screen rect by the scale before asking for a size.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Batch2D.h"

namespace rs {

RS_REGISTER_TYPE(Text)

namespace {
constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Loaded on the first call and kept. A failed load leaves the pointer null and isn't tried again,
// so the warning appears once and later calls get the default font.
Font& BoldFace() {
    static std::unique_ptr<Font> bold = [] {
        std::unique_ptr<Font> f;
        try {
            f = Font::Load(kBoldPath);
        } catch (const std::exception& e) {
            Log::Warning(Cat("Text: no bold face (", e.what(), "); bold labels use the regular one"));
        }
        return f;
    }();
    return bold ? *bold : Font::Default();
}
}  // namespace

void Text::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("text", text)("fontSize", fontSize)("alignment", alignment)("bold", bold)("bestFit", bestFit)(
        "minFontSize", minFontSize)("shadowColor", shadowColor)("shadowOffset", shadowOffset);
}

Font& Text::ResolvedFont() const {
    if (font) return *font;
    return bold ? BoldFace() : Font::Default();
}

Vec2 Text::PreferredSize() const {
    // The negated comparison also turns away a NaN size.
    if (text.empty() || !(fontSize > 0)) return Vec2(0);
    return Batch2D::MeasureText(text, fontSize, &ResolvedFont());
}

float Text::FittedFontSize(Vec2 rectSize) const {
    const float size = std::max(fontSize, 0.0f);
    if (!bestFit || text.empty() || size <= 0) return size;
    // Text metrics grow linearly with the size, so one measurement at unit size is enough.
    const Vec2 unit = Batch2D::MeasureText(text, 1.0f, &ResolvedFont());
    float fit = size;
    if (unit.x > 0) fit = std::min(fit, std::max(rectSize.x, 0.0f) / unit.x);
    if (unit.y > 0) fit = std::min(fit, std::max(rectSize.y, 0.0f) / unit.y);
    // The floor is capped by fontSize, so it can't enlarge a label. With fontSize 32 and a text 5
    // wide at unit size, a rect 100 wide gives 20; one 20 wide gives 4, which a minFontSize of 8
    // raises, so the text overflows.
    return std::max(fit, std::min(minFontSize, size));
}

float Text::ResolvedFontSize() const {
    const Vec2 s = glm::max(glm::abs(pixelScale()), Vec2(1e-6f));
    return FittedFontSize(screenRect().size() / s);
}

void Text::Draw(UiDrawContext& ctx) {
    if (text.empty()) return;
    const Color c = Multiply(color, ctx.tint);
    if (c.a <= 0) return;
    const Vec2 scale = glm::abs(ctx.scale);
    const float pixels = FittedFontSize(ctx.rect.size() / glm::max(scale, Vec2(1e-6f))) * scale.y;
    if (pixels <= 0) return;

    // The enum runs row by row, three columns each: MiddleRight is 5, so column 2 and row 1.
    // Reordering its values would break this.
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;
    static constexpr TextAlign kAlign[3] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
    static constexpr TextAnchor kAnchor[3] = {TextAnchor::Top, TextAnchor::Middle, TextAnchor::Bottom};
    const Rect& r = ctx.rect;
    const float x = column == 0 ? r.x : column == 1 ? r.x + r.width * 0.5f : r.x + r.width;
    // Screen y grows upwards here, so the top row starts from r.y + r.height.
    const float y = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f : r.y;
    Font* face = &ResolvedFont();
    if (shadowColor.a > 0) {
        Color sc = shadowColor;
        sc.a *= ctx.tint.a * color.a;
        ctx.batch.DrawText(text, Vec2(x, y) + shadowOffset * scale, pixels, sc, kAlign[column], kAnchor[row], face);
    }
    ctx.batch.DrawText(text, {x, y}, pixels, c, kAlign[column], kAnchor[row], face);
}

}  // namespace rs
