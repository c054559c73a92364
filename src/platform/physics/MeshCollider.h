#pragma once
// A mesh collider: triangles in the object's local space. A concave one is an exact surface (it
// overlaps what crosses its triangles, not what sits inside it) and collides with boxes and convex
// meshes only; a convex one is the convex hull of the vertices, a solid that collides with anything.
// Raycasts hit its triangles from their front side, the side their (v1 − v0) × (v2 − v0) normal
// points to (clockwise seen from the front in our left-handed world, as the renderer's meshes).
#include <string>
#include <vector>

#include "platform/physics/Collider.h"

namespace rs {

class Fields;

class MeshCollider : public Collider {
public:
    bool convex = false;

    void Reflect(Fields& f) override;
    Bounds bounds() const override;

    // Replaces the triangles (three indices per triangle into `vertices`). An index count that is
    // not a multiple of three or an index past the vertices is reported, naming the object, and
    // the old mesh stays; false then.
    bool SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles);
    // From anything with vertices() and triangles(), such as the renderer's Mesh.
    template <class M>
    bool SetSharedMesh(const M& mesh) {
        return SetMesh(mesh.vertices(), mesh.triangles());
    }
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }

protected:
    bool MakeGeometry(const Vec3& scale, detail::ColliderDesc& out) const override;
    uint64_t ShapeRevision() const override;

private:
    // Empty string when the mesh is usable.
    std::string Problem() const;

    // Reflected as "vertices" and "triangles", so a scene file can carry a small mesh inline.
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    mutable bool seenConvex_ = false;
    mutable size_t seenVertexCount_ = 0, seenTriangleCount_ = 0;
    mutable uint64_t revision_ = 1;
};

}  // namespace rs
