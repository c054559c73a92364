#pragma once
// The effects in the frame loop. Ropes step with the physics steps (after the simulation, so
// they hang from where the bodies are now, and hold a body on the rope's end to its length);
// particles and cloth step in the animation stage, after the animators. Effects register
// themselves while enabled on active objects; game code uses the behaviours.
//
// Renderer adapters hook in without the effects knowing the renderer: a hook added with
// AddCreatedHook runs whenever an FxSystem is made.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/System.h"

namespace rs {

class Cloth;
class ParticleEffect;
class Rope;

namespace detail {
struct FxLists;
}

class FxSystem final : public EngineSystem {
public:
    explicit FxSystem(Engine& engine);
    ~FxSystem() override;

    // After physics (0) and the animators (-10).
    int order() const override { return 10; }
    void FixedStep(float dt) override;
    void AnimationStage(float dt) override;

    // Enabled effects that may have something to do: an idle one leaves after its step and joins
    // again when it plays or emits (ParticleEffect keeps itself listed).
    void Register(ParticleEffect& p);
    void Unregister(ParticleEffect& p);
    void Register(Rope& r);
    void Unregister(Rope& r);
    void Register(Cloth& c);
    void Unregister(Cloth& c);

    // The enabled particle effects that are playing, paused or hold particles.
    const std::vector<ParticleEffect*>& particleSystems() const;
    const std::vector<Rope*>& ropes() const;
    const std::vector<Cloth*>& cloths() const;

    // A seed for the next effect's own generator: the engine's seed mixed with a creation count.
    uint64_t NextEffectSeed();

    using CreatedHook = void (*)(Engine& engine, FxSystem& fx);
    static void AddCreatedHook(CreatedHook hook);

private:
    std::unique_ptr<detail::FxLists> lists_;  // never null
    uint64_t effectsMade_ = 0;
};

}  // namespace rs
