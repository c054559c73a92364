#pragma once
// Runs a procession of clones around a closed path: clones `numberOfObjects` copies of the
// template at the first waypoint, one after another, spaced in time so they end up evenly spread
// along the loop, and moves each along the loop for ever at `speed`, facing the way it moves.
// Waypoints are read afresh at every use, so moving one reshapes the path at once.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Routine.h"

class Waypoints : public rs::Behaviour {
public:
    std::vector<rs::Ref<rs::SceneObject>> waypoints;  // the corners in order; the path closes from the last to the first
    float speed = 1;                                 // m/s along the path (negative: the other way round)
    rs::Ref<rs::SceneObject> objectTemplate;          // what travels (a template)
    int32_t numberOfObjects = 5;                     //
    std::vector<rs::Ref<rs::SceneObject>> objects;    // the clones, in creation order

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFirstFrame() override;

    // Length of the closed path (m); 0 with fewer than two distinct points.
    float GetTotalDistance() const;
    // The point `distance` metres along the path from the first waypoint.
    rs::Vec3 GetPositionAtDistance(float distance) const;

private:
    rs::Routine SpawnObjects();
    rs::Routine MoveObject(rs::Ref<rs::SceneObject> obj, float initialDistance);
    // The positions of the waypoints that still exist, in order.
    std::vector<rs::Vec3> Corners() const;
};
