#pragma once
// The effects in the frame loop. Ropes step with the physics steps (after the simulation, so
// they hang from where the bodies are now, and hold a body on the rope's end to its length);
// particles and cloth step in the animation stage, after the animators. Effects register
// themselves while enabled on active objects; game code uses the behaviours.
//
// Renderer adapters hook in without the effects knowing the renderer: a hook added with
// AddCreatedHook runs whenever an FxSystem is made.
#include <cstdint>
#include <vector>

#include "platform/core/System.h"
#include "platform/fx/detail/EffectList.h"

namespace rs {

class Cloth;
class ParticleEffect;
class Rope;

class FxSystem final : public EngineSystem {
public:
    explicit FxSystem(Engine& engine);

    // After physics (0) and the animators (-10).
    int order() const override { return 10; }
    void FixedStep(float dt) override;
    void AnimationStage(float dt) override;

    // Enabled effects that may have something to do: an idle one leaves after its step and joins
    // again when it plays or emits (ParticleEffect keeps itself listed).
    void Register(ParticleEffect& p) { particles_.Add(&p); }
    void Unregister(ParticleEffect& p) { particles_.Remove(&p); }
    void Register(Rope& r) { ropes_.Add(&r); }
    void Unregister(Rope& r) { ropes_.Remove(&r); }
    void Register(Cloth& c) { cloths_.Add(&c); }
    void Unregister(Cloth& c) { cloths_.Remove(&c); }

    // The enabled particle effects that are playing, paused or hold particles.
    const std::vector<ParticleEffect*>& particleSystems() const { return particles_.items(); }
    const std::vector<Rope*>& ropes() const { return ropes_.items(); }
    const std::vector<Cloth*>& cloths() const { return cloths_.items(); }

    // A seed for the next effect's own generator: the engine's seed mixed with a creation count.
    uint64_t NextEffectSeed();

    using CreatedHook = void (*)(Engine& engine, FxSystem& fx);
    static void AddCreatedHook(CreatedHook hook);

private:
    detail::EffectList<ParticleEffect> particles_;
    detail::EffectList<Rope> ropes_;
    detail::EffectList<Cloth> cloths_;
    uint64_t effectsMade_ = 0;
};

}  // namespace rs
