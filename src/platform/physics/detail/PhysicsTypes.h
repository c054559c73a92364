#pragma once

// Plain data shared by the Bullet wrapper classes. Everything here is in world units (metres,
// seconds, kilograms) in the engine's left-handed frame; Bullet itself never cares about handedness.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <variant>
#include <vector>

namespace rs::detail {

class PhysicsBody;
class PhysicsCollider;

struct PhysicsPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

enum class PhysicsBodyKind : std::uint8_t {
    Dynamic,    // simulated; writes its pose back after every step
    Kinematic,  // moved by game code; pushes dynamic bodies, is never pushed
};

enum class PhysicsForceMode : std::uint8_t {
    Force,           // N, applied over the next step, scaled by 1 / mass
    Acceleration,    // m/s², applied over the next step, mass ignored
    Impulse,         // N·s, changes the velocity at once, scaled by 1 / mass
    VelocityChange,  // m/s, changes the velocity at once, mass ignored
};

// A box centred on its collider pose. Half extents in metres, already scaled; each is clamped to at
// least 0.05 mm so that flat trigger plates still have a volume Bullet can test.
struct BoxGeometry {
    glm::vec3 halfExtents{0.5f};
};

// Triangles in the collider's own frame, already scaled. `indices` holds three entries per triangle.
// A convex mesh is replaced by the convex hull of its vertices (the only kind of mesh that collides
// with another mesh); a concave one is an exact triangle surface, not a volume.
struct MeshGeometry {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
    bool convex = false;
};

using ColliderGeometry = std::variant<BoxGeometry, MeshGeometry>;

struct BodyDesc {
    PhysicsBodyKind kind = PhysicsBodyKind::Dynamic;
    float mass = 1.0f;  // kg, > 0; kept while kinematic so switching back restores it
    bool useGravity = true;
    float linearDamping = 0.0f;    // 0..1, fraction of velocity lost per second
    float angularDamping = 0.05f;  // 0..1
    PhysicsPose pose;              // world pose of the body frame (the owning object's origin)
    void* userData = nullptr;
};

struct ColliderDesc {
    ColliderGeometry geometry;
    bool isTrigger = false;
    PhysicsBody* body = nullptr;  // none: a static collider
    PhysicsPose pose;             // relative to the body frame, or the world pose when static
    void* userData = nullptr;
};

// A cone-twist joint: the twist axis is +x of each frame; swing1 limits the swing about z, swing2 about y.
struct JointDesc {
    PhysicsBody* body = nullptr;       // required
    PhysicsPose frameInBody;           // anchor frame relative to `body`
    PhysicsBody* connected = nullptr;  // none: anchored to the world
    PhysicsPose frameInConnected;      // relative to `connected`, or a world frame when none
    float swing1 = 0.6981317f;         // radians, 0..π, half-angle of the cone about z (40°)
    float swing2 = 0.6981317f;         // radians, 0..π, about y
    float twist = 0.3490659f;          // radians, 0..π, symmetric twist about x (20°)
};

enum class TriggerPhase : std::uint8_t { Enter, Stay, Exit };

// A pair is named by the serial numbers of its two colliders (a < b). A serial is never reused,
// so an event whose collider has been destroyed in the meantime is recognisably stale.
struct TriggerEvent {
    TriggerPhase phase;
    std::uint64_t a;
    std::uint64_t b;
    // The two colliders, valid while PhysicsWorld::EventCollidersValid() (no collider destroyed
    // since), so a dispatcher need not look them up by serial.
    PhysicsCollider* colliderA = nullptr;
    PhysicsCollider* colliderB = nullptr;
};

struct PhysicsRayHit {
    PhysicsCollider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // faces back along the ray
    float distance = 0.0f;   // metres from the ray origin
};

}  // namespace rs::detail
