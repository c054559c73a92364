/*
 * Turns a drag into a stick direction, in three steps: base_ is the point the drag is measured
 * from, knob_ the offset clipped to the radius, and input_ that offset over the radius. A press
 * sets base_ and then calls Track, further drags call Track again, and release or disabling zeroes
 * knob_ and input_. Readers ask External first, so a scripted or device stick overrides a touch
 * without erasing it.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Batch2D.h"
#include "platform/ui/UiSystem.h"

namespace rs {

RS_REGISTER_TYPE(Joystick)

bool Joystick::deviceHeld() const {
    if (!sceneObject() || !engine().input().deviceStickHeld() || !enabledInTree()) return false;
    // A panel over the stick (the settings, the start screen) takes the keys for itself.
    if (const UiSystem* ui = engine().FindSystem<UiSystem>()) {
        // The centre of the touch area stands for the whole stick, so a panel covering only an
        // edge does not take the keys.
        const Graphic* top = ui->RaycastAt(screenRect().center());
        if (top && top != this && top->BlocksWorld()) return false;
    }
    return true;
}

std::optional<Vec2> Joystick::External() const {
    if (!sceneObject()) return std::nullopt;
    // Clamped per axis, so a scripted (1, 1) keeps a length of about 1.41; KnobOffset shortens it
    // for drawing.
    if (const auto& scripted = engine().input().joystickOverride(); scripted.has_value())
        return glm::clamp(*scripted, Vec2(-1), Vec2(1));
    if (deviceHeld()) return engine().input().DeviceStick();
    return std::nullopt;
}

void Joystick::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("mode", mode)("radius", radius).Above(0)("deadZone", deadZone).AtLeast(0).Below(1);
    f("homePosition", homePosition)("baseSize", baseSize)("knobSize", knobSize)("knobColor", knobColor);
    f("baseSprite", baseSprite)("knobSprite", knobSprite)("showVisuals", showVisuals)("consumesPointer", consumesPointer);
}

// Made by code, a joystick may hold values a scene file could not.
void Joystick::OnCreate() { KeepFieldsWithinLimits(*this); }

void Joystick::OnDisable() {
    held_ = false;
    input_ = knob_ = Vec2(0);
}

float Joystick::RadiusPixels() const {
    // The smaller axis scale keeps the knob's travel a circle when the canvas is stretched
    // unevenly.
    const Vec2 s = glm::abs(pixelScale());
    return radius * std::min(s.x, s.y);
}

Vec2 Joystick::HomePixels() const {
    const Rect& r = screenRect();
    return r.min() + r.size() * homePosition;
}

Vec2 Joystick::Direction() const { return External().value_or(input_); }

Vec2 Joystick::BaseCenter() const { return held_ && !External() ? base_ : HomePixels(); }

Vec2 Joystick::KnobOffset() const {
    if (const auto external = External()) {
        Vec2 v = *external;
        if (glm::length(v) > 1) v = glm::normalize(v);
        return v * RadiusPixels();
    }
    return held_ ? knob_ : Vec2(0);
}

void Joystick::OnUiPress(const PointerEvent& e) {
    held_ = true;
    // Must be set before Track, which measures from it. A Fixed stick can therefore deflect on the
    // press itself, while the other modes start at zero.
    base_ = mode == JoystickMode::Fixed ? HomePixels() : e.position;
    Track(e.position);
}

void Joystick::OnUiDrag(const PointerEvent& e) {
    // Disabling clears held_, so later drags of the same press are ignored.
    if (held_) Track(e.position);
}

void Joystick::OnUiRelease(const PointerEvent&) { OnDisable(); }

void Joystick::Track(Vec2 screen) {
    const float r = RadiusPixels();
    // A zero scale gives a zero radius, which the division below could not take.
    if (r <= 0) {
        input_ = knob_ = Vec2(0);
        return;
    }
    Vec2 offset = screen - base_;
    const float length = glm::length(offset);
    if (length > r) {
        const Vec2 dir = offset / length;
        // With r = 100 and the pointer 150 to the right, the base moves 50 right and the knob
        // stays 100 from it. In the other modes the base stays put and only the offset is cut.
        if (mode == JoystickMode::Dynamic) base_ += dir * (length - r);
        offset = dir * r;
    }
    knob_ = offset;
    const Vec2 v = offset / r;
    // Values past the dead zone are not rescaled, so with 0.1 the length jumps from 0 to 0.1 at
    // its edge.
    input_ = glm::length(v) < deadZone ? Vec2(0) : glm::clamp(v, Vec2(-1), Vec2(1));
}

void Joystick::Draw(UiDrawContext& ctx) {
    if (!showVisuals) return;
    // Only Floating hides while idle; Fixed and Dynamic rest at the home position.
    if (mode == JoystickMode::Floating && !held_ && !External()) return;
    const Vec2 s = glm::abs(ctx.scale);
    const float unit = std::min(s.x, s.y);
    const Vec2 base = BaseCenter(), knob = base + KnobOffset();
    const float baseR = baseSize * unit * 0.5f, knobR = knobSize * unit * 0.5f;
    const Color baseC = Multiply(color, ctx.tint), knobC = Multiply(knobColor, ctx.tint);
    if (const Texture* t = baseSprite.Get()) {
        ctx.batch.DrawRect(Rect::FromCenter(base, Vec2(baseR * 2)), baseC, t);
    } else {
        ctx.batch.DrawCircle(base, baseR, baseC);
        Color rim = baseC;
        rim.a = std::min(1.0f, baseC.a * 2.0f);
        ctx.batch.DrawCircle(base, baseR, rim, std::max(2.0f, 4.0f * unit));
    }
    if (const Texture* t = knobSprite.Get())
        ctx.batch.DrawRect(Rect::FromCenter(knob, Vec2(knobR * 2)), knobC, t);
    else
        ctx.batch.DrawCircle(knob, knobR, knobC);
}

}  // namespace rs
