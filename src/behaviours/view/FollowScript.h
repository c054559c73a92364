#pragma once
// Follows another object along chosen world axes, with an offset per axis and critically damped
// smoothing after every frame. Each followed axis takes its own smoothing step, in the order x, y,
// z, all sharing one velocity.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

class FollowScript : public rs::Behaviour {
public:
    bool XAxis = false, YAxis = false, ZAxis = false;  // which world axes follow
    // The object followed; none on the first frame: the first child of the object tagged objTag.
    rs::Ref<rs::SceneObject> FollowingObject;
    std::string objTag = "Iron";
    float XOffset = 0, YOffset = 0, ZOffset = 0;  // m, added to the followed coordinates
    float dampening = 0;  // s, smooth time

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnAfterFrame() override;

private:
    rs::Vec3 velocity{0};  // m/s, shared by the three axes' steps
};
