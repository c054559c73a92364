#include "AnimationClip.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(AnimationClip)

void AnimationClip::Reflect(Fields& f) { f("length", length).AtLeast(0)("loop", loop)("tracks", tracks); }

float AnimationClip::EffectiveLength() const {
    if (length > 0) return length;
    float end = 0;
    for (const auto& t : tracks) end = std::max(end, t.endTime());
    // A single pose still needs a length for its normalised time.
    return end > 0 ? end : 1.0f;
}

void AnimationClip::OnLoaded() {
    if (length < 0)
        throw std::invalid_argument("AnimationClip \"" + assetId() + "\": length must not be negative");
}

}  // namespace rs
