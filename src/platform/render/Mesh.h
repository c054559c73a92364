#pragma once
// A triangle mesh kept on the CPU (so game code can read and change its vertices) and mirrored to
// the GPU by the renderer whenever its version changes. Front faces wind clockwise seen from the
// side they face, as in our left-handed world. One index list per submesh; submesh i is drawn with
// the renderer's material slot i.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Asset.h"

namespace rs {

class Mesh : public Asset {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh& other);  // a copy with its own id, as when the game instantiates a mesh
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    // Per-vertex arrays. Normals, uv and colours may be empty (then: recalculated normals on
    // upload, uv (0,0), white); when present they must have as many entries as the positions.
    const std::vector<Vec3>& vertices() const { return positions_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    void SetVertices(std::vector<Vec3> positions);
    void SetNormals(std::vector<Vec3> normals);
    void SetUV(std::vector<Vec2> uv);
    void SetColors(std::vector<Color> colors);

    // Submeshes. Indices are triangles (three per face) into the vertex arrays.
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    const std::vector<uint32_t>& GetTriangles(int subMesh) const;
    // Throws std::out_of_range for a bad submesh and std::invalid_argument for an index count
    // that is not a multiple of three or an index past the vertices.
    void SetTriangles(std::vector<uint32_t> indices, int subMesh = 0);
    // All submeshes' indices, in order.
    std::vector<uint32_t> triangles() const;

    // Smooth normals from the faces (area weighted); vertices that should look faceted must be
    // split by the builder.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }  // local space

    // Appends another mesh's geometry (transformed) as one more submesh or into `subMesh`.
    void Append(const Mesh& other, const Mat4& transform, int subMesh);

    void Clear();
    // Takes another mesh's geometry (keeping this mesh's identity).
    void CopyGeometryFrom(const Mesh& other);

    // Scene-file description of a procedural shape, built by OnLoaded (see ProceduralMesh for
    // each shape's parameters). Which fields a shape reads:
    //   Box: size; RoundedBox: size, radius (corner), segments; Cylinder, Cone: radius, height,
    //   segments; Torus: radius, tubeRadius, segments, tubeSegments; Sphere: radius, segments,
    //   tubeSegments (latitude); Plane: size.x, size.z, subdivisions; Quad: size.x, size.y;
    //   SignCircle: radius, size.z (thickness); SignTriangle, SignDiamond, SignOctagon: size.x,
    //   size.z; SignArrow: size.x (length), size.y (width), size.z; SignBoard: size, radius.
    enum class Shape : uint8_t {
        None, Box, RoundedBox, Cylinder, Torus, Cone, Sphere, Plane, Quad,
        SignCircle, SignTriangle, SignDiamond, SignOctagon, SignArrow, SignBoard
    };
    struct Description {
        Shape shape = Shape::None;
        Vec3 size{1, 1, 1};     // metres
        float radius = 0.5f;    // metres
        float tubeRadius = 0.2f;
        float height = 1.0f;
        int segments = 24;
        int tubeSegments = 12;
        int subdivisions = 1;
    } description;
    void Reflect(Fields& f) override;
    void OnLoaded() override;

    // Renderer side: a process-unique id (never reused) and a counter bumped on every change.
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }
    void MarkModified() { ++version_; }

private:
    void Validate(int subMesh, const std::vector<uint32_t>& indices) const;

    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<uint32_t>> subMeshes_;
    Bounds bounds_;
    uint64_t id_;
    uint64_t version_ = 1;
};

}  // namespace rs
