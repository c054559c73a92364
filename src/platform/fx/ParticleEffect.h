#pragma once
// A particle effect: an emitter on its object that gives birth to particles (at a rate, in
// bursts, or on request), moves them (start speed along the shape's directions, gravity, drag)
// and lets them die after their lifetime, with size and colour over life. Particles simulate in
// the animation stage of the frame; the renderer draws them as camera-facing billboards from
// DrawParticles().
//
//   smoke->Play();          // starts emitting from time 0 (children too)
//   smoke->Stop();          // no new particles; isPlaying() falls once the last one dies
//   smoke->Clear();         // removes the living particles
//
// Shapes open towards the object's local +y: a cone (half-angle `shapeAngle`, base radius
// `shapeRadius`) or a hemisphere; a sphere and a point emit in every direction; a box emits
// straight up from anywhere inside `boxSize`.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/fx/ColorGradient.h"
#include "platform/fx/FloatCurve.h"
#include "platform/fx/FloatRange.h"

namespace rs {

namespace detail {
class FxRandom;
}

enum class ParticleShape : uint8_t { Point, Sphere, Hemisphere, Cone, Box };
// Local: particles move with the object. World: once born they stay behind as it moves.
enum class SimulationSpace : uint8_t { Local, World };
// How a particle looks: the renderer maps these to its textures.
enum class ParticleSprite : uint8_t { SoftDisc, Disc, Square };
enum class ParticleStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };

}  // namespace rs
RS_ENUM_NAMES(rs::ParticleShape, "Point", "Sphere", "Hemisphere", "Cone", "Box")
RS_ENUM_NAMES(rs::SimulationSpace, "Local", "World")
RS_ENUM_NAMES(rs::ParticleSprite, "SoftDisc", "Disc", "Square")

namespace rs {

// `count` particles at `time` seconds into each loop, repeated `cycles` times `interval` apart.
struct ParticleBurst {
    float time = 0;       // s from the loop's start
    int count = 10;
    int cycles = 1;
    float interval = 0.01f;  // s between cycles
    void Reflect(Fields& f) {
        f("time", time).AtLeast(0)("count", count).AtLeast(0);
        f("cycles", cycles).AtLeast(1)("interval", interval).Above(0);
    }
};

struct Particle {
    Vec3 position{0};    // in the simulation space (local or world)
    Vec3 velocity{0};    // m/s, same space
    float age = 0;       // s
    float lifetime = 1;  // s
    float startSize = 1;  // m; the size over life scales it when drawn
    float rotation = 0;  // degrees about the view axis
    float angularVelocity = 0;  // degrees/s
    Color startColor = Color::White();  // the colour over life tints it when drawn
};

// What the renderer needs of one particle, in world space.
struct ParticleDrawItem {
    Vec3 position{0};
    float size = 1;      // m
    float rotation = 0;  // degrees
    Color color = Color::White();
};

class ParticleEffect : public Behaviour {
public:
    // --- main ---
    float duration = 5;          // s of one loop
    bool looping = true;
    bool playOnCreate = true;     // plays whenever the object becomes active
    float startDelay = 0;        // s before emission starts after Play
    FloatRange startLifetime{5};  // s
    FloatRange startSpeed{5};     // m/s along the shape's direction
    FloatRange startSize{1};      // m
    FloatRange startRotation{0};  // degrees
    FloatRange rotationSpeed{0};  // degrees/s
    Color startColor = Color::White();
    std::vector<Color> startColors;  // when not empty each particle takes one of them at random
    float gravityModifier = 0;   // multiples of 9.81 m/s² downwards
    float drag = 0;              // 1/s; speed decays as e^(−drag·t)
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool useUnscaledTime = false;  // keeps going while the game is paused
    int maxParticles = 1000;     // births beyond it are dropped
    // --- emission ---
    float rateOverTime = 10;     // particles/s
    std::vector<ParticleBurst> bursts;
    // --- shape ---
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1;       // m
    float shapeAngle = 25;       // degrees, the cone's half-angle, 0..90
    Vec3 boxSize{1, 1, 1};       // m
    // --- over lifetime ---
    FloatCurve sizeOverLifetime;      // multiplies the start size (empty: 1)
    ColorGradient colorOverLifetime;  // multiplies the start colour (empty: white)
    // --- look ---
    ParticleSprite sprite = ParticleSprite::SoftDisc;
    bool additive = false;       // glows (adds light) instead of covering

    ParticleEffect();
    ~ParticleEffect() override;
    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Births `count` particles now, whether or not the effect plays.
    void Emit(int count);

    // Playing from Play until emission has ended and the last particle has died.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    // Emitting or holding living particles.
    bool IsAlive() const { return (isEmitting() || !particles_.empty()); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Nothing to step until it plays or emits again.
    bool Idle() const { return state_ != State::Playing && particles_.empty(); }
    float time() const { return time_; }  // s into the current loop
    const std::vector<Particle>& particles() const { return particles_; }

    // Advances by `dt` seconds (the frame's animation stage calls this).
    void Simulate(float dt);
    // Appends the living particles in world space.
    void DrawParticles(std::vector<ParticleDrawItem>& out) const;

private:
    friend class FxSystem;
    enum class State : uint8_t { Stopped, Playing, Paused };
    template <class Fn>
    void ForSelfAndChildren(bool withChildren, Fn&& fn);
    void PlaySelf();
    void Wake();  // back on the frame's list, if enabled
    void EmitOne(const Mat4& toSim, const Quat& rotToSim, float age);
    void EmitBetween(float from, float to, float frameEnd, const Mat4& toSim, const Quat& rotToSim);
    // `damping` is the drag's velocity factor over dt, e^(-drag·dt).
    void Step(Particle& p, float dt, const Vec3& gravity, float damping) const;

    State state_ = State::Stopped;
    bool emitting_ = false;
    float time_ = 0;        // s into the loop
    float delayLeft_ = 0;   // s
    float rateCarry_ = 0;   // fractional births carried to the next frame
    std::vector<Particle> particles_;
    std::unique_ptr<detail::FxRandom> random_;  // never null
    bool registered_ = false;  // enabled on an active object
    bool listed_ = false;      // on the FxSystem's list of effects to step
};

}  // namespace rs
