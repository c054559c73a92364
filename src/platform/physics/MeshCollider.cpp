/*
 * Holds a triangle mesh, checks it and hands a scaled copy to the simulation. Data arrives either
 * through SetMesh, which rejects a bad mesh before storing it, or through reflection, which writes
 * the arrays directly; MakeGeometry therefore checks again. ShapeRevision tells PhysicsSystem when
 * to rebuild.
 */
#include "platform/physics/MeshCollider.h"

#include <limits>
#include <stdexcept>

#include "platform/core/Check.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/detail/PhysicsTypes.h"

namespace rs {

namespace {

// Returns the first problem found, or an empty string; with 4 vertices the valid indices are 0 to
// 3. Empty arrays pass.
std::string CheckTriangles(size_t vertexCount, const std::vector<int>& triangles) {
    if (triangles.size() % 3 != 0)
        return "triangles has " + std::to_string(triangles.size()) + " indices, not a multiple of 3";
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertexCount)
            return "triangles[" + std::to_string(i) + "] is " + std::to_string(triangles[i]) + ", but there are " +
                   std::to_string(vertexCount) + " vertices";
    return {};
}

}  // namespace

void MeshCollider::Reflect(Fields& f) {
    f("isTrigger", isTrigger)("convex", convex)("vertices", vertices_)("triangles", triangles_);
}

std::string MeshCollider::Problem() const { return CheckTriangles(vertices_.size(), triangles_); }

bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles) {
    std::vector<int> indices(triangles.size());
    // An index too large for int becomes -1, which the range check below refuses, so the report
    // shows -1 for it.
    for (size_t i = 0; i < triangles.size(); ++i)
        indices[i] =
            triangles[i] > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(triangles[i]);
    if (std::string problem = CheckTriangles(vertices.size(), indices); !problem.empty()) {
        Report(*this, "SetMesh: " + problem + "; keeping the mesh it had");
        return false;
    }
    vertices_ = std::move(vertices);
    triangles_ = std::move(indices);
    // Needed for a new mesh with the same counts, which ShapeRevision's size comparison cannot
    // notice.
    ++revision_;
    return true;
}

Bounds MeshCollider::bounds() const {
    const Mat4& m = transform()->localToWorldMatrix();
    // Without vertices the loop would leave lo above hi, so an empty mesh gets a zero-size box at
    // the object's position.
    if (vertices_.empty()) return {transform()->position(), Vec3(0)};
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& v : vertices_) {
        const Vec3 w(m * Vec4(v, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return Bounds::FromMinMax(lo, hi);
}

bool MeshCollider::MakeGeometry(const Vec3& scale, detail::ColliderDesc& out) const {
    // No triangles is a normal state and goes unreported, even for a convex mesh that has
    // vertices. On false, PhysicsSystem destroys the Bullet collider it had.
    if (triangles_.empty()) return false;
    if (std::string problem = Problem(); !problem.empty()) {
        ReportOnce(problem);
        return false;
    }
    detail::MeshGeometry mesh;
    mesh.convex = convex;
    mesh.vertices.reserve(vertices_.size());
    // Only scale is baked in; position and rotation reach the simulation through the collider's
    // pose.
    for (const Vec3& v : vertices_) mesh.vertices.push_back(v * scale);
    mesh.indices.assign(triangles_.begin(), triangles_.end());
    out.geometry = std::move(mesh);
    return true;
}

uint64_t MeshCollider::ShapeRevision() const {
    // Reflection writes the arrays directly (loading, cloning), so notice changes of their size
    // and of the convex flag here; SetMesh bumps the revision itself.
    if (convex != seenConvex_ || vertices_.size() != seenVertexCount_ || triangles_.size() != seenTriangleCount_) {
        seenConvex_ = convex;
        seenVertexCount_ = vertices_.size();
        seenTriangleCount_ = triangles_.size();
        ++revision_;
    }
    return revision_;
}

RS_REGISTER_TYPE(MeshCollider)

}  // namespace rs
