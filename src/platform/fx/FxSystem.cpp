#include "FxSystem.h"

#include "platform/core/Engine.h"
#include "platform/fx/Cloth.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/Rope.h"
#include "platform/fx/detail/EffectList.h"
#include "platform/fx/detail/FxRandom.h"

namespace rs {

namespace {
std::vector<FxSystem::CreatedHook>& CreatedHooks() {
    static std::vector<FxSystem::CreatedHook> hooks;
    return hooks;
}
}  // namespace

FxSystem::FxSystem(Engine& engine) : EngineSystem(engine), lists_(std::make_unique<detail::FxLists>()) {
    for (CreatedHook h : CreatedHooks()) h(engine, *this);
}

FxSystem::~FxSystem() = default;

void FxSystem::Register(ParticleEffect& p) { lists_->particles.Add(&p); }
void FxSystem::Unregister(ParticleEffect& p) { lists_->particles.Remove(&p); }
void FxSystem::Register(Rope& r) { lists_->ropes.Add(&r); }
void FxSystem::Unregister(Rope& r) { lists_->ropes.Remove(&r); }
void FxSystem::Register(Cloth& c) { lists_->cloths.Add(&c); }
void FxSystem::Unregister(Cloth& c) { lists_->cloths.Remove(&c); }

const std::vector<ParticleEffect*>& FxSystem::particleSystems() const { return lists_->particles.items(); }
const std::vector<Rope*>& FxSystem::ropes() const { return lists_->ropes.items(); }
const std::vector<Cloth*>& FxSystem::cloths() const { return lists_->cloths.items(); }

void FxSystem::AddCreatedHook(CreatedHook hook) { CreatedHooks().push_back(hook); }

uint64_t FxSystem::NextEffectSeed() { return detail::MixSeed(engine().random().seed(), effectsMade_++); }

void FxSystem::FixedStep(float dt) {
    lists_->ropes.ForEach([dt](Rope& r) { r.Simulate(dt); });
}

void FxSystem::AnimationStage(float dt) {
    const float unscaled = engine().time().unscaledStep;
    // An effect with nothing to do (stopped or paused, no particles left) leaves the list until it
    // plays or emits again: most of a busy lot's effects wait for their moment (a wheel fitted, a
    // breakdown) and would otherwise be visited every frame.
    lists_->particles.Sweep([&](ParticleEffect& p) {
        p.Simulate(p.useUnscaledTime ? unscaled : dt);
        if (!p.Idle()) return true;
        p.listed_ = false;
        return false;
    });
    lists_->cloths.ForEach([dt](Cloth& c) { c.Simulate(dt); });
}

}  // namespace rs
