/*
 * Registers a box obstacle with NavigationSystem and turns the box into a row of circles the crowd
 * can steer round. A carving obstacle is cut into the mesh at build time, so the circles serve the
 * moving kind. The system recomputes them each navigation stage and places the obstacle afresh
 * when their number changes.
 */
#include "platform/navigation/NavigationObstacle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavigationSystem.h"

namespace rs {

RS_REGISTER_TYPE(NavigationObstacle)

namespace {
// A long box is covered by a row of circles rather than one big one; this many at most.
constexpr int kMaxCircles = 8;
}  // namespace

// A carving obstacle whose size breaks this limit is reported and left out of the navmesh.
void NavigationObstacle::Reflect(Fields& f) { f("center", center)("size", size).Above(0)("carve", carve); }

void NavigationObstacle::OnCreate() { engine().GetSystem<NavigationSystem>().EnsureBuilt(); }

void NavigationObstacle::OnEnable() { engine().GetSystem<NavigationSystem>().AddObstacle(*this); }

void NavigationObstacle::OnDisable() {
    // FindSystem may give null, in which case there is nothing to unregister from. Removal takes
    // out the crowd circles; a hole already carved stays until the next rebuild.
    if (auto* system = engine().FindSystem<NavigationSystem>()) system->RemoveObstacle(*this);
}

std::vector<NavigationObstacle::Circle> NavigationObstacle::FootprintCircles() const {
    std::vector<Circle> out;
    FootprintCircles(out);
    return out;
}

void NavigationObstacle::FootprintCircles(std::vector<Circle>& out) const {
    out.clear();
    const Vec3 scale = glm::abs(transform()->worldScale());
    const float hx = std::abs(size.x) * scale.x * 0.5f, hz = std::abs(size.z) * scale.z * 0.5f;
    const bool alongX = hx >= hz;
    const float longHalf = alongX ? hx : hz, shortHalf = alongX ? hz : hx;
    int count = 1;
    // One circle per stretch about as long as the box is wide. The test avoids dividing by a
    // near-zero width, which falls back to one circle.
    if (shortHalf > 1e-3f) count = std::clamp(static_cast<int>(std::ceil(longHalf / shortHalf)), 1, kMaxCircles);
    // Half the diagonal of one stretch, so each circle reaches its corners. A 4 by 1 m box at
    // scale 1 gives 4 circles of radius hypot(0.5, 0.5), about 0.71 m.
    const float radius = std::max(std::hypot(longHalf / static_cast<float>(count), shortHalf), 0.05f);
    // Centres spread along the long axis, in local units.
    const float localHalf = std::abs(alongX ? size.x : size.z) * 0.5f;
    for (int i = 0; i < count; ++i) {
        // Puts each centre mid-stretch: for that box -1.5, -0.5, 0.5 and 1.5. The offset stays
        // unscaled because TransformPoint applies the scale.
        const float offset = -localHalf + (2.0f * static_cast<float>(i) + 1.0f) * localHalf / static_cast<float>(count);
        const Vec3 local = center + (alongX ? Vec3(offset, 0, 0) : Vec3(0, 0, offset));
        out.push_back({transform()->TransformPoint(local), radius});
    }
}

float NavigationObstacle::WorldHeight() const {
    // The 0.1 m floor keeps a flat box from having no height in the crowd.
    return std::max(std::abs(size.y * transform()->worldScale().y), 0.1f);
}

}  // namespace rs
