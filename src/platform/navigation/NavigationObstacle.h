#pragma once
// A box agents keep out of. Carving obstacles (buildings, walls) are cut out of the navmesh when it
// is built, keeping agents a radius away; paths go round them. Non-carving ones (things that move,
// like the truck) are steered round and pushed off by the agents as they go, wherever they are.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rs {

class NavigationSystem;

class NavigationObstacle : public Behaviour {
public:
    Vec3 center{0};    // m, local
    Vec3 size{1};      // m, local, full extents
    // Cut out of the navmesh at build time (moving it later takes effect at the next rebuild);
    // otherwise avoided as a moving obstacle.
    bool carve = false;

    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // The circles (world centre, radius) standing for the box's footprint while it moves.
    struct Circle {
        Vec3 center;
        float radius;
    };
    std::vector<Circle> FootprintCircles() const;
    // The same into `out` (cleared first), for callers that keep the storage.
    void FootprintCircles(std::vector<Circle>& out) const;
    float WorldHeight() const;

private:
    friend class NavigationSystem;
    std::vector<int> crowdIds_;  // one per footprint circle while registered
    Vec3 lastCenter_{0};
    bool hasLast_ = false;
};

}  // namespace rs
