#pragma once
// A rope between two attachment points: a chain of `segments` verlet links that hangs under
// gravity with the slack its rest length leaves, stepped with the physics steps. Its rest length
// can change at run time (SetLength, or a RopeCursor beside it): the links stretch or shrink
// evenly where they are, so the rope keeps its shape and slack and settles from there.
//
// When the end attachment belongs to a dynamic rigid body (on its object or an ancestor), the
// rope also holds that body: it never gets further from the start than the rest length, so a
// hook on the rope hangs and swings behind whatever drags the start.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace rs {

class RigidBody;

class Rope : public Behaviour {
public:
    Ref<SceneObject> startAttachment;  // none: the rope's own object
    Ref<SceneObject> endAttachment;    // none: the far end hangs free
    // The bounds the declared limits and the clamps of values set at run time share.
    static constexpr float kMinLength = 0.01f;  // m
    static constexpr int kMaxSegments = 256, kMaxIterations = 200;

    float restLength = 2;             // m; the live length, see SetLength
    int segments = 16;                // links
    int iterations = 30;              // constraint passes per step
    Vec3 gravity{0, -9.81f, 0};       // m/s², world
    float damping = 0.02f;            // share of a point's speed lost per step, 0..1
    bool holdEndBody = true;          // hold a dynamic body at the end within the rest length
    float thickness = 0.04f;          // m, for drawing
    Color color{0.12f, 0.12f, 0.12f, 1};

    ~Rope() override;
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // The rest length (m).
    float length() const { return restLength; }
    // Changes the rest length at once; values below 0.01 m are raised to it.
    void SetLength(float metres);
    // The points from start to end (segments + 1), in world space.
    const std::vector<Vec3>& positions() const { return points_; }
    // The length of the rope as it lies now (m).
    float CurrentLength() const;
    // Lays the rope straight from its start towards its end, at rest.
    void ResetShape();
    // The fastest point's speed over the last step (m/s): near 0 once the rope has settled.
    float maxSpeed() const { return maxSpeed_; }

    // One physics step of `dt` seconds.
    void Simulate(float dt);

    Vec3 StartPosition() const;
    // The end attachment's position, or the last point when the end hangs free.
    Vec3 EndPosition() const;

private:
    void HoldEndBody(float dt);
    int SegmentCount() const;

    std::vector<Vec3> points_;
    std::vector<Vec3> previous_;
    bool laidOut_ = false;
    float maxSpeed_ = 0;
    bool hasLastStart_ = false;
    Vec3 lastStart_{0};
    bool registered_ = false;
};

}  // namespace rs
