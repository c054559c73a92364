/*
 * Works out how canvas units map to screen pixels, as a scale, an offset and a rect in canvas
 * units. RootFrame alone builds that frame: for a screen canvas without any camera, for a world
 * canvas around a projected anchor point. The conversion methods rebuild it on each call from the
 * engine's current screen size and main camera, and return zero values when the canvas cannot be
 * placed.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/detail/UiFrame.h"

namespace rs {

RS_REGISTER_TYPE(Canvas)

void Canvas::Reflect(Fields& f) {
    f("renderMode", renderMode)("scaleMode", scaleMode)("referenceResolution", referenceResolution).Above(0);
    f("screenMatchMode", screenMatchMode)("matchWidthOrHeight", matchWidthOrHeight);
    f("scaleFactor", scaleFactor).Above(0);
    f("sortingOrder", sortingOrder)("worldSize", worldSize)("worldPivot", worldPivot)("worldOffset", worldOffset);
    f("worldScale", worldScale).Above(0)("constantPixelSize", constantPixelSize);
}

void Canvas::OnCreate() {
    KeepFieldsWithinLimits(*this);  // made by code, a canvas may hold values a scene file could not
    // Reflect declares no limits for this field, so the call above does not cover it.
    matchWidthOrHeight = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
}

void Canvas::OnEnable() { engine().GetSystem<UiSystem>().Register(*this); }

void Canvas::OnDisable() {
    if (UiSystem* ui = engine().FindSystem<UiSystem>()) ui->Unregister(*this);
}

float Canvas::ScreenScaleFor(Vec2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // The fields are public and may change after OnCreate, so the floor keeps the divisions below
    // away from zero.
    const Vec2 ref = glm::max(referenceResolution, Vec2(1e-3f));
    const float wr = std::max(screen.x, 1.0f) / ref.x, hr = std::max(screen.y, 1.0f) / ref.y;
    switch (screenMatchMode) {
        // With the default 540x960 reference on a 1920x1080 screen, wr is 3.56 and hr 1.125.
        // Expand gives 1.125, Shrink 3.56.
        case ScreenMatchMode::Expand: return std::min(wr, hr);
        case ScreenMatchMode::Shrink: return std::max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Blend in log space so that halving one side and doubling the other balance out.
            const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // For the same screen, m = 0.5 gives the square root of 3.56 * 1.125, which is 2.
            return std::exp2(std::log2(wr) * (1 - m) + std::log2(hr) * m);
        }
    }
}

bool Canvas::RootFrame(Vec2 screen, const Camera* camera, detail::UiFrame& out, float* depth) const {
    if (depth) *depth = 0;
    if (!isWorldSpace()) {
        const float s = ScreenScaleFor(screen);
        out.scale = Vec2(s);
        out.offset = Vec2(0);
        out.rect = Rect(0, 0, screen.x / s, screen.y / s);
        return true;
    }
    if (!camera) return false;
    const Vec3 anchor = transform()->position() + worldOffset;
    const Vec3 p = camera->WorldToScreenPoint(anchor);
    // Written as a negation so that a NaN depth is rejected too.
    if (!(p.z > camera->nearClipPlane)) return false;
    const Vec3 ls = transform()->worldScale();
    Vec2 s;
    if (constantPixelSize) {
        s = Vec2(Canvas::ScreenScaleFor(screen));
    } else {
        // Pixels per metre at the anchor's depth, measured along the camera's up so that both
        // perspective and orthographic cameras come out right.
        const Vec3 up = camera->transform()->up();
        const Vec3 q = camera->WorldToScreenPoint(anchor + up);
        // At 200 pixels per metre, the default worldScale of 0.01 makes a canvas unit 2 pixels.
        const float ppm = glm::length(Vec2(q.x - p.x, q.y - p.y));
        s = Vec2(ppm * worldScale);
    }
    // A mirrored object has a negative scale; the canvas keeps a positive size and is not flipped.
    s *= Vec2(std::abs(ls.x), std::abs(ls.y));
    out.scale = s;
    out.offset = Vec2(p.x, p.y);
    // The local origin is the pivot, so a 100x100 canvas with a centred pivot starts at (-50,
    // -50).
    out.rect = Rect(-worldSize.x * worldPivot.x, -worldSize.y * worldPivot.y, worldSize.x, worldSize.y);
    if (depth) *depth = p.z;
    return true;
}

namespace {
bool CurrentFrame(const Canvas& c, detail::UiFrame& f) {
    Engine& e = c.engine();
    return c.RootFrame(Vec2(static_cast<float>(e.screenWidth()), static_cast<float>(e.screenHeight())),
                       Camera::Main(e), f);
}
}  // namespace

float Canvas::CurrentScale() const {
    detail::UiFrame f;
    return CurrentFrame(*this, f) ? f.scale.y : 0.0f;
}

Vec2 Canvas::ScreenToCanvasPoint(Vec2 screen) const {
    detail::UiFrame f;
    if (!CurrentFrame(*this, f)) return Vec2(0);
    // Frame coordinates start at the pivot in a world canvas; subtracting the rect's corner makes
    // them start at the corner.
    return f.ToLocal(screen) - f.rect.min();
}

Vec2 Canvas::CanvasToScreenPoint(Vec2 canvas) const {
    detail::UiFrame f;
    if (!CurrentFrame(*this, f)) return Vec2(0);
    return f.ToScreen(canvas + f.rect.min());
}

Rect Canvas::CanvasRect() const {
    detail::UiFrame f;
    return CurrentFrame(*this, f) ? f.rect : Rect{};
}

}  // namespace rs
