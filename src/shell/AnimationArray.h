#pragma once
// A list of animation clips shared by reference between the behaviours of a scene.
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Referable.h"

class AnimationArray : public rs::Asset {
public:
    std::vector<rs::Ref<rs::AnimationClip>> Clips;

    void Reflect(rs::Fields& f) override;
};
