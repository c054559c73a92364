#pragma once
// What a navmesh is built from: walkable triangles in world space and the volumes carved out of
// them. Filled by the navigation system from the scene's surface and obstacle markers, or directly
// by tests.
#include <glm/glm.hpp>

#include <vector>

namespace rs::detail {

// A volume whose inside is never walkable: a convex footprint on the ground (x, z) extruded from
// yMin to yMax. The build keeps agents one agent radius away from it.
struct NavCarveVolume {
    std::vector<glm::vec2> footprint;  // convex, counter-clockwise in (x, z); at least 3 points
    float yMin = 0;                    // m
    float yMax = 0;                    // m, > yMin
};

class NavGeometry {
public:
    // A triangle is walkable when its normal (b - a) × (c - a) points up within the build's slope
    // limit; a triangle wound the other way is solid but never walked on.
    void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

    // A solid box given in the local space of `world` (centre and full size, m). Its faces are wound
    // outward, so its top is walkable whatever the handedness or mirroring of `world`. A size of 0
    // on y gives a flat quad.
    void AddBox(const glm::mat4& world, const glm::vec3& center, const glm::vec3& size);

    // Carves the footprint of a box (local space of `world`, as AddBox) out of everything walkable
    // from its bottom to its top.
    void AddCarveBox(const glm::mat4& world, const glm::vec3& center, const glm::vec3& size);
    void AddCarveVolume(NavCarveVolume volume);

    const std::vector<float>& Vertices() const { return vertices_; }  // x, y, z per vertex
    const std::vector<int>& Triangles() const { return triangles_; }  // three indices per triangle
    const std::vector<NavCarveVolume>& CarveVolumes() const { return carves_; }
    int TriangleCount() const { return static_cast<int>(triangles_.size() / 3); }
    bool Empty() const { return triangles_.empty(); }

    // Bounds of the walkable triangles; only meaningful when not Empty().
    glm::vec3 BoundsMin() const { return boundsMin_; }
    glm::vec3 BoundsMax() const { return boundsMax_; }

    void Clear();

private:
    int AddVertex(const glm::vec3& v);

    std::vector<float> vertices_;
    std::vector<int> triangles_;
    std::vector<NavCarveVolume> carves_;
    glm::vec3 boundsMin_{0};
    glm::vec3 boundsMax_{0};
};

}  // namespace rs::detail
