#pragma once
// A rigid body: puts its object (and every collider on it or below it that has no nearer body of
// its own) under the physics simulation. While enabled on an active object it is in the world;
// adding or removing it at run time regroups the colliders before the next physics step.
//
// Game code moves a kinematic body by moving its transform (or with MovePosition / MoveRotation);
// a dynamic body writes its pose to its transform after every physics step, and a transform that
// game code moved teleports it. Field changes take effect at the next physics step or query.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace rs {

namespace detail {
class PhysicsBody;
}
class PhysicsSystem;

enum class ForceMode {
    Force,           // N, spread over the next physics step, scaled by 1 / mass
    Acceleration,    // m/s², over the next physics step, mass ignored
    Impulse,         // N·s, at once, scaled by 1 / mass
    VelocityChange,  // m/s, at once, mass ignored
};

// Freeze flags in world axes, combined with |.
enum class FreezeConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr FreezeConstraints operator|(FreezeConstraints a, FreezeConstraints b) {
    return static_cast<FreezeConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr FreezeConstraints operator&(FreezeConstraints a, FreezeConstraints b) {
    return static_cast<FreezeConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(FreezeConstraints set, FreezeConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// In files: a list of flag names (["FreezePositionY", "FreezeRotation"]), one name, or the bit
// mask as a number. Saved as the list of single-axis flags.
template <>
struct FieldTraits<FreezeConstraints> : PlainCopy<FreezeConstraints> {
    static void Load(FreezeConstraints& f, const Json& v, LoadContext&);
    static Json Save(const FreezeConstraints& f);
};

class RigidBody : public Behaviour {
public:
    float mass = 1.0f;          // kg
    float drag = 0.0f;          // 1/s; with no other force, speed decays as e^(−drag·t)
    float angularDrag = 0.05f;  // 1/s; the same for turning
    bool useGravity = true;
    bool isKinematic = false;  // moved by game code only; pushes dynamic bodies, is never pushed
    FreezeConstraints constraints = FreezeConstraints::None;

    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    ~RigidBody() override;

    // World-space m/s. Exactly zero while the body sleeps. Writing it does nothing on a kinematic
    // body; a non-zero value wakes a sleeping one.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // rad/s, world axes; turns clockwise seen from the axis' end
    void SetAngularVelocity(const Vec3& w);

    // The body's pose in the simulation (the transform's when the body is not in the world).
    Vec3 position() const;
    Quat rotation() const;

    // Ignored on kinematic bodies.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // Kinematic: travel to the pose during the next physics step, pushing what is in the way (the
    // transform shows it after that step). Dynamic: jump there at the next step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    // A body slower than 0.1 m/s and 0.1 rad/s for 0.4 s falls asleep and reads zero velocity.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // For a service that drives the object itself (a navigation agent): while set, the body is
    // treated as kinematic and follows its transform, whatever `isKinematic` says.
    void SetDrivenExternally(bool driven);
    bool drivenExternally() const { return driven_; }

    // Simulated right now: enabled on an active object.
    bool inWorld() const { return body_ != nullptr; }

private:
    friend class PhysicsSystem;

    // Brings the Bullet body in line with the fields (called before every step and by the API).
    void PushSettings() const;
    bool EffectiveKinematic() const { return isKinematic || driven_; }

    PhysicsSystem* system_ = nullptr;
    detail::PhysicsBody* body_ = nullptr;
    bool driven_ = false;

    // What the Bullet body was last given.
    mutable float appliedMass_ = -1, appliedDrag_ = -1, appliedAngularDrag_ = -1;
    mutable FreezeConstraints appliedConstraints_ = FreezeConstraints::None;
    mutable bool reportedBadMass_ = false, reportedBadDrag_ = false, reportedBadAngularDrag_ = false;

    uint64_t syncedVersion_ = 0;  // transform version the body last matched
    std::optional<Vec3> movePosition_;
    std::optional<Quat> moveRotation_;
    bool writeAfterStep_ = false;  // a kinematic move the transform shows after the step
    bool wasAwake_ = true;
    int depth_ = 0;  // ancestors in the hierarchy, so poses are written parents first
    size_t registered_ = ~size_t{0};  // its place in the system's list
    std::vector<Collider*> owned_;    // the colliders that belong to it
};

}  // namespace rs
