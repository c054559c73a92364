/*
 * Runs an emitter from play to rest: it joins the FxSystem's list, gives birth to particles, ages
 * them and falls back to Stopped when none are left. Simulate first moves the living particles,
 * then cuts the frame at loop ends and hands each piece to EmitBetween, which works out the births
 * and has EmitOne make them. state_ and emitting_ are read together: Playing with emitting_ false
 * means the last particles are still dying out. Positions and velocities stay in the simulation
 * space until DrawParticles converts them to world space.
 */
#include "ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/FxSystem.h"
#include "platform/fx/detail/FxRandom.h"

namespace rs {

RS_REGISTER_TYPE(ParticleEffect)

namespace {
constexpr float kGravity = 9.81f;
// Floor for the loop length, so that each pass of the loop in Simulate uses up some of the frame
// even when duration is set to 0.
constexpr float kMinDuration = 1e-3f;

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

ParticleEffect::ParticleEffect() : random_(std::make_unique<detail::FxRandom>()) {}

// The FxSystem's list holds plain pointers, so an effect that is still listed must take itself off
// before its memory goes.
ParticleEffect::~ParticleEffect() {
    if (!listed_) return;
    if (auto* fx = engine().FindSystem<FxSystem>()) fx->Unregister(*this);
}

// The fields are public and code can set them past these limits, so the simulation clamps again
// where it depends on a value, as with duration, startDelay and a burst's cycles.
void ParticleEffect::Reflect(Fields& f) {
    f("duration", duration).Above(0)("looping", looping)("playOnCreate", playOnCreate);
    f("startDelay", startDelay).AtLeast(0);
    f("startLifetime", startLifetime).Above(0)("startSpeed", startSpeed)("startSize", startSize);
    f("startRotation", startRotation)("rotationSpeed", rotationSpeed);
    f("startColor", startColor)("startColors", startColors);
    f("gravityModifier", gravityModifier)("drag", drag).AtLeast(0)("simulationSpace", simulationSpace);
    f("useUnscaledTime", useUnscaledTime)("maxParticles", maxParticles).AtLeast(0);
    f("rateOverTime", rateOverTime).AtLeast(0)("bursts", bursts);
    f("shape", shape)("shapeRadius", shapeRadius)("shapeAngle", shapeAngle)("boxSize", boxSize);
    f("sizeOverLifetime", sizeOverLifetime)("colorOverLifetime", colorOverLifetime);
    f("sprite", sprite)("additive", additive);
}

// The seed depends on how many seeds were handed out before, so the same engine seed and creation
// order give each effect the same random sequence.
void ParticleEffect::OnCreate() { random_->Seed(engine().GetSystem<FxSystem>().NextEffectSeed()); }

void ParticleEffect::OnEnable() {
    // Must be set before Wake, which does nothing for an effect that is not registered.
    registered_ = true;
    Wake();
    if (playOnCreate) PlaySelf();
}

void ParticleEffect::OnDisable() {
    if (listed_)
        if (auto* fx = engine().FindSystem<FxSystem>()) fx->Unregister(*this);
    registered_ = false;
    listed_ = false;
    // An effect switched off is gone; switched on again it starts afresh.
    particles_.clear();
    emitting_ = false;
    state_ = State::Stopped;
}

template <class Fn>
void ParticleEffect::ForSelfAndChildren(bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    for (ParticleEffect* p : GetBehavioursInDescendants<ParticleEffect>()) fn(*p);
}

void ParticleEffect::Wake() {
    // Makes repeated calls harmless: listed_ prevents a second registration. The FxSystem clears
    // listed_ when it drops an idle effect, so the next Play or Emit lists it again.
    if (!registered_ || listed_) return;
    engine().GetSystem<FxSystem>().Register(*this);
    listed_ = true;
}

void ParticleEffect::PlaySelf() {
    Wake();
    // Resuming keeps time_, the remaining delay and emitting_ as they were. An effect that is
    // already emitting is left alone, while one whose last particles are dying out starts again
    // from time 0 and keeps those particles.
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    if (isEmitting()) return;
    state_ = State::Playing;
    emitting_ = true;
    time_ = 0;
    delayLeft_ = std::max(0.0f, startDelay);
    rateCarry_ = 0;
}

void ParticleEffect::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleEffect& p) { p.PlaySelf(); });
}

void ParticleEffect::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleEffect& p) {
        p.emitting_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) p.particles_.clear();
        // With particles left the state becomes Playing even if the effect was paused, so they
        // live out their time; Simulate sets Stopped after the last one.
        p.state_ = p.particles_.empty() ? State::Stopped : State::Playing;
    });
}

void ParticleEffect::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleEffect& p) {
        if (p.state_ == State::Playing) p.state_ = State::Paused;
    });
}

void ParticleEffect::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleEffect& p) {
        p.particles_.clear();
        // An effect that still emits stays Playing and fills up again; one that was only waiting
        // for its last particles is finished now.
        if (p.state_ == State::Playing && !p.emitting_) p.state_ = State::Stopped;
    });
}

// Leaves state_ alone. On a stopped effect the new particles still move, since Simulate skips that
// state only when there are none; on a paused one they hang in place until it plays.
void ParticleEffect::Emit(int count) {
    Wake();
    const bool world = simulationSpace == SimulationSpace::World;
    const Mat4 toSim = world ? transform()->localToWorldMatrix() : Mat4(1);
    const Quat rot = world ? transform()->rotation() : math::Identity();
    for (int i = 0; i < count; ++i) EmitOne(toSim, rot, 0);
}

void ParticleEffect::Step(Particle& p, float dt, const Vec3& gravity, float damping) const {
    // Velocity changes before position, so the move already uses the new speed. The caller works
    // out damping once for all particles that share the same dt.
    p.velocity += gravity * dt;
    if (drag > 0) p.velocity *= damping;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
}

void ParticleEffect::EmitOne(const Mat4& toSim, const Quat& rotToSim, float age) {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    detail::FxRandom& random = *random_;
    Vec3 pos(0), dir(0, 1, 0);
    switch (shape) {
        case ParticleShape::Point:
            dir = random.PointOnUnitSphere();
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            dir = random.PointOnUnitSphere();
            if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
            // The cube root spreads particles evenly through the volume instead of crowding the
            // centre: a random value of 0.125 lands at half the radius, which encloses an eighth
            // of the ball.
            pos = dir * (shapeRadius * std::cbrt(random.Value()));
            break;
        }
        case ParticleShape::Cone: {
            // A point on the base disc; the further out, the more the direction leans outwards,
            // up to the half-angle at the rim.
            const Vec2 u = random.PointInUnitCircle();
            pos = Vec3(u.x, 0, u.y) * shapeRadius;
            const float r = glm::length(u);
            // r runs from 0 at the centre to 1 at the rim, so with shapeAngle 25 a particle
            // halfway out leans 12.5 degrees.
            const float tilt = std::clamp(shapeAngle, 0.0f, 90.0f) * math::kDeg2Rad * r;
            const Vec2 out = r > 1e-6f ? u / r : Vec2(0);
            dir = Vec3(out.x * std::sin(tilt), std::cos(tilt), out.y * std::sin(tilt));
            break;
        }
        case ParticleShape::Box:
            pos = Vec3(random.Signed(), random.Signed(), random.Signed()) * (boxSize * 0.5f);
            break;
    }
    Particle p;
    p.position = Vec3(toSim * Vec4(pos, 1));
    // The direction is only rotated, not put through the whole matrix, so startSpeed alone sets
    // the speed.
    p.velocity = rotToSim * dir * startSpeed.Sample(random);
    // Keeps the lifetime above zero, because DrawParticles divides by it.
    p.lifetime = std::max(1e-4f, startLifetime.Sample(random));
    p.startSize = startSize.Sample(random);
    p.rotation = startRotation.Sample(random);
    p.angularVelocity = rotationSpeed.Sample(random);
    if (!startColors.empty()) {
        // With 3 colours a random value of 0.5 gives 1.5, so index 1. The min keeps a value of
        // exactly 1 from running past the end.
        const size_t i = std::min(startColors.size() - 1, static_cast<size_t>(random.Value() * startColors.size()));
        p.startColor = startColors[i];
    } else {
        p.startColor = startColor;
    }
    if (age >= p.lifetime) return;  // born and gone within the frame
    p.age = age;
    const bool world = simulationSpace == SimulationSpace::World;
    const Vec3 g(0, -kGravity * gravityModifier, 0);
    // Moves the newborn in one step by the time since its birth, so births within a frame are
    // strung out along their path instead of sitting in a clump at the emitter.
    Step(p, age, world ? g : math::Inverse(transform()->rotation()) * g, std::exp(-drag * age));
    particles_.push_back(p);
}

void ParticleEffect::EmitBetween(float from, float to, float afterSegment, const Mat4& toSim, const Quat& rotToSim) {
    // Rate: births spread evenly over the segment, each aged by the time left in the frame.
    const float span = to - from;
    if (rateOverTime > 0 && span > 0) {
        // At 10 per second, a span of 0.25 s with no carry makes 2.5 due: two are born, at 0.0625
        // s and 0.1875 s into the span, and 0.5 is carried over. Without the carry, low rates at
        // short frames would never emit.
        const float due = rateOverTime * span + rateCarry_;
        const int n = static_cast<int>(std::floor(due));
        rateCarry_ = due - static_cast<float>(n);
        for (int k = 0; k < n; ++k) {
            const float born = from + span * (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
            EmitOne(toSim, rotToSim, (to - born) + afterSegment);
        }
    }
    for (const ParticleBurst& b : bursts) {
        const int cycles = std::max(1, b.cycles);
        for (int c = 0; c < cycles; ++c) {
            const float at = b.time + static_cast<float>(c) * std::max(1e-4f, b.interval);
            // The start is included and the end is not, so a burst that falls on the border of two
            // segments fires once, in the later one.
            if (at >= from && at < to)
                for (int k = 0; k < b.count; ++k) EmitOne(toSim, rotToSim, (to - at) + afterSegment);
        }
    }
}

void ParticleEffect::Simulate(float dt) {
    if (state_ == State::Paused || dt <= 0) return;
    if (state_ == State::Stopped && particles_.empty()) return;
    const bool world = simulationSpace == SimulationSpace::World;
    const Vec3 g(0, -kGravity * gravityModifier, 0);
    // Local particles need world-down gravity expressed in the object's axes, so it still pulls
    // down when the object is tilted.
    const Vec3 gravity = world ? g : math::Inverse(transform()->rotation()) * g;

    // The living age first, so the newborn are not stepped twice.
    const float damping = std::exp(-drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is aged in this
            // same pass. Removal is cheap this way, but the order of particles_ is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        Step(p, dt, gravity, damping);
        ++i;
    }

    if (isEmitting()) {
        float left = dt;
        // Only what remains of the frame after the delay emits: with 0.04 s of delay left and a dt
        // of 0.1, emission covers 0.06 s.
        if (delayLeft_ > 0) {
            const float used = std::min(delayLeft_, left);
            delayLeft_ -= used;
            left -= used;
        }
        const Mat4 toSim = world ? transform()->localToWorldMatrix() : Mat4(1);
        const Quat rot = world ? transform()->rotation() : math::Identity();
        const float loop = std::max(kMinDuration, duration);
        // A long frame can cross the end of a loop (even several).
        for (int guard = 0; left > 0 && emitting_ && guard < 1000; ++guard) {
            // With a loop of 1 s, time_ at 0.8 and 0.5 s left, the first segment is 0.8 to 1.0 and
            // its births get 0.3 s of extra age; the second runs from 0 to 0.3 in the next loop.
            const float seg = std::min(left, loop - time_);
            left -= seg;
            EmitBetween(time_, time_ + seg, left, toSim, rot);
            time_ += seg;
            if (time_ >= loop) {
                if (looping) {
                    time_ = 0;
                } else {
                    time_ = loop;
                    emitting_ = false;
                }
            }
        }
    }
    // Comes after emission, so a frame that both ends the loop and gives birth keeps playing. Once
    // Stopped and empty the effect counts as Idle and leaves the FxSystem's list.
    if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

void ParticleEffect::DrawParticles(std::vector<ParticleDrawItem>& out) const {
    const bool world = simulationSpace == SimulationSpace::World;
    const Mat4& m = transform()->localToWorldMatrix();
    out.reserve(out.size() + particles_.size());
    // Size and colour over life only for particles drawn: a headless run never works them out.
    for (const Particle& p : particles_) {
        ParticleDrawItem d;
        d.position = world ? p.position : Vec3(m * Vec4(p.position, 1));
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        d.size = p.startSize * sizeOverLifetime.Evaluate(life);
        d.rotation = p.rotation;
        d.color = colorOverLifetime.empty() ? p.startColor : Multiply(p.startColor, colorOverLifetime.Evaluate(life));
        out.push_back(d);
    }
}

}  // namespace rs
