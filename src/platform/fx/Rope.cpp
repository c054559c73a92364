/*
 * Simulates a rope as a row of points whose velocity is implied by the difference between points_
 * and previous_. Each step first restrains a body on the end, then moves the free points, pins the
 * attached ends and shortens overlong links over several passes. The body is corrected through its
 * velocity, while the points are moved directly. ResetShape has to fill both arrays before a step
 * can run, and Simulate calls it when the shape is missing or the segment count has changed.
 */
#include "Rope.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/FxSystem.h"
#include "platform/physics/RigidBody.h"

namespace rs {

RS_REGISTER_TYPE(Rope)

namespace {
// Share of an overstretch taken back per step, so a held body is pulled in smoothly.
constexpr float kHoldCorrection = 0.3f;
}  // namespace

Rope::~Rope() {
    if (!registered_) return;
    if (auto* fx = engine().FindSystem<FxSystem>()) fx->Unregister(*this);
}

void Rope::Reflect(Fields& f) {
    f("startAttachment", startAttachment)("endAttachment", endAttachment)("restLength", restLength).AtLeast(kMinLength);
    f("segments", segments).Within(1, kMaxSegments)("iterations", iterations).Within(1, kMaxIterations);
    f("gravity", gravity)("damping", damping);
    f("holdEndBody", holdEndBody)("thickness", thickness)("color", color);
}

void Rope::OnEnable() {
    engine().GetSystem<FxSystem>().Register(*this);
    registered_ = true;
    restLength = std::max(kMinLength, restLength);
    // Points survive a disable, so a rope switched on again continues from its old shape.
    if (!laidOut_) ResetShape();
}

void Rope::OnDisable() {
    if (auto* fx = engine().FindSystem<FxSystem>()) fx->Unregister(*this);
    registered_ = false;
}

int Rope::SegmentCount() const { return std::clamp(segments, 1, kMaxSegments); }

// A NaN or infinite length is ignored. Simulate divides restLength among the links anew each step,
// so a change takes effect at the next one.
void Rope::SetLength(float metres) { restLength = std::isfinite(metres) ? std::max(kMinLength, metres) : restLength; }

Vec3 Rope::StartPosition() const {
    const SceneObject* s = startAttachment.Get();
    return s ? s->transform()->position() : transform()->position();
}

Vec3 Rope::EndPosition() const {
    if (const SceneObject* e = endAttachment.Get()) return e->transform()->position();
    return points_.empty() ? StartPosition() : points_.back();
}

float Rope::CurrentLength() const {
    float l = 0;
    for (size_t i = 1; i < points_.size(); ++i) l += glm::length(points_[i] - points_[i - 1]);
    return l;
}

void Rope::ResetShape() {
    const int n = SegmentCount();
    const Vec3 a = StartPosition();
    Vec3 b;
    if (endAttachment) {
        b = endAttachment->transform()->position();
    } else {
        b = a + Vec3(0, -restLength, 0);  // a free end hangs straight down
    }
    points_.resize(static_cast<size_t>(n) + 1);
    // Slack starts as a dip along gravity (a parabola of about the rest length), so the rope
    // does not start out bunched up on the straight line.
    const float d = glm::length(b - a);
    const Vec3 down = math::Normalized(gravity);
    float dip = 0;
    // A shallow parabola with span d and dip s is about d + 8s²/(3d) long; solved for s, a span of
    // 6 m and a rest length of 7 m give a dip of 1.5 m. With the ends nearly together the formula
    // fails, so the rope hangs down half its length and comes back up.
    if (restLength > d && down != Vec3(0)) dip = d > 1e-4f ? std::sqrt(3.0f * d * (restLength - d) / 8.0f) : restLength * 0.5f;
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        // The factor 4u(1 - u) is 0 at both ends and 1 in the middle, so the ends stay on a and b.
        points_[static_cast<size_t>(i)] = a + (b - a) * u + down * (dip * 4.0f * u * (1.0f - u));
    }
    // Equal arrays mean no velocity, so the rope starts at rest.
    previous_ = points_;
    laidOut_ = true;
    maxSpeed_ = 0;
}

void Rope::HoldEndBody(float dt) {
    SceneObject* end = endAttachment.Get();
    if (!end || dt <= 0) return;
    RigidBody* body = end->GetBehaviourInAncestors<RigidBody>();
    // Only a body that the physics itself moves can be held by a change of velocity.
    if (!body || !body->inWorld() || body->isKinematic || body->drivenExternally()) return;
    const Vec3 start = StartPosition();
    // On the first step there is no earlier start to compare with, so the start counts as still.
    const Vec3 startVelocity = hasLastStart_ ? (start - lastStart_) / dt : Vec3(0);
    const Vec3 d = end->transform()->position() - start;
    const float dist = glm::length(d);
    if (dist <= restLength || dist < 1e-6f) return;
    const Vec3 n = d / dist;
    // Move away from the start no faster than the start moves, and close a share of the
    // overstretch each step.
    const float allowed = -kHoldCorrection * (dist - restLength) / dt;
    const float outward = glm::dot(body->velocity() - startVelocity, n);
    if (outward > allowed) body->AddForce(n * (allowed - outward), ForceMode::VelocityChange);
}

void Rope::Simulate(float dt) {
    if (dt <= 0) return;
    const int n = SegmentCount();
    if (!laidOut_ || static_cast<int>(points_.size()) != n + 1) ResetShape();
    if (holdEndBody) HoldEndBody(dt);

    const Vec3 start = StartPosition();
    const bool endPinned = static_cast<bool>(endAttachment);
    const Vec3 end = endPinned ? endAttachment->transform()->position() : Vec3(0);
    const float keep = 1.0f - std::clamp(damping, 0.0f, 1.0f);
    const Vec3 fall = gravity * (dt * dt);
    const size_t last = points_.size() - 1;

    for (size_t i = 1; i <= last; ++i) {
        if (i == last && endPinned) break;
        // The last step's movement, less the damping share, serves as the velocity; it includes
        // what the link passes corrected.
        const Vec3 v = (points_[i] - previous_[i]) * keep;
        previous_[i] = points_[i];
        points_[i] += v + fall;
    }
    previous_[0] = points_[0];
    points_[0] = start;
    if (endPinned) {
        previous_[last] = points_[last];
        points_[last] = end;
    }

    const float link = restLength / static_cast<float>(n);
    const int passes = std::clamp(iterations, 1, kMaxIterations);
    for (int it = 0; it < passes; ++it) {
        for (size_t i = 0; i < last; ++i) {
            // A weight of 0 marks a pinned point, which leaves the whole correction to its
            // neighbour. A single link pinned at both ends has w = 0 and is skipped, which avoids
            // dividing by zero.
            const float wa = i == 0 ? 0.0f : 1.0f;
            const float wb = (i + 1 == last && endPinned) ? 0.0f : 1.0f;
            const float w = wa + wb;
            if (w <= 0) continue;
            const Vec3 d = points_[i + 1] - points_[i];
            const float len = glm::length(d);
            // A rope pulls but never pushes: a link shorter than its rest length is just slack.
            if (len <= link) continue;
            // A 0.125 m link stretched to 0.145 m moves each free end by 0.01 m. Fixing one link
            // stretches the next, hence the repeated passes.
            const Vec3 corr = d * ((len - link) / (len * w));
            points_[i] += corr * wa;
            points_[i + 1] -= corr * wb;
        }
    }

    float fastest = 0;
    // Measured after the passes, so it reflects how far each point really moved in the step.
    for (size_t i = 0; i <= last; ++i) fastest = std::max(fastest, glm::length(points_[i] - previous_[i]) / dt);
    maxSpeed_ = fastest;
    lastStart_ = start;
    hasLastStart_ = true;
}

}  // namespace rs
