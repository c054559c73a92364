#pragma once
// A keyframed animation kept as a scene asset, so several animator states (or several objects)
// can share it:
//   {"id": "liftUp", "type": "AnimationClip",
//    "fields": {"length": 2, "loop": false, "tracks": [ <track> ... ]}}
// See AnimationTrack for the tracks.
#include <vector>

#include "platform/anim/AnimationTrack.h"
#include "platform/core/Asset.h"

namespace rs {

class AnimationClip : public Asset {
public:
    float length = 0;   // seconds; 0 takes the last key's time (1 s for a single pose)
    bool loop = false;  // wraps when it reaches its end, else holds the last pose
    std::vector<AnimationTrack> tracks;

    void Reflect(Fields& f) override;
    // Throws std::invalid_argument naming the clip when its length is negative.
    void OnLoaded() override;

    // `length`, else the last key's time, else 1 s.
    float EffectiveLength() const;
};

}  // namespace rs
