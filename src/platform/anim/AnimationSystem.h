#pragma once
// The animation stage of the frame: every enabled animator on an active object advances and
// applies its pose, in the order the animators were enabled. Animators register themselves;
// game code uses the Animator behaviour, not this class.
#include <cstddef>
#include <vector>

#include "platform/core/System.h"

namespace rs {

class Animator;

class AnimationSystem final : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine) : EngineSystem(engine) {}

    // Before the effects, so particles and cloth follow this frame's animated poses.
    int order() const override { return -10; }
    void AnimationStage(float dt) override;

    void Register(Animator& a);
    void Unregister(Animator& a);
    size_t animatorCount() const;

private:
    std::vector<Animator*> animators_;  // null where one left during the stage
    bool stepping_ = false;
    bool holes_ = false;
};

}  // namespace rs
