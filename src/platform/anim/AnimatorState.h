#pragma once
// One named state of an animator: its tracks (inline, or those of a shared AnimationClip asset),
// its length and whether it loops. In scene files, an element of the animator's "states":
//   {"name": "Lift_Up", "length": 2, "loop": false,
//    "tracks": [{"path": "Platform", "property": "localPosition.y", "keys": [[0, 0], [2, 2.4]]}]}
//   {"name": "Lift_Idle", "clip": "liftIdle"}
#include <algorithm>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationTrack.h"
#include "platform/core/Reflect.h"

namespace rs {

constexpr int kMaxAnimatorLayers = 8;

// The animator walks every state each frame; `next` comes after the tracks so that what it reads
// (layer to tracks) shares as few cache lines as it can.
struct AnimatorState {
    std::string name;       // unique within the animator
    int layer = 0;          // layers apply in order, a later one over an earlier
    Ref<AnimationClip> clip;  // when set, its length, loop and tracks are used instead of these
    float length = 0;       // seconds; 0 takes the last key's time (1 s for a single pose)
    bool loop = false;      // wraps at the end, else holds the last pose
    float speed = 1;        // multiplies the animator's speed
    std::vector<AnimationTrack> tracks;
    std::string next;       // a non-looping state moves on to this state when it ends ("" stays)

    void Reflect(Fields& f) {
        f("name", name).NotEmpty()("layer", layer).Within(0, 7)("clip", clip)("length", length).AtLeast(0);
        f("loop", loop)("speed", speed)("next", next)("tracks", tracks);
    }

    // Inline: the animator asks for these every frame.
    float EffectiveLength() const {
        if (const AnimationClip* c = clip.Get()) return c->EffectiveLength();
        if (length > 0) return length;
        float end = 0;
        for (const auto& t : tracks) end = std::max(end, t.endTime());
        return end > 0 ? end : 1.0f;
    }
    bool EffectiveLoop() const {
        const AnimationClip* c = clip.Get();
        return c ? c->loop : loop;
    }
    const std::vector<AnimationTrack>& EffectiveTracks() const {
        const AnimationClip* c = clip.Get();
        return c ? c->tracks : tracks;
    }
};

// Loads as a plain record, then checks what a record cannot say about itself.
template <>
struct FieldTraits<AnimatorState> {
    static void Load(AnimatorState& f, const Json& v, LoadContext& ctx);
    static Json Save(const AnimatorState& f);
    static void Copy(AnimatorState& d, const AnimatorState& s, const CloneContext& ctx);
};

}  // namespace rs

namespace rs {

// The animator's list: state names must be unique across its layers.
template <>
struct FieldTraits<std::vector<AnimatorState>> {
    static void Load(std::vector<AnimatorState>& f, const Json& v, LoadContext& ctx);
    static Json Save(const std::vector<AnimatorState>& f);
    static void Copy(std::vector<AnimatorState>& d, const std::vector<AnimatorState>& s, const CloneContext& ctx);
};

}  // namespace rs
