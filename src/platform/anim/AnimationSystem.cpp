/*
 * Steps the registered animators once a frame, in registration order, through a list of plain
 * pointers that it never deletes. An animator may leave while the stage is running, so its entry
 * is then only blanked, which keeps the other indices valid. The stage closes those gaps after its
 * loop.
 */
#include "AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace rs {

void AnimationSystem::Register(Animator& a) {
    if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimationSystem::Unregister(Animator& a) {
    auto it = std::find(animators_.begin(), animators_.end(), &a);
    if (it == animators_.end()) return;
    if (stepping_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimationSystem::animatorCount() const {
    return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::AnimationStage(float dt) {
    const float unscaled = engine().time().unscaledStep;
    stepping_ = true;
    // Animators enabled during the stage (an "active" track switching an object on) wait for
    // the next frame.
    const size_t n = animators_.size();
    // Goes by index because a Register call during the loop may grow the vector and so invalidate
    // iterators.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt);
    }
    stepping_ = false;
    if (holes_) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
        holes_ = false;
    }
}

}  // namespace rs
