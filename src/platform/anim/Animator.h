#pragma once
// Plays named animation states on its object and the object's children. Each layer has one
// current state (and, during a cross-fade, the state it fades to); the animation stage of the
// frame (after the timed routines) advances the states and applies their tracks. A state that
// Play just set is applied at exactly the time asked for, in the same frame, and advances from
// the next frame on — so a routine that sets a normalised time every frame drives the pose.
//
//   anim->Play("Lift_Up", -1, t);                        // pose at normalised time t
//   anim->CrossFade("Vexa_TowableObject_Happy", 1.0f);   // blend over one source-state length
//
// On enable every layer enters its default state at time 0: `defaultState` on its layer, the
// first state of every other layer. An unknown state name is logged as an error and nothing
// changes.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorState.h"
#include "platform/core/Behaviour.h"

namespace rs {

enum class AnimatorUpdateMode : uint8_t {
    Normal,        // scaled time: pauses with a time scale of 0
    UnscaledTime,  // real time, for menus that animate while the game is paused
};

}  // namespace rs
RS_ENUM_NAMES(rs::AnimatorUpdateMode, "Normal", "UnscaledTime")

namespace rs {

struct AnimatorStateInfo {
    std::string name;           // "" when the layer plays nothing
    int layer = 0;
    float normalizedTime = 0;   // time / length, not wrapped: 2.25 is a quarter into the third loop
    float length = 0;           // seconds
    bool loop = false;
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

class Animator : public Behaviour {
public:
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    std::vector<AnimatorState> states;
    std::string defaultState;  // entered on enable on its layer ("" = the first state of each layer)
    float speed = 1;           // multiplies every state's speed
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    ~Animator() override;
    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Plays `stateName` on `layer` (-1: the state's own layer) at `normalizedTime`. With the
    // default, a state that is already current keeps its time and any other starts at 0. Ends a
    // cross-fade on that layer. Returns false (with an error logged) for an unknown state.
    bool Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    // Blends from the current state to `stateName` over `normalizedTransitionDuration` lengths of
    // the current state; the new state starts at `normalizedTimeOffset` (default 0). Fading to
    // the state that is already current (or already the fade's target) changes nothing.
    bool CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kKeepTime);
    // The same with the duration and offset in seconds.
    bool CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer = -1,
                              float offsetSeconds = 0);

    // During a cross-fade the current state is the one faded from and the next the one faded to.
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    bool HasState(std::string_view stateName) const { return FindState(stateName) >= 0; }
    int layerCount() const;

    // Animation stage: advance by `dt` seconds (unless a state was just set), then apply.
    void Advance(float dt);
    // Applies the current pose without advancing (for tools and tests).
    void Evaluate();

private:
    struct Instance {
        int state = -1;
        double time = 0;  // seconds into the state, not wrapped
    };
    struct Layer {
        Instance current;
        Instance next;        // the fade's target while fading
        bool fading = false;
        float fadeDuration = 0;  // seconds
        float fadeElapsed = 0;
        bool justSet = false;    // set by Play / CrossFade since the last advance
        Instance ended;          // a state that ended and handed over this frame: shown at its end
    };
    struct Slot {
        // What every applied frame reads first, the rest after.
        Ref<SceneObject> target;
        uint64_t resolvedAt = 0;  // hierarchy version of the lookup (0 = never)
        uint64_t baseReadAt = 0;  // the compose that last read `base` (0 = never)
        bool warned = false;
        bool hasEuler = false;                // the last Euler angles this animator wrote
        Vec3 lastEuler{0};
        Quat lastRotation{1, 0, 0, 0};
        float base[kAnimChannelCount];      // the object's values before this frame's pose
        std::string path;
    };
    // One object's part of a pose: only the channels the mask marks hold values.
    struct SlotPose {
        uint16_t mask = 0;  // one bit per channel
        float values[kAnimChannelCount];
    };
    struct Pose {
        std::vector<SlotPose> slots;  // one per entry of `slots_`
        void Clear(size_t slotCount) {
            slots.resize(slotCount);
            for (SlotPose& s : slots) s.mask = 0;
        }
    };

    int FindState(std::string_view name) const;
    int ResolveLayer(int state, int layer, const char* operation, std::string_view name) const;
    void EnsureBindings();
    void Rebind();
    SceneObject* SlotTarget(Slot& s);
    SceneObject* ResolveSlot(Slot& s, uint64_t version);
    const float* SlotBase(size_t slot);
    void EvaluateInstance(const Instance& inst, Pose& out);
    void ComposeLayers();
    void ApplyPose();
    void EnterDefaults();
    void Enter(Layer& l, int state, double time);
    void FollowNext(Layer& l);
    std::string Where() const;

    std::vector<Layer> layers_;
    std::vector<Slot> slots_;
    std::vector<std::vector<int>> trackSlots_;  // per state, per track: slot index
    Pose final_;   // what this frame applies; sized with the slots
    uint64_t composeCount_ = 0;  // composes so far: a slot's base is read at most once in each
    Pose a_, b_;   // the two sides of a cross-fade
};

}  // namespace rs
