/*
 * Turns a RigidBody's public fields and calls into operations on the Bullet-side body, and reads
 * and writes its constraint flags in scene files. Enabling registers it with PhysicsSystem, and a
 * null body_ means it is not simulated: velocities then read zero, poses come from the transform,
 * and forces are dropped. Velocity, force and sleep-state calls run PushSettings first, so they
 * act on the fields as they are now. MovePosition and MoveRotation only record a target here.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>
#include <string>

#include "platform/core/Check.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/detail/PhysicsBody.h"

namespace rs {

namespace {

struct FlagName {
    const char* name;
    FreezeConstraints flag;
};
// Loading accepts each of these names, including the combined ones; Save writes only the entries
// that hold a single bit.
constexpr FlagName kFlags[] = {
    {"None", FreezeConstraints::None},
    {"FreezePositionX", FreezeConstraints::FreezePositionX},
    {"FreezePositionY", FreezeConstraints::FreezePositionY},
    {"FreezePositionZ", FreezeConstraints::FreezePositionZ},
    {"FreezeRotationX", FreezeConstraints::FreezeRotationX},
    {"FreezeRotationY", FreezeConstraints::FreezeRotationY},
    {"FreezeRotationZ", FreezeConstraints::FreezeRotationZ},
    {"FreezePosition", FreezeConstraints::FreezePosition},
    {"FreezeRotation", FreezeConstraints::FreezeRotation},
    {"FreezeAll", FreezeConstraints::FreezeAll},
};

// The match is exact and case-sensitive. A miss throws a FieldError listing the accepted names,
// built from the table so that it follows any new entry.
FreezeConstraints FlagFromName(const Json& v) {
    if (!v.is_string()) ThrowExpected("a constraint name", v);
    for (const FlagName& f : kFlags)
        if (v.get<std::string>() == f.name) return f.flag;
    std::string all;
    for (const FlagName& f : kFlags) all += std::string(all.empty() ? "" : ", ") + f.name;
    throw FieldError("unknown constraint \"" + v.get<std::string>() + "\" (one of: " + all + ")");
}

detail::PhysicsForceMode ToDetail(ForceMode m) {
    switch (m) {
        case ForceMode::Force:
            return detail::PhysicsForceMode::Force;
        case ForceMode::Acceleration:
            return detail::PhysicsForceMode::Acceleration;
        case ForceMode::Impulse:
            return detail::PhysicsForceMode::Impulse;
        case ForceMode::VelocityChange:
            return detail::PhysicsForceMode::VelocityChange;
    }
    // Reached only if m was cast from a number that is not an enumerator.
    return detail::PhysicsForceMode::Force;
}

// Bullet damps by (1 − d)^t; this makes a drag of k decay speed as e^(−k·t).
float Damping(float drag) { return drag > 0 ? 1.0f - std::exp(-drag) : 0.0f; }

}  // namespace

// Accepts a mask, one name or a list. For example, 12 is 4 + 8, so it freezes positions Y and Z,
// as does the list of those two names.
void FieldTraits<FreezeConstraints>::Load(FreezeConstraints& f, const Json& v, LoadContext&) {
    if (v.is_number_integer()) {
        const int64_t bits = v.get<int64_t>();
        // FreezeAll is 126, so bit 0 and everything from bit 7 up is refused, as are negatives; 0
        // passes and means None.
        if (bits < 0 || (bits & ~static_cast<int64_t>(FreezeConstraints::FreezeAll)) != 0)
            throw FieldError("constraint mask " + std::to_string(bits) + " has bits other than 2..64");
        f = static_cast<FreezeConstraints>(bits);
        return;
    }
    if (v.is_string()) {
        f = FlagFromName(v);
        return;
    }
    if (!v.is_array()) ThrowExpected("a list of constraint names", v);
    // Gathered in a local so that a bad entry throws before f is changed. An empty list gives
    // None, and repeated names do no harm.
    FreezeConstraints all = FreezeConstraints::None;
    for (size_t i = 0; i < v.size(); ++i) {
        try {
            all = all | FlagFromName(v[i]);
        } catch (const FieldError& e) {
            // Adds the entry's index, so a bad third name is reported as starting with "[2]: ".
            throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
    }
    f = all;
}

Json FieldTraits<FreezeConstraints>::Save(const FreezeConstraints& f) {
    Json out = Json::array();
    for (const FlagName& flag : kFlags) {
        const int bits = static_cast<int>(flag.flag);
        // bits & (bits - 1) is zero only for a single bit: FreezePosition is 14, and 14 & 13 is
        // 12, so it is skipped. FreezeAll is therefore saved as six names, which load back to the
        // same mask.
        if (bits != 0 && (bits & (bits - 1)) == 0 && HasFlag(f, flag.flag)) out.push_back(flag.name);
    }
    return out;
}

void RigidBody::Reflect(Fields& f) {
    f("mass", mass).Above(0)("drag", drag).AtLeast(0)("angularDrag", angularDrag).AtLeast(0);
    f("useGravity", useGravity)("isKinematic", isKinematic)("constraints", constraints);
}

void RigidBody::OnEnable() {
    system_ = &engine().GetSystem<PhysicsSystem>();
    system_->Register(*this);
}

void RigidBody::OnDisable() {
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

// OnDisable clears system_, so this unregisters only a body destroyed while still registered,
// whose pointer the system would otherwise keep.
RigidBody::~RigidBody() {
    if (system_) system_->Unregister(*this);
}

// Const so that getters can call it; the applied values it updates are mutable. Only differences
// are sent, which keeps repeated calls cheap.
void RigidBody::PushSettings() const {
    detail::PhysicsBody* b = body_;
    if (!b) return;
    const auto kind = EffectiveKinematic() ? detail::PhysicsBodyKind::Kinematic : detail::PhysicsBodyKind::Dynamic;
    if (b->Kind() != kind) b->SetKind(kind);
    // appliedMass_ starts at -1, which no valid mass equals, so the first good mass is sent. A
    // refused mass leaves it unchanged, and the flag stops a report on each later push.
    if (mass != appliedMass_) {
        // A scene file cannot hold a mass out of its limit; game code setting one keeps the last good.
        if (std::string problem = FieldLimitProblem(*this, &mass); problem.empty()) {
            b->SetMass(mass);
            appliedMass_ = mass;
            reportedBadMass_ = false;
        } else if (!reportedBadMass_) {
            ReportField(*this, "mass", problem, Cat(b->Mass()));
            reportedBadMass_ = true;
        }
    }
    if (b->UseGravity() != useGravity) b->SetUseGravity(useGravity);
    if (drag != appliedDrag_ || angularDrag != appliedAngularDrag_) {
        // Out of its limit, each keeps what the body was last given (none before the first: 0),
        // reported once until it is good again.
        auto take = [&](const char* name, const float& value, float applied, bool& reported) {
            std::string problem = FieldLimitProblem(*this, &value);
            if (problem.empty()) {
                reported = false;
                return value;
            }
            const float kept = applied >= 0 ? applied : 0.0f;
            if (!reported) ReportField(*this, name, problem, Cat(kept));
            reported = true;
            return kept;
        };
        // Each value is judged alone, so a bad drag does not hold back a good angularDrag. If drag
        // goes from 0.5 to -2, d stays 0.5 and the damping sent stays about 0.39.
        const float d = take("drag", drag, appliedDrag_, reportedBadDrag_);
        const float a = take("angularDrag", angularDrag, appliedAngularDrag_, reportedBadAngularDrag_);
        b->SetDamping(Damping(d), Damping(a));
        appliedDrag_ = d;
        appliedAngularDrag_ = a;
    }
    if (constraints != appliedConstraints_) {
        using C = FreezeConstraints;
        b->SetFreeze({HasFlag(constraints, C::FreezePositionX), HasFlag(constraints, C::FreezePositionY),
                      HasFlag(constraints, C::FreezePositionZ)},
                     {HasFlag(constraints, C::FreezeRotationX), HasFlag(constraints, C::FreezeRotationY),
                      HasFlag(constraints, C::FreezeRotationZ)});
        appliedConstraints_ = constraints;
    }
}

Vec3 RigidBody::velocity() const {
    if (!body_) return Vec3(0);
    PushSettings();
    return body_->Velocity();
}

void RigidBody::SetVelocity(const Vec3& v) {
    if (!body_) return;
    PushSettings();
    body_->SetVelocity(v);
}

Vec3 RigidBody::angularVelocity() const {
    if (!body_) return Vec3(0);
    PushSettings();
    return body_->AngularVelocity();
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
    if (!body_) return;
    PushSettings();
    body_->SetAngularVelocity(w);
}

Vec3 RigidBody::position() const { return body_ ? body_->Pose().position : transform()->position(); }
Quat RigidBody::rotation() const { return body_ ? body_->Pose().rotation : transform()->rotation(); }

// Settings go first so that a mass changed just before counts: with mass set to 2, an impulse of
// 10 adds 5 m/s.
void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
    if (!body_) return;
    PushSettings();
    body_->AddForce(force, ToDetail(mode));
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!body_) return;
    PushSettings();
    body_->AddTorque(torque, ToDetail(mode));
}

// Kept even when there is no body yet; a second call before the target is used replaces the first.
void RigidBody::MovePosition(const Vec3& p) { movePosition_ = p; }
void RigidBody::MoveRotation(const Quat& r) { moveRotation_ = glm::normalize(r); }

bool RigidBody::IsSleeping() const {
    if (!body_) return false;
    PushSettings();
    return body_->IsSleeping();
}

void RigidBody::WakeUp() {
    if (body_) body_->WakeUp();
}

void RigidBody::Sleep() {
    if (body_) body_->Sleep();
}

// Pushed at once, so the body changes kind before the next step. Clearing it hands the choice back
// to isKinematic.
void RigidBody::SetDrivenExternally(bool driven) {
    if (driven == driven_) return;
    driven_ = driven;
    PushSettings();
}

RS_REGISTER_TYPE(RigidBody)

}  // namespace rs
