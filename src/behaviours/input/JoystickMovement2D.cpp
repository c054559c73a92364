/*
 * Turns a pointer drag into movement of the player object. OnFrame samples the pointer, storing
 * the world point of the press in pointA and the current one in pointB. OnPhysicsStep reads both,
 * moves the player against their difference and places the knob, or hides the sprites when nothing
 * is held.
 */
#include "behaviours/input/JoystickMovement2D.h"

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

using namespace rs;

void JoystickMovement2D::Reflect(Fields& f) {
    f("player", player)("speed", speed)("enableVisual", enableVisual)("circle", circle)("outerCircle", outerCircle);
}

Vec2 JoystickMovement2D::PointerWorld() const {
    Camera* cam = Camera::Main();
    const Vec3 mouse = Input::pointerPosition();
    // Without a camera, raw screen pixels stand in for world units.
    if (!cam) return Vec2(mouse);
    const Vec3 w = cam->ScreenToWorldPoint({mouse.x, mouse.y, cam->transform()->position().z});
    return {w.x, w.y};
}

void JoystickMovement2D::ShowSprites(bool shown) const {
    for (const Ref<SceneObject>* g : {&circle, &outerCircle})
        if (SpriteRenderer* s = *g ? (*g)->GetBehaviour<SpriteRenderer>() : nullptr) s->SetEnabled(shown);
}

void JoystickMovement2D::OnFrame() {
    if (Input::PointerPressed()) {
        pointA = PointerWorld();
        if (enableVisual) {
            for (const Ref<SceneObject>* g : {&circle, &outerCircle})
                if (*g) (*g)->transform()->SetPosition({-pointA.x, -pointA.y, 0});
            ShowSprites(true);
        }
    }
    if (Input::PointerHeld()) {
        touchStart = true;
        pointB = PointerWorld();
    } else {
        touchStart = false;
    }
}

void JoystickMovement2D::OnPhysicsStep() {
    if (touchStart) {
        Vec2 offset = pointB - pointA;
        // Only offsets longer than one unit are shortened, so a small drag moves more slowly. From
        // pointA (1, 0) to pointB (4, 4) the offset (3, 4) has length 5 and becomes (0.6, 0.8);
        // the player then moves along (-0.6, -0.8) and the knob sits at (-1.6, -0.8).
        if (const float len = glm::length(offset); len > 1) offset /= len;
        moveCharacter(-offset);
        if (enableVisual && circle) {
            const Vec2 knob = -(pointA + offset);
            circle->transform()->SetPosition({knob.x, knob.y, 0});
        }
    } else if (enableVisual) {
        ShowSprites(false);
    }
}

void JoystickMovement2D::moveCharacter(Vec2 direction) {
    if (!player) return;
    const float step = speed * Time::physicsStep();
    // The step is taken along the player's own axes, so a rotated player moves in a rotated
    // direction.
    player->transform()->Translate({direction.x * step, direction.y * step, 0}, /*worldSpace=*/false);
}

RS_REGISTER_TYPE(JoystickMovement2D)
