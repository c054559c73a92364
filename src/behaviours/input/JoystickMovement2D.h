#pragma once
// Moves a 2D object by a drag from where the touch began: the offset from the touch point
// (shortened to one world unit) sets direction and speed, and the object moves opposite to the
// world-space drag. It can draw its own stick (knob and base) at the negated points.
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

class JoystickMovement2D : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> player;       // what is moved
    float speed = 5;                      // units per second at full deflection
    bool touchStart = false;              // the pointer is held
    rs::Vec2 pointA{0};                   // world point where the touch began
    rs::Vec2 pointB{0};                   // world point of the pointer now
    bool enableVisual = false;            // draw the stick
    rs::Ref<rs::SceneObject> circle;       // the knob (with a sprite)
    rs::Ref<rs::SceneObject> outerCircle;  // the base (with a sprite)

    void Reflect(rs::Fields& f) override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    void moveCharacter(rs::Vec2 direction);
    rs::Vec2 PointerWorld() const;
    void ShowSprites(bool shown) const;
};
