#pragma once
// The on-screen stick. A press inside the joystick's rect (its touch area; often the whole
// screen behind the HUD) grabs it:
//   Floating — the base appears where the pointer went down;
//   Fixed    — the base stays at `homePosition`;
//   Dynamic  — like Floating, and the base is dragged along when the pointer goes past the radius.
// The knob follows the drag within `radius`; Horizontal() and Vertical() are the knob's offset
// over the radius, each in −1..1 (the vector's length at most 1), zero inside the dead zone, and
// back to zero on release. While the input state holds a scripted joystick position
// (InputState::joystickOverride, from input scripts), the axes report that instead of touches;
// else, while the driving keys or a pad's stick are held (InputState::DeviceStick), those — unless
// a panel covers the stick, where the keys belong to the panel. Either way the stick is drawn
// pressed at its home position.
//
// A press the joystick takes still reaches the world by default (Ui::IsPointerOverUi stays false),
// since driving by stick and pressing on the world are the same touch; set consumesPointer to keep
// it from the world.
#include <optional>

#include "platform/core/Reflect.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvent.h"

namespace rs {

enum class JoystickMode : uint8_t { Fixed, Floating, Dynamic };

class Joystick : public Graphic, public PressHandler, public IDragHandler, public ReleaseHandler {
public:
    JoystickMode mode = JoystickMode::Floating;
    float radius = 80;                   // canvas units the knob can travel
    float deadZone = 0.1f;               // 0..1 of the radius below which the axes read 0
    Vec2 homePosition{0.5f, 0.2f};       // 0..1 of the rect: the Fixed base, and where the stick shows for a scripted position
    float baseSize = 180;                // canvas units, diameter
    float knobSize = 80;                 // canvas units, diameter
    Color knobColor{1, 1, 1, 0.9f};      // `color` is the base's colour
    Ref<Texture> baseSprite;             // none: a drawn ring
    Ref<Texture> knobSprite;             // none: a drawn disc
    bool showVisuals = true;
    bool consumesPointer = false;

    Joystick() { color = Color(1, 1, 1, 0.35f); }
    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnDisable() override;
    void Draw(UiDrawContext& ctx) override;
    bool BlocksWorld() const override { return consumesPointer; }

    void OnUiPress(const PointerEvent& e) override;
    void OnUiDrag(const PointerEvent& e) override;
    void OnUiRelease(const PointerEvent& e) override;

    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    // Both axes; the scripted position when one is set.
    Vec2 Direction() const;
    // A press is holding the stick.
    bool isHeld() const { return held_; }
    // The keys or a pad are holding the stick (and no panel covers it).
    bool deviceHeld() const;
    // Screen pixels of the base's centre and the knob's offset from it, as drawn.
    Vec2 BaseCenter() const;
    Vec2 KnobOffset() const;

private:
    // The scripted or the device axes, when either holds the stick.
    std::optional<Vec2> External() const;
    void Track(Vec2 screen);
    float RadiusPixels() const;
    Vec2 HomePixels() const;

    bool held_ = false;
    Vec2 input_{0};       // after dead zone
    Vec2 base_{0};        // pixels
    Vec2 knob_{0};        // pixels from base_
};

}  // namespace rs

RS_ENUM_NAMES(rs::JoystickMode, "Fixed", "Floating", "Dynamic")
