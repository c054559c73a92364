/*
 * Holds editable triangle geometry on the CPU and signals each change through a version counter.
 * Setters replace whole arrays and then call MarkModified(), which tells the renderer to upload
 * again. Vertices come before triangles, since SetTriangles() checks indices against the positions
 * present at that moment. OnLoaded() builds a procedural shape in a temporary mesh and takes over
 * its geometry, so this mesh keeps its id. The methods here that change positions also bring the
 * bounds up to date.
 */
#include "platform/render/Mesh.h"

#include <stdexcept>

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/detail/GpuRelease.h"

// Names follow the order of Mesh::Shape, one for each enumerator; keep the two in step when adding
// a shape.
RS_ENUM_NAMES(rs::Mesh::Shape, "None", "Box", "RoundedBox", "Cylinder", "Torus", "Cone", "Sphere", "Plane", "Quad",
              "SignCircle", "SignTriangle", "SignDiamond", "SignOctagon", "SignArrow", "SignBoard")

namespace rs {

RS_REGISTER_TYPE(Mesh)

Mesh::Mesh() : subMeshes_(1), id_(detail::NextGpuId()) {}

// The new id keeps this copy's GPU release apart from the source's, and its version starts again
// at 1. `description` is not copied.
Mesh::Mesh(const Mesh& other)
    : Asset(),
      name(other.name),
      positions_(other.positions_),
      normals_(other.normals_),
      uv_(other.uv_),
      colors_(other.colors_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds_),
      id_(detail::NextGpuId()) {}

// Only the kind and id are passed on, so the request holds no pointer to this object, which is
// about to vanish.
Mesh::~Mesh() { detail::PostGpuRelease(detail::GpuKind::Mesh, id_); }

// Normals, uv and colours stay as they were; when the vertex count changes, replace them too so
// that their lengths still match.
void Mesh::SetVertices(std::vector<Vec3> positions) {
    positions_ = std::move(positions);
    RecalculateBounds();
    MarkModified();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    MarkModified();
}

void Mesh::SetUV(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    MarkModified();
}

void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    MarkModified();
}

// Shrinking drops the index lists past the new end, and growing adds empty ones. The minimum of
// one keeps submesh 0, the default target of SetTriangles(), valid.
void Mesh::SetSubMeshCount(int count) {
    if (count < 1) throw std::invalid_argument("Mesh '" + name + "': submesh count must be at least 1");
    subMeshes_.resize(static_cast<size_t>(count));
    MarkModified();
}

// The reference points into this mesh, so do not hold it across calls that resize or replace the
// submeshes.
const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw std::out_of_range("Mesh '" + name + "': no submesh " + std::to_string(subMesh));
    return subMeshes_[static_cast<size_t>(subMesh)];
}

void Mesh::Validate(int subMesh, const std::vector<uint32_t>& indices) const {
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw std::out_of_range("Mesh '" + name + "': no submesh " + std::to_string(subMesh) + " (it has " +
                                std::to_string(subMeshCount()) + ")");
    // An empty list passes this check, which lets a caller clear a submesh.
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("Mesh '" + name + "': submesh " + std::to_string(subMesh) + " has " +
                                    std::to_string(indices.size()) + " indices, not a multiple of 3");
    for (size_t i = 0; i < indices.size(); ++i) {
        // With 4 vertices, index 3 is the last one accepted and index 4 throws.
        if (indices[i] >= positions_.size())
            throw std::invalid_argument("Mesh '" + name + "': submesh " + std::to_string(subMesh) + " index " +
                                        std::to_string(i) + " = " + std::to_string(indices[i]) + " is past the " +
                                        std::to_string(positions_.size()) + " vertices");
    }
}

void Mesh::SetTriangles(std::vector<uint32_t> indices, int subMesh) {
    // Checking before the move means a throw leaves the old indices and the version untouched.
    Validate(subMesh, indices);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
    MarkModified();
}

// The submesh boundaries are lost in the joined list; use GetTriangles() where they matter.
std::vector<uint32_t> Mesh::triangles() const {
    std::vector<uint32_t> all;
    for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(positions_.size(), Vec3(0));
    for (const auto& s : subMeshes_) {
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vec3& a = positions_[s[i]];
            const Vec3& b = positions_[s[i + 1]];
            // For a=(0,0,0), b=(0,1,0), c=(1,0,0) this gives (0,0,-1), facing a viewer on the -z
            // side. The length is twice the triangle's area, so adding it unnormalised lets larger
            // faces weigh more.
            const Vec3& c = positions_[s[i + 2]];
            // Clockwise front faces: cross(b-a, c-a) points out of the front side.
            Vec3 f = glm::cross(b - a, c - a);
            n[s[i]] += f;
            n[s[i + 1]] += f;
            n[s[i + 2]] += f;
        }
    }
    for (auto& v : n) {
        float len = glm::length(v);
        // Vertices used by no triangle, or whose face normals cancel out, have almost no length;
        // they get an up vector instead of a division by zero.
        v = len > 1e-12f ? v / len : Vec3(0, 1, 0);
    }
    normals_ = std::move(n);
    MarkModified();
}

// Does not bump the version itself; the callers in this class do that afterwards.
void Mesh::RecalculateBounds() {
    if (positions_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vec3 mn = positions_[0], mx = positions_[0];
    for (const Vec3& p : positions_) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

void Mesh::Append(const Mesh& other, const Mat4& transform, int subMesh) {
    if (subMesh < 0) throw std::out_of_range("Mesh '" + name + "': negative submesh in Append");
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    // Taken before any vertex is added: with 4 vertices already here, the other mesh's index 2
    // becomes 6.
    const uint32_t base = static_cast<uint32_t>(positions_.size());
    const size_t count = other.positions_.size();
    // The inverse transpose keeps normals perpendicular to their surfaces under non-uniform scale,
    // where the plain matrix would tilt them.
    const Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(transform)));
    // Keep the optional arrays aligned with positions when only one side has them.
    auto pad = [&](auto& arr, const auto& src, auto fill) {
        if (arr.empty() && src.empty()) return;
        // First fills this mesh's own part up to the old vertex count, then adds the other mesh's
        // values or more filler. With neither side filled, the array stays empty.
        arr.resize(base, fill);
        if (src.empty()) arr.resize(base + count, fill);
        else arr.insert(arr.end(), src.begin(), src.end());
    };
    for (const Vec3& p : other.positions_) positions_.push_back(Vec3(transform * Vec4(p, 1)));
    // Handled apart from pad() because copied normals must also be transformed and brought back to
    // unit length.
    if (!normals_.empty() || !other.normals_.empty()) {
        normals_.resize(base, Vec3(0, 1, 0));
        if (other.normals_.empty()) normals_.resize(base + count, Vec3(0, 1, 0));
        else
            for (const Vec3& n : other.normals_) normals_.push_back(glm::normalize(normalMatrix * n));
    }
    pad(uv_, other.uv_, Vec2(0));
    pad(colors_, other.colors_, Color::White());
    auto& dst = subMeshes_[static_cast<size_t>(subMesh)];
    for (const auto& s : other.subMeshes_)
        for (uint32_t i : s) dst.push_back(base + i);
    // A mirroring transform turns the winding inside out; flip it back so faces stay outward.
    if (glm::determinant(Mat3(transform)) < 0) {
        size_t added = 0;
        for (const auto& s : other.subMeshes_) added += s.size();
        // Only the indices just added are touched, counted back from the end. Swapping two corners
        // turns (0,1,2) into (0,2,1), while triangles that were in this submesh before keep their
        // winding.
        for (size_t i = dst.size() - added; i + 2 < dst.size(); i += 3) std::swap(dst[i + 1], dst[i + 2]);
    }
    RecalculateBounds();
    MarkModified();
}

void Mesh::Clear() {
    positions_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    // Leaves one empty submesh, the same state a new mesh starts in.
    subMeshes_.assign(1, {});
    bounds_ = Bounds{};
    MarkModified();
}

// Name, id and `description` stay this mesh's own; the version bump marks the replaced geometry
// for upload.
void Mesh::CopyGeometryFrom(const Mesh& other) {
    positions_ = other.positions_;
    normals_ = other.normals_;
    uv_ = other.uv_;
    colors_ = other.colors_;
    subMeshes_ = other.subMeshes_;
    bounds_ = other.bounds_;
    MarkModified();
}

void Mesh::Reflect(Fields& f) {
    Description& d = description;
    f("shape", d.shape)("size", d.size)("radius", d.radius)("tubeRadius", d.tubeRadius)("height", d.height)(
        "segments", d.segments)("tubeSegments", d.tubeSegments)("subdivisions", d.subdivisions);
}

void Mesh::OnLoaded() {
    const Description& d = description;
    const std::string where = "mesh '" + assetId() + "': ";
    // Tested for every shape, including fields that the chosen shape does not read.
    if (d.size.x < 0 || d.size.y < 0 || d.size.z < 0 || d.radius < 0 || d.tubeRadius < 0 || d.height < 0)
        throw std::invalid_argument(where + "sizes and radii must not be negative");
    std::unique_ptr<Mesh> m;
    try {
        // Each enumerator needs a case, because `m` stays null without one and is dereferenced
        // below.
        switch (d.shape) {
            case Shape::None: return;  // geometry comes from code
            case Shape::Box: m = ProceduralMesh::Box(d.size); break;
            case Shape::RoundedBox: m = ProceduralMesh::RoundedBox(d.size, d.radius, d.segments); break;
            case Shape::Cylinder: m = ProceduralMesh::Cylinder(d.radius, d.height, d.segments); break;
            case Shape::Torus:
                m = ProceduralMesh::Torus(d.radius, d.tubeRadius, d.segments, d.tubeSegments);
                break;
            case Shape::Cone: m = ProceduralMesh::Cone(d.radius, d.height, d.segments); break;
            case Shape::Sphere: m = ProceduralMesh::Sphere(d.radius, d.segments, d.tubeSegments); break;
            case Shape::Plane:
                m = ProceduralMesh::Plane(d.size.x, d.size.z, d.subdivisions, d.subdivisions);
                break;
            case Shape::Quad: m = ProceduralMesh::Quad(d.size.x, d.size.y); break;
            case Shape::SignCircle: m = ProceduralMesh::SignCircle(d.radius, d.size.z, d.segments); break;
            case Shape::SignTriangle: m = ProceduralMesh::SignTriangle(d.size.x, d.size.z); break;
            case Shape::SignDiamond: m = ProceduralMesh::SignDiamond(d.size.x, d.size.z); break;
            case Shape::SignOctagon: m = ProceduralMesh::SignOctagon(d.size.x, d.size.z); break;
            case Shape::SignArrow: m = ProceduralMesh::SignArrow(d.size.x, d.size.y, d.size.z); break;
            case Shape::SignBoard: m = ProceduralMesh::SignBoard(d.size.x, d.size.y, d.size.z, d.radius); break;
        }
    } catch (const std::invalid_argument& e) {
        // Rethrown with the asset id in front, so that the message tells which scene mesh has the
        // bad parameters.
        throw std::invalid_argument(where + e.what());
    }
    CopyGeometryFrom(*m);
    if (name.empty()) name = assetId();
}

}  // namespace rs
