#pragma once
// Small navigation fixtures shared by the navigation tests: a 40 m square field (top at y = 0,
// x and z in -20..20) with a 1 m thick wall along x = 0 from the far edge z = -20 up to z = 12, so a
// walk from one side to the other must go round its end.
#include <glm/glm.hpp>

#include "platform/navigation/detail/NavGeometry.h"

namespace rs::testing {

inline constexpr float kWallEndZ = 12.0f;
inline constexpr float kWallHalfThickness = 0.5f;

inline detail::NavGeometry FieldWithWall(bool withWall = true) {
    detail::NavGeometry g;
    g.AddBox(glm::mat4(1), {0, -0.1f, 0}, {40, 0.2f, 40});
    if (withWall) g.AddCarveBox(glm::mat4(1), {0, 1, (-20 + kWallEndZ) / 2}, {1, 2, kWallEndZ + 20});
    return g;
}

// True when the segment a-b passes through the wall's footprint.
inline bool CrossesWall(const glm::vec3& a, const glm::vec3& b) {
    if ((a.x < -kWallHalfThickness && b.x < -kWallHalfThickness) ||
        (a.x > kWallHalfThickness && b.x > kWallHalfThickness))
        return false;
    // Sample the part of the segment over the wall's x range.
    for (int i = 0; i <= 20; ++i) {
        const glm::vec3 p = a + (b - a) * (i / 20.0f);
        if (p.x >= -kWallHalfThickness && p.x <= kWallHalfThickness && p.z < kWallEndZ) return true;
    }
    return false;
}

}  // namespace rs::testing
