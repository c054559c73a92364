#include "FxSystem.h"

#include "platform/core/Engine.h"
#include "platform/fx/Cloth.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/Rope.h"
#include "platform/fx/detail/FxRandom.h"

namespace rs {

namespace {
std::vector<FxSystem::CreatedHook>& CreatedHooks() {
    static std::vector<FxSystem::CreatedHook> hooks;
    return hooks;
}
}  // namespace

FxSystem::FxSystem(Engine& engine) : EngineSystem(engine) {
    for (CreatedHook h : CreatedHooks()) h(engine, *this);
}

void FxSystem::AddCreatedHook(CreatedHook hook) { CreatedHooks().push_back(hook); }

uint64_t FxSystem::NextEffectSeed() { return detail::MixSeed(engine().random().seed(), effectsMade_++); }

void FxSystem::FixedStep(float dt) {
    ropes_.ForEach([dt](Rope& r) { r.Simulate(dt); });
}

void FxSystem::AnimationStage(float dt) {
    const float unscaled = engine().time().unscaledStep;
    // An effect with nothing to do (stopped or paused, no particles left) leaves the list until it
    // plays or emits again: most of a busy lot's effects wait for their moment (a wheel fitted, a
    // breakdown) and would otherwise be visited every frame.
    particles_.Sweep([&](ParticleEffect& p) {
        p.Simulate(p.useUnscaledTime ? unscaled : dt);
        if (!p.Idle()) return true;
        p.listed_ = false;
        return false;
    });
    cloths_.ForEach([dt](Cloth& c) { c.Simulate(dt); });
}

}  // namespace rs
