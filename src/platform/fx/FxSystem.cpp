#include "FxSystem.h"

#include "platform/core/Engine.h"
#include "platform/fx/Cloth.h"
#include "platform/fx/ParticleSystem.h"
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

FxSystem& FxSystem::Current() { return Engine::Current().GetSystem<FxSystem>(); }

void FxSystem::AddCreatedHook(CreatedHook hook) { CreatedHooks().push_back(hook); }

uint64_t FxSystem::NextEffectSeed() { return detail::MixSeed(engine().random().seed(), effectsMade_++); }

void FxSystem::FixedStep(float dt) {
    ropes_.ForEach([dt](Rope& r) { r.Simulate(dt); });
}

void FxSystem::AnimationStage(float dt) {
    const float unscaled = engine().time().unscaledDeltaTime;
    particles_.ForEach([&](ParticleSystem& p) { p.Simulate(p.useUnscaledTime ? unscaled : dt); });
    cloths_.ForEach([dt](Cloth& c) { c.Simulate(dt); });
}

}  // namespace rs
