#pragma once
// Swings its object around a point, about a world axis, by a fixed angle every frame.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

class RotateAroundPoint : public rs::Behaviour {
public:
    float turnRate = 1;              // degrees per frame (not per second)
    rs::Vec3 dir{0, 1, 0};           // world axis; a zero axis turns nothing
    rs::Ref<rs::SceneObject> point;   // the centre

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override {}
    void OnFrame() override;
};
