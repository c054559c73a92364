#pragma once
// A marker that points out the player when they leave the screen: while the player is off screen
// the marker slides to the screen edge on that side (in x, in y, or both); as soon as the player is
// back on screen (edges included) the marker returns to where it was placed.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

namespace rs {
class Camera;
}

class KeepSpriteInView : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> player;   // the object tagged "Player", found on the first frame
    rs::Vec3 originalPosition{0};     // the marker's own position on the first frame

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    rs::Ref<rs::Camera> mainCamera;
};
