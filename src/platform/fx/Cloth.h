#pragma once
// A cloth: a grid of particles joined by stretch, shear and bend links, stepped in the animation
// stage. Every vertex has a skinned position — where the cloth's rest shape puts it on the
// object — and coefficients: `maxDistance` is how far it may move away from that position (0
// pins it there), `collisionSphereDistance` is kept for tools (the cloth collides with nothing).
//
// The cloth simulates in its object's space, so vertices() and the skinned positions are local
// to the object. The object's own motion reaches the cloth through `worldVelocityScale` (the
// cloth trails behind as the object moves) and `worldAccelerationScale` (it swings when the
// object speeds up, slows down or turns).
//
// The grid lies in the object's local xy plane (x across centred on 0, y from 0 up to size.y, a
// curtain or a cover's side) or its xz plane (centred, a flag or a tablecloth).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace rs {

namespace detail {
class FxRandom;
}

struct ClothSkinningCoefficient {
    // m; 0 pins the vertex to its skinned position; the default is no limit.
    float maxDistance = std::numeric_limits<float>::max();
    float collisionSphereDistance = 0;  // m; kept, not simulated
    void Reflect(Fields& f) {
        f("maxDistance", maxDistance).AtLeast(0)("collisionSphereDistance", collisionSphereDistance);
    }
    friend bool operator==(const ClothSkinningCoefficient&, const ClothSkinningCoefficient&) = default;
};

enum class ClothPlane : uint8_t { XY, XZ };
// The edge pinned when no coefficients are given. Top: the highest y (XY) or z (XZ) row.
enum class ClothEdge : uint8_t { None, Top, Bottom, Left, Right };

}  // namespace rs
RS_ENUM_NAMES(rs::ClothPlane, "XY", "XZ")
RS_ENUM_NAMES(rs::ClothEdge, "None", "Top", "Bottom", "Left", "Right")

namespace rs {

class Cloth : public Behaviour {
public:
    // --- shape (read when the cloth is built, on first enable or Rebuild) ---
    Vec2 size{1, 1};                 // m
    // The bounds the declared limits and the clamps of values set at run time share.
    static constexpr int kMinVertices = 2, kMaxVertices = 128, kMaxSolverIterations = 64;

    int columns = 11;                // vertices across
    int rows = 11;                   // vertices up (or along)
    ClothPlane plane = ClothPlane::XY;
    ClothEdge pinnedEdge = ClothEdge::Top;
    // One per vertex, row by row from the bottom (XY) or the −z side (XZ); empty: free vertices
    // except the pinned edge.
    std::vector<ClothSkinningCoefficient> coefficients;
    // --- behaviour ---
    float stretchingStiffness = 1;   // 0..1
    float bendingStiffness = 0.5f;   // 0..1
    float damping = 0.05f;           // share of a vertex's speed lost per 1/60 s, 0..1
    bool useGravity = true;
    Vec3 gravity{0, -9.81f, 0};      // m/s², world
    Vec3 externalAcceleration{0};    // m/s², world
    Vec3 randomAcceleration{0};      // m/s², world: each vertex gets up to ± this per axis, per step
    float worldVelocityScale = 0.5f;     // 0..1
    float worldAccelerationScale = 1.0f; // 0..1
    int solverIterations = 8;
    Color color{0.9f, 0.2f, 0.2f, 1};  // for drawing

    Cloth();
    ~Cloth() override;
    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Current vertex positions, local to the object.
    const std::vector<Vec3>& vertices() const { return x_; }
    // Where the rest shape puts each vertex, local to the object.
    const std::vector<Vec3>& skinnedVertices() const { return rest_; }
    // Three indices per triangle, wound clockwise seen from the grid's front (−z for XY, +y for XZ).
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    size_t vertexCount() const { return x_.size(); }

    // A copy of the per-vertex coefficients; write a changed copy back whole. Writing a list of
    // the wrong length is refused with an error.
    std::vector<ClothSkinningCoefficient> GetCoefficients() const { return coefficients; }
    bool SetCoefficients(const std::vector<ClothSkinningCoefficient>& c);

    // Puts every vertex back on its skinned position, at rest.
    void Reset();
    // Forgets the object's motion so far (a teleport does not fling the cloth).
    void ClearTransformMotion();
    // Rebuilds the grid from the shape fields (and resets it).
    void Rebuild();

    // Advances by `dt` seconds (the animation stage calls this).
    void Simulate(float dt);
    // Vertex normals for drawing, local to the object.
    void ComputeNormals(std::vector<Vec3>& out) const;

private:
    struct Link {
        uint32_t a, b;
        float rest;
    };
    void Build();
    void SubStep(float h, const Vec3& accelLocal, const Vec3& shiftLocal);
    void SolveLinks(const std::vector<Link>& links, float k);
    void ApplyLimits();

    std::vector<Vec3> rest_, x_, prev_;
    std::vector<float> invMass_;
    std::vector<Link> stretch_, bend_;
    std::vector<uint32_t> triangles_;
    std::unique_ptr<detail::FxRandom> random_;  // never null
    bool built_ = false;
    bool hasMotion_ = false;
    Vec3 lastOrigin_{0};
    Vec3 lastVelocity_{0};
    bool registered_ = false;
};

}  // namespace rs
