/*
 * Simulates a cloth as points that carry their speed as the gap between current and previous
 * position, with links pulling pairs back to their rest length. Build lays out the rest grid,
 * links, triangles and coefficients, and must run before the first step. Simulate turns the
 * object's motion since the last call into local acceleration and drift, then splits the time into
 * substeps. Each substep moves the free points, relaxes the links over several passes and applies
 * the distance limits last, so those win over the links.
 */
#include "Cloth.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Check.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/FxSystem.h"
#include "platform/fx/detail/FxRandom.h"

namespace rs {

RS_REGISTER_TYPE(Cloth)

namespace {
constexpr float kMaxSubStep = 1.0f / 60.0f;
constexpr int kMaxSubSteps = 8;
// A teleport or the first move after a pause would read as a huge acceleration.
constexpr float kMaxFrameAcceleration = 200.0f;

// Stiffness per pass that gives `k` over `passes` passes.
float PerPass(float k, int passes) {
    // Each pass leaves 1 - k of the error the one before it left, so the root spreads k over them:
    // 0.5 over 8 passes is about 0.083 each, as 0.917 to the 8th is 0.5.
    k = std::clamp(k, 0.0f, 1.0f);
    return k >= 1.0f ? 1.0f : 1.0f - std::pow(1.0f - k, 1.0f / static_cast<float>(passes));
}
}  // namespace

Cloth::Cloth() : random_(std::make_unique<detail::FxRandom>()) {}

Cloth::~Cloth() {
    // OnDisable clears the flag, so a cloth already taken out, or never enabled, does not ask for
    // its engine here.
    if (!registered_) return;
    if (auto* fx = engine().FindSystem<FxSystem>()) fx->Unregister(*this);
}

void Cloth::Reflect(Fields& f) {
    f("size", size)("columns", columns).Within(kMinVertices, kMaxVertices);
    f("rows", rows).Within(kMinVertices, kMaxVertices);
    f("plane", plane)("pinnedEdge", pinnedEdge);
    f("coefficients", coefficients)("stretchingStiffness", stretchingStiffness)("bendingStiffness", bendingStiffness);
    f("damping", damping)("useGravity", useGravity)("gravity", gravity)("externalAcceleration", externalAcceleration);
    f("randomAcceleration", randomAcceleration)("worldVelocityScale", worldVelocityScale);
    f("worldAccelerationScale", worldAccelerationScale);
    f("solverIterations", solverIterations).Within(1, kMaxSolverIterations);
    f("color", color);
}

void Cloth::OnCreate() {
    random_->Seed(engine().GetSystem<FxSystem>().NextEffectSeed());
    if (!built_) Build();
}

void Cloth::OnEnable() {
    engine().GetSystem<FxSystem>().Register(*this);
    registered_ = true;
    // Movement made while disabled must not count as speed on the first step.
    ClearTransformMotion();
}

void Cloth::OnDisable() {
    if (auto* fx = engine().FindSystem<FxSystem>()) fx->Unregister(*this);
    registered_ = false;
}

void Cloth::Build() {
    // Code can set the fields directly, past the limits in Reflect; at least 2 each way also keeps
    // the divisions by c - 1 and r - 1 below from being by zero.
    const int c = std::clamp(columns, kMinVertices, kMaxVertices);
    const int r = std::clamp(rows, kMinVertices, kMaxVertices);
    const size_t n = static_cast<size_t>(c) * static_cast<size_t>(r);
    rest_.resize(n);
    for (int row = 0; row < r; ++row)
        for (int col = 0; col < c; ++col) {
            const float u = static_cast<float>(col) / static_cast<float>(c - 1);
            const float v = static_cast<float>(row) / static_cast<float>(r - 1);
            const float x = (u - 0.5f) * size.x;
            rest_[static_cast<size_t>(row * c + col)] =
                plane == ClothPlane::XY ? Vec3(x, v * size.y, 0) : Vec3(x, 0, (v - 0.5f) * size.y);
        }
    x_ = prev_ = rest_;

    auto at = [c](int row, int col) { return static_cast<uint32_t>(row * c + col); };
    auto link = [this](std::vector<Link>& to, uint32_t a, uint32_t b) {
        to.push_back({a, b, glm::length(rest_[a] - rest_[b])});
    };
    stretch_.clear();
    bend_.clear();
    triangles_.clear();
    for (int row = 0; row < r; ++row)
        for (int col = 0; col < c; ++col) {
            if (col + 1 < c) link(stretch_, at(row, col), at(row, col + 1));
            if (row + 1 < r) link(stretch_, at(row, col), at(row + 1, col));
            if (col + 1 < c && row + 1 < r) {
                // Both diagonals of a cell resist shear; they go in the stretch list and share its
                // stiffness.
                link(stretch_, at(row, col), at(row + 1, col + 1));
                link(stretch_, at(row, col + 1), at(row + 1, col));
                const uint32_t i0 = at(row, col), i1 = at(row, col + 1), i2 = at(row + 1, col), i3 = at(row + 1, col + 1);
                triangles_.insert(triangles_.end(), {i0, i2, i3, i0, i3, i1});
            }
            // Links across two cells resist bending, since a fold at the middle vertex brings the
            // ends closer than their rest length.
            if (col + 2 < c) link(bend_, at(row, col), at(row, col + 2));
            if (row + 2 < r) link(bend_, at(row, col), at(row + 2, col));
        }

    if (!coefficients.empty() && coefficients.size() != n) {
        Report(*this, Cat(coefficients.size(), " coefficients for ", n, " vertices (", c, " x ", r,
                       "); using the pinned edge instead"));
        coefficients.clear();
    }
    if (coefficients.empty()) {
        coefficients.assign(n, ClothSkinningCoefficient{});
        for (int row = 0; row < r; ++row)
            for (int col = 0; col < c; ++col) {
                const bool pin = (pinnedEdge == ClothEdge::Top && row == r - 1) ||
                                 (pinnedEdge == ClothEdge::Bottom && row == 0) ||
                                 (pinnedEdge == ClothEdge::Left && col == 0) ||
                                 (pinnedEdge == ClothEdge::Right && col == c - 1);
                if (pin) coefficients[at(row, col)].maxDistance = 0;
            }
    }
    invMass_.assign(n, 1.0f);
    built_ = true;
}

void Cloth::Rebuild() {
    // Build keeps a list of matching length, so without this the old pins would survive a change
    // of pinnedEdge.
    coefficients.clear();
    Build();
}

bool Cloth::SetCoefficients(const std::vector<ClothSkinningCoefficient>& c) {
    if (c.size() != x_.size()) {
        Report(*this, Cat("SetCoefficients got ", c.size(),
                       " coefficients for ", x_.size(), " vertices"));
        return false;
    }
    coefficients = c;
    return true;
}

void Cloth::Reset() {
    x_ = prev_ = rest_;
    ClearTransformMotion();
}

void Cloth::ClearTransformMotion() {
    hasMotion_ = false;
    lastVelocity_ = Vec3(0);
}

void Cloth::SolveLinks(const std::vector<Link>& links, float k) {
    if (k <= 0) return;
    for (const Link& l : links) {
        const float wa = invMass_[l.a], wb = invMass_[l.b], w = wa + wb;
        if (w <= 0) continue;
        const Vec3 d = x_[l.b] - x_[l.a];
        const float len = glm::length(d);
        // Coinciding ends give no direction to push in, and len is a divisor below.
        if (len < 1e-7f) continue;
        // Inverse masses share out the correction: a link of rest 0.1 stretched to 0.12 at k = 1
        // moves two free ends 0.01 each, or a single free end the whole 0.02.
        const Vec3 corr = d * (k * (len - l.rest) / (len * w));
        x_[l.a] += corr * wa;
        x_[l.b] -= corr * wb;
    }
}

void Cloth::ApplyLimits() {
    for (size_t i = 0; i < x_.size(); ++i) {
        const float md = coefficients[i].maxDistance;
        if (md <= 0) {
            x_[i] = prev_[i] = rest_[i];
            continue;
        }
        const Vec3 d = x_[i] - rest_[i];
        const float l2 = glm::dot(d, d);
        // The default maxDistance squared overflows to infinity, so the test fails and the vertex
        // stays unlimited.
        if (l2 > md * md) x_[i] = rest_[i] + d * (md / std::sqrt(l2));
    }
}

void Cloth::SubStep(float h, const Vec3& accelLocal, const Vec3& shiftLocal) {
    // Damping is given per 1/60 s; the exponent fits it to the step, so 0.05 keeps 0.95 over a
    // full step and about 0.975 over half of one.
    const float keep = std::pow(1.0f - std::clamp(damping, 0.0f, 1.0f), h / kMaxSubStep);
    const bool jitter = randomAcceleration != Vec3(0);
    detail::FxRandom& random = *random_;
    const Quat toLocal = math::Inverse(transform()->rotation());
    const Vec3 scale = glm::max(glm::abs(transform()->worldScale()), Vec3(1e-6f));
    for (size_t i = 0; i < x_.size(); ++i) {
        if (invMass_[i] <= 0) continue;
        Vec3 a = accelLocal;
        if (jitter)
            a += (toLocal * (randomAcceleration * Vec3(random.Signed(), random.Signed(), random.Signed()))) / scale;
        const Vec3 v = (x_[i] - prev_[i]) * keep;
        prev_[i] = x_[i];
        x_[i] += v + a * (h * h) + shiftLocal;
    }
    const int passes = std::clamp(solverIterations, 1, kMaxSolverIterations);
    const float ks = PerPass(stretchingStiffness, passes), kb = PerPass(bendingStiffness, passes);
    for (int it = 0; it < passes; ++it) {
        SolveLinks(stretch_, ks);
        SolveLinks(bend_, kb);
    }
    ApplyLimits();
}

void Cloth::Simulate(float dt) {
    if (!built_) Build();
    if (dt <= 0 || x_.empty()) return;
    // The coefficients field is public and may have been resized since Build; the loops below
    // index it by vertex.
    if (coefficients.size() != x_.size()) {
        Report(*this, Cat(coefficients.size(), " coefficients for ",
                       x_.size(), " vertices; rebuilding with the pinned edge"));
        Rebuild();
    }
    // Read afresh on each call, so a changed maxDistance takes effect here; an inverse mass of 0
    // makes a vertex immovable for the links.
    for (size_t i = 0; i < x_.size(); ++i) invMass_[i] = coefficients[i].maxDistance <= 0 ? 0.0f : 1.0f;

    const Transform* t = transform();
    const Vec3 origin = t->position();
    // With no earlier position to compare, this call sees the object as standing still.
    if (!hasMotion_) {
        lastOrigin_ = origin;
        lastVelocity_ = Vec3(0);
        hasMotion_ = true;
    }
    const Vec3 velocity = (origin - lastOrigin_) / dt;
    const Vec3 accel = math::ClampMagnitude((velocity - lastVelocity_) / dt, kMaxFrameAcceleration);
    lastOrigin_ = origin;
    lastVelocity_ = velocity;

    // The small subtraction keeps rounding from adding a step: 1/30 s gives 2. Past 8 steps they
    // grow longer instead, so 0.2 s runs as 8 of 0.025 s.
    const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxSubStep - 1e-4f)), 1, kMaxSubSteps);
    const float h = dt / static_cast<float>(steps);
    const Quat toLocal = math::Inverse(t->rotation());
    const Vec3 scale = glm::max(glm::abs(t->worldScale()), Vec3(1e-6f));
    const Vec3 worldAccel = (useGravity ? gravity : Vec3(0)) + externalAcceleration -
                            accel * std::clamp(worldAccelerationScale, 0.0f, 1.0f);
    const Vec3 accelLocal = (toLocal * worldAccel) / scale;
    // Where a vertex left alone in the world would drift to, seen from the moving object.
    const Vec3 shiftLocal = (toLocal * (-velocity * h * std::clamp(worldVelocityScale, 0.0f, 1.0f))) / scale;
    for (int s = 0; s < steps; ++s) SubStep(h, accelLocal, shiftLocal);
}

void Cloth::ComputeNormals(std::vector<Vec3>& out) const {
    out.assign(x_.size(), Vec3(0));
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // Left unnormalised, the cross product is twice the triangle's area long, so larger
        // triangles weigh more in a shared vertex's normal.
        const Vec3 n = glm::cross(x_[b] - x_[a], x_[c] - x_[a]);
        out[a] += n;
        out[b] += n;
        out[c] += n;
    }
    for (Vec3& n : out) n = math::Normalized(n);
}

}  // namespace rs
