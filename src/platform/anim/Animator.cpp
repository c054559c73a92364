/*
 * Turns named states into per-frame changes of transforms, colours and active flags. Play and the
 * cross-fades only edit a layer's instances and set justSet; the stage then calls Advance, which
 * moves the times, lets ended states hand over, composes the layers into final_ and writes that
 * pose to the objects. Tracks reach their objects through slots, one per distinct child path.
 * trackSlots_ has to match the states' tracks, so the calls that change or show a pose run
 * EnsureBindings before they touch a layer. Composing reads the objects and applying writes them,
 * so that order must stay.
 */
#include "Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimatedColor.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/detail/LoopRemainder.h"
#include "platform/core/Check.h"
#include "platform/core/Engine.h"
#include "platform/core/detail/EngineAccess.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(Animator)

namespace {
// These are channel numbers of ChannelsOf: they index SlotPose::values and are also the bit
// positions in its mask, so they must change together with that table.
constexpr int kEulerFirst = 3, kColorFirst = 9, kActive = 13;

bool IsEuler(int ch) { return ch >= kEulerFirst && ch < kEulerFirst + 3; }

// Wrapped or clamped time inside a state of `length` seconds.
float LocalTime(double time, float length, bool loop) {
    if (loop) {
        double t = detail::LoopRemainder(time, length);
        // A negative remainder moves up by one length, so -0.5 s in a 2 s loop shows the pose at
        // 1.5 s.
        if (t < 0) t += length;
        return static_cast<float>(t);
    }
    // A state that does not loop holds its first pose before 0 and its last pose after its end,
    // however far the stored time runs on.
    return static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length)));
}

// Compares the absolute dot product because q and -q are the same rotation; the small tolerance
// absorbs rounding in the stored quaternion.
bool SameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f; }
}  // namespace

// OnDisable may already have unregistered this animator; Unregister ignores one that is not in its
// list, so doing both is harmless.
Animator::~Animator() {
    // Only a live object's animator can be registered; objects that never went live may outlive
    // their engine (a scene built and then dropped).
    if (SceneObject* o = sceneObject(); o && o->isLive())
        if (auto* sys = engine().FindSystem<AnimationSystem>()) sys->Unregister(*this);
}

void Animator::Reflect(Fields& f) {
    f("states", states)("defaultState", defaultState)("speed", speed).AtLeast(0)("updateMode", updateMode);
}

void Animator::OnCreate() {
    engine().GetSystem<AnimationSystem>();
    // An unknown default is only reported. EnterDefaults then treats it like an empty one and
    // picks the first state of each layer.
    if (!defaultState.empty() && FindState(defaultState) < 0)
        Log::Error(Where() + ": default state \"" + defaultState + "\" does not exist");
    EnsureBindings();
}

void Animator::OnEnable() {
    // Has to come before EnterDefaults, which walks layers_: code may have changed the states
    // since OnCreate. No pose is applied here; the first one appears when the animation stage next
    // advances this animator.
    EnsureBindings();
    EnterDefaults();
    engine().GetSystem<AnimationSystem>().Register(*this);
}

void Animator::OnDisable() {
    if (auto* sys = engine().FindSystem<AnimationSystem>()) sys->Unregister(*this);
}

std::string Animator::Where() const {
    return ReportWhere(*this);
}

// The highest layer number in use plus one, and at least 1. States on layers 0 and 2 give 3, with
// layer 1 present but playing nothing.
int Animator::layerCount() const {
    int n = 1;
    for (const auto& s : states) n = std::max(n, s.layer + 1);
    return n;
}

// With duplicate names the first state in the list wins. Returns -1 when no name matches.
int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// `state` must be a valid index, so callers check FindState's result first. A state plays only on
// its own layer: `layer` can confirm that layer but not move the state to another, and a mismatch
// is logged and returns -1.
int Animator::ResolveLayer(int state, int layer, const char* operation, std::string_view name) const {
    const int own = states[static_cast<size_t>(state)].layer;
    if (layer == -1 || layer == own) return own;
    Log::Error(Cat(Where(), ": ", operation, ": state \"", name, "\" is on layer ", own, ", not ", layer));
    return -1;
}

void Animator::EnsureBindings() {
    // Runs every frame, so one walk over the states finds both the layer count and whether code
    // changed the number of states or of a state's tracks (which rebinds).
    const size_t n = states.size();
    bool stale = trackSlots_.size() != n;
    int layerTotal = 1;
    for (size_t i = 0; i < n; ++i) {
        const AnimatorState& st = states[i];
        layerTotal = std::max(layerTotal, st.layer + 1);
        // The short-circuit matters: trackSlots_[i] is read only while the outer sizes are known
        // to agree, otherwise the index could be out of range.
        stale = stale || trackSlots_[i].size() != st.EffectiveTracks().size();
    }
    // Comes before Rebind, which checks the instances of the resized layers. Existing layers keep
    // what they play, and added ones start with state -1, which plays nothing.
    if (layers_.size() != static_cast<size_t>(layerTotal)) layers_.resize(static_cast<size_t>(layerTotal));
    if (stale) Rebind();
}

// Rebuilds the slots from scratch, which also forgets each slot's resolved object, its last Euler
// angles and whether it has warned. Tracks with equal paths share a slot across states: a state
// with paths "" and "Arm" followed by one with "Arm" gives two slots and trackSlots_ {{0, 1},
// {1}}.
void Animator::Rebind() {
    slots_.clear();
    trackSlots_.assign(states.size(), {});
    for (size_t s = 0; s < states.size(); ++s) {
        for (const AnimationTrack& t : states[s].EffectiveTracks()) {
            size_t slot = 0;
            while (slot < slots_.size() && slots_[slot].path != t.path) ++slot;
            if (slot == slots_.size()) {
                slots_.emplace_back();
                slots_.back().path = t.path;
            }
            trackSlots_[s].push_back(static_cast<int>(slot));
        }
    }
    // When states were removed, an instance may hold an index past the end. Such a current state
    // stops its layer, and such a fade target only ends the fade, leaving the source playing.
    for (Layer& l : layers_) {
        if (l.current.state >= static_cast<int>(states.size())) l.current.state = -1;
        if (l.next.state >= static_cast<int>(states.size())) l.fading = false;
    }
}

// Makes `state` the layer's only instance and drops any fade. It leaves justSet alone, because
// callers differ: Play sets it to hold the first frame, while FollowNext must not delay the state
// it enters. A `state` of -1 empties the layer.
void Animator::Enter(Layer& l, int state, double time) {
    l.current = {state, time};
    l.fading = false;
    l.next = {};
    l.fadeElapsed = l.fadeDuration = 0;
}

void Animator::EnterDefaults() {
    const int wanted = FindState(defaultState);
    for (size_t li = 0; li < layers_.size(); ++li) {
        Layer& l = layers_[li];
        int pick = -1;
        if (wanted >= 0 && states[static_cast<size_t>(wanted)].layer == static_cast<int>(li)) pick = wanted;
        // Reached with pick still -1 when the default is missing or belongs to another layer; the
        // scan stops at the first state of this layer. A layer without states keeps -1 and is
        // skipped by the stage.
        for (size_t s = 0; pick < 0 && s < states.size(); ++s)
            if (states[s].layer == static_cast<int>(li)) pick = static_cast<int>(s);
        Enter(l, pick, 0);
        l.justSet = pick >= 0;
    }
}

bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const int s = FindState(stateName);
    if (s < 0) {
        Log::Error(Cat(Where(), ": Play: no state \"", stateName, "\""));
        return false;
    }
    // Only positive infinity is refused here, since negative infinity is kKeepTime and has a
    // meaning of its own.
    if (std::isnan(normalizedTime) || normalizedTime == std::numeric_limits<float>::infinity()) {
        Log::Error(Cat(Where(), ": Play \"", stateName, "\": normalised time must be a finite number"));
        return false;
    }
    const int li = ResolveLayer(s, layer, "Play", stateName);
    if (li < 0) return false;
    EnsureBindings();
    Layer& l = layers_[static_cast<size_t>(li)];
    double time = 0;
    if (normalizedTime == kKeepTime) {
        // Playing what already plays changes nothing, so calling Play every frame is harmless.
        if (l.current.state == s && !l.fading) return true;
        // Playing the target of a running fade completes the fade at once but keeps the target's
        // time, so its motion does not restart.
        if (l.fading && l.next.state == s) time = l.next.time;
    } else {
        // The time is stored unwrapped, in seconds: 1.5 on a 4 s state gives 6 s, which LocalTime
        // later wraps to 2 s or clamps to 4 s.
        time = static_cast<double>(normalizedTime) * states[static_cast<size_t>(s)].EffectiveLength();
    }
    Enter(l, s, time);
    l.justSet = true;
    return true;
}

bool Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    const int s = FindState(stateName);
    if (s < 0) {
        Log::Error(Cat(Where(), ": CrossFade: no state \"", stateName, "\""));
        return false;
    }
    const int li = ResolveLayer(s, layer, "CrossFade", stateName);
    if (li < 0) return false;
    EnsureBindings();
    const Layer& l = layers_[static_cast<size_t>(li)];
    const float targetLength = states[static_cast<size_t>(s)].EffectiveLength();
    // The sentinel has to become 0 here; multiplied by a length it would stay infinite and be
    // refused as an offset.
    const float offset = normalizedTimeOffset == kKeepTime ? 0.0f : normalizedTimeOffset * targetLength;
    float seconds = 0;
    if (l.current.state >= 0) {
        // The source is whichever state shows more at this moment.
        int source = l.current.state;
        // Uses the same halfway test as CrossFadeInFixedTime, so the length measured belongs to
        // the state that will really be the source.
        if (l.fading && l.fadeDuration > 0 && l.fadeElapsed * 2 >= l.fadeDuration) source = l.next.state;
        seconds = normalizedTransitionDuration * states[static_cast<size_t>(source)].EffectiveLength();
    }
    return CrossFadeInFixedTime(stateName, seconds, li, offset);
}

bool Animator::CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer,
                                    float offsetSeconds) {
    const int s = FindState(stateName);
    if (s < 0) {
        Log::Error(Cat(Where(), ": CrossFade: no state \"", stateName, "\""));
        return false;
    }
    if (!std::isfinite(transitionSeconds) || !std::isfinite(offsetSeconds)) {
        Log::Error(Cat(Where(), ": CrossFade \"", stateName, "\": duration and offset must be finite numbers"));
        return false;
    }
    const int li = ResolveLayer(s, layer, "CrossFade", stateName);
    if (li < 0) return false;
    EnsureBindings();
    Layer& l = layers_[static_cast<size_t>(li)];
    // These two early returns let code request the same fade every frame: a running fade is not
    // restarted, and a state already reached keeps its time.
    if (!l.fading && l.current.state == s) return true;
    if (l.fading && l.next.state == s) return true;
    // With nothing to fade from, or no time to fade in, the layer switches at once.
    if (l.current.state < 0 || transitionSeconds <= 0) {
        Enter(l, s, offsetSeconds);
        l.justSet = true;
        return true;
    }
    // A layer holds only two instances, so a fade that interrupts another must keep one of them as
    // its source. At 0.6 s of a 1 s fade the old target takes over; at 0.4 s the old source stays.
    if (l.fading && l.fadeElapsed * 2 >= l.fadeDuration) l.current = l.next;
    l.next = {s, offsetSeconds};
    l.fading = true;
    l.fadeDuration = transitionSeconds;
    l.fadeElapsed = 0;
    l.justSet = true;
    return true;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    info.layer = layer;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const Instance& inst = layers_[static_cast<size_t>(layer)].current;
    // This method does not rebind, so the index may be stale if code shortened `states` since the
    // last EnsureBindings. The result then reports an empty name, as for a layer that plays
    // nothing.
    if (inst.state < 0 || inst.state >= static_cast<int>(states.size())) return info;
    const AnimatorState& st = states[static_cast<size_t>(inst.state)];
    info.name = st.name;
    info.length = st.EffectiveLength();
    info.loop = st.EffectiveLoop();
    info.normalizedTime = static_cast<float>(inst.time / info.length);
    return info;
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    AnimatorStateInfo info;
    info.layer = layer;
    if (!IsInTransition(layer)) return info;
    const Instance& inst = layers_[static_cast<size_t>(layer)].next;
    const AnimatorState& st = states[static_cast<size_t>(inst.state)];
    info.name = st.name;
    info.length = st.EffectiveLength();
    info.loop = st.EffectiveLoop();
    info.normalizedTime = static_cast<float>(inst.time / info.length);
    return info;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[static_cast<size_t>(layer)].fading;
}

// ---- the stage ------------------------------------------------------------------------------

void Animator::FollowNext(Layer& l) {
    // A short chain can be crossed in one long frame; the bound only guards against states that
    // keep handing over to each other within one frame.
    for (int hops = 0; hops < 8 && !l.fading && l.current.state >= 0; ++hops) {
        const AnimatorState& st = states[static_cast<size_t>(l.current.state)];
        if (st.EffectiveLoop() || st.next.empty()) return;
        const double len = st.EffectiveLength();
        // The time past the end is carried over so that chained states keep pace: a 2 s state at
        // 2.3 s enters its successor at 0.3 s.
        if (l.current.time < len) return;
        const int next = FindState(st.next);
        if (next < 0) return;
        // Recorded before Enter replaces the current instance. ComposeLayers shows this end pose
        // beneath the new state, so channels the successor does not animate finish exactly at
        // their last values.
        l.ended = {l.current.state, len};
        Enter(l, next, l.current.time - len);
    }
}

void Animator::Advance(float dt) {
    EnsureBindings();
    for (Layer& l : layers_) {
        if (l.current.state < 0) continue;
        // Skips the whole layer for one frame, including fade progress and hand-over, so the
        // requested time is what gets shown. The pose is still composed and applied below.
        if (l.justSet) {
            l.justSet = false;
            continue;
        }
        // The animator's speed scales state times and fade progress alike, while a state's own
        // speed affects only its own time. At speed 2, a 0.5 s fade lasts 0.25 s of dt. A negative
        // animator speed counts as 0.
        const double k = static_cast<double>(dt) * std::max(0.0f, speed);
        l.current.time += k * states[static_cast<size_t>(l.current.state)].speed;
        if (l.fading) {
            l.next.time += k * states[static_cast<size_t>(l.next.state)].speed;
            l.fadeElapsed += static_cast<float>(k);
            if (l.fadeElapsed >= l.fadeDuration) {
                // The target becomes the current state with the time it gained during the fade.
                // FollowNext runs afterwards, so a short target that has already ended can hand
                // over in this same frame.
                l.current = l.next;
                l.fading = false;
                l.next = {};
            }
        }
        FollowNext(l);
    }
    ComposeLayers();
    ApplyPose();
}

// Leaves justSet untouched, so a preview between Play and the stage does not use up the frame held
// for the requested time.
void Animator::Evaluate() {
    EnsureBindings();
    ComposeLayers();
    ApplyPose();
}

namespace {
// The channels of `slot` that a keyed track before `track` writes.
uint16_t KeyedBefore(const std::vector<AnimationTrack>& tracks, const std::vector<int>& slotsOf, size_t track) {
    uint16_t m = 0;
    for (size_t j = 0; j < track; ++j) {
        if (slotsOf[j] != slotsOf[track] || tracks[j].keys.empty()) continue;
        const PropertyChannels ch = ChannelsOf(tracks[j].property);
        // Builds `count` one-bits and shifts them to the first channel: localEuler, with first 3
        // and count 3, gives 7 << 3 = 56, which is bits 3 to 5.
        m |= static_cast<uint16_t>(((1u << ch.count) - 1u) << ch.first);
    }
    return m;
}
}  // namespace

// Writes the state's tracks at the instance's time into `out`, over what is there, and marks
// their channels.
void Animator::EvaluateInstance(const Instance& inst, Pose& out) {
    const AnimatorState& st = states[static_cast<size_t>(inst.state)];
    const auto& tracks = st.EffectiveTracks();
    const float t = LocalTime(inst.time, st.EffectiveLength(), st.EffectiveLoop());
    const auto& slotsOf = trackSlots_[static_cast<size_t>(inst.state)];
    for (size_t i = 0; i < tracks.size(); ++i) {
        const size_t slot = static_cast<size_t>(slotsOf[i]);
        const PropertyChannels ch = ChannelsOf(tracks[i].property);
        SlotPose& pose = out.slots[slot];
        float* values = &pose.values[ch.first];
        if (tracks[i].keys.empty()) {
            // A track without keys still marks its channels; they read 0 unless an earlier
            // track of this state wrote them.
            const uint16_t keyed = KeyedBefore(tracks, slotsOf, i);
            for (int c = 0; c < ch.count; ++c)
                if (!(keyed & (1u << (ch.first + c)))) values[c] = 0;
        } else {
            tracks[i].Evaluate(t, values);
        }
        pose.mask |= static_cast<uint16_t>(((1u << ch.count) - 1u) << ch.first);
    }
}

SceneObject* Animator::SlotTarget(Slot& s) {
    // The added 1 keeps the value apart from resolvedAt's initial 0, so a new slot is always
    // looked up. The cached object is used only while the hierarchy version is unchanged and the
    // reference still yields an object.
    const uint64_t version = detail::EngineAccess::HierarchyVersion({}, engine()) + 1;  // never 0
    if (s.resolvedAt == version)
        if (SceneObject* g = s.target.Get()) return g;
    return ResolveSlot(s, version);
}

// Looks the slot's object up again (the hierarchy changed, or the object is gone).
SceneObject* Animator::ResolveSlot(Slot& s, uint64_t version) {
    s.resolvedAt = version;
    if (s.path.empty()) {
        s.target = sceneObject();
    } else {
        Transform* t = transform()->Find(s.path);
        s.target = t ? t->sceneObject() : nullptr;
    }
    // The flag limits the warning to one per slot, although a missing child is searched for again
    // on each call.
    if (!s.target && !s.warned) {
        s.warned = true;
        Log::Warning(Where() + ": no child \"" + s.path + "\" to animate");
    }
    return s.target.Get();
}

const float* Animator::SlotBase(size_t slot) {
    Slot& s = slots_[slot];
    // Read once per compose: nothing writes the objects until the pose is applied.
    if (s.baseReadAt == composeCount_) return s.base;
    s.baseReadAt = composeCount_;
    // If the object cannot be found, the base stays all zero, so the caller still gets a readable
    // array.
    std::fill(std::begin(s.base), std::end(s.base), 0.0f);
    SceneObject* g = SlotTarget(s);
    if (!g) return s.base;
    const Transform* t = g->transform();
    const Vec3 p = t->localPosition(), sc = t->localScale();
    const Quat q = t->localRotation();
    // A rotation has several Euler triples. While the object still has the rotation this animator
    // wrote, the triple it wrote is reused, so a blend does not start from an equivalent with
    // different numbers.
    const Vec3 e = s.hasEuler && SameRotation(q, s.lastRotation) ? s.lastEuler : math::EulerOf(q);
    const Color c = g->GetBehaviour<AnimatedColor>() ? g->GetBehaviour<AnimatedColor>()->color : Color::White();
    // The order must match the channel numbers of ChannelsOf. An object without an AnimatedColor
    // counts as white.
    const float v[kAnimChannelCount] = {p.x, p.y, p.z, e.x, e.y, e.z, sc.x, sc.y, sc.z,
                                        c.r, c.g, c.b, c.a, g->active() ? 1.0f : 0.0f};
    std::copy(std::begin(v), std::end(v), s.base);
    return s.base;
}

void Animator::ComposeLayers() {
    const size_t n = slots_.size();
    final_.Clear(n);
    // Incremented before any slot is read, so the first compose is 1 and differs from a new slot's
    // baseReadAt of 0.
    ++composeCount_;
    for (Layer& l : layers_) {
        if (l.current.state < 0) continue;
        // Outside a cross-fade a layer's states write straight into the pose, each over the
        // channels it animates: what the next state does not animate keeps the ended state's
        // last pose, and a later layer overrides an earlier one.
        if (l.ended.state >= 0) {
            // Evaluated before the current state so that state can write over it, then cleared so
            // that the end pose is composed only once.
            EvaluateInstance(l.ended, final_);
            l.ended = {};
        }
        if (!l.fading) {
            EvaluateInstance(l.current, final_);
            continue;
        }
        // The two sides are kept apart so that their masks tell which of them animates a channel;
        // only the blended result enters final_.
        a_.Clear(n);
        EvaluateInstance(l.current, a_);
        b_.Clear(n);
        EvaluateInstance(l.next, b_);
        const float w = l.fadeDuration > 0 ? std::clamp(l.fadeElapsed / l.fadeDuration, 0.0f, 1.0f) : 1.0f;
        for (size_t s = 0; s < n; ++s) {
            const SlotPose& pa = a_.slots[s];
            const SlotPose& pb = b_.slots[s];
            const uint16_t m = pa.mask | pb.mask;
            if (!m) continue;
            // A channel only one side animates blends with the object's value before this frame.
            const float* base = (pa.mask != pb.mask) ? SlotBase(s) : nullptr;
            SlotPose& out = final_.slots[s];
            for (int ch = 0; ch < kAnimChannelCount; ++ch) {
                const uint16_t bit = static_cast<uint16_t>(1u << ch);
                if (!(m & bit)) continue;
                const float va = (pa.mask & bit) ? pa.values[ch] : base[ch];
                const float vb = (pb.mask & bit) ? pb.values[ch] : base[ch];
                float v;
                // An on/off value cannot be blended, so it switches at half the fade; at exactly
                // 0.5 the target's value counts. Euler channels follow DeltaAngle instead of the
                // plain difference in degrees. The rest are linear: from 2 to 6 at w 0.25 gives 3.
                if (ch == kActive) v = w < 0.5f ? va : vb;
                else if (IsEuler(ch)) v = va + math::DeltaAngle(va, vb) * w;
                else v = va + (vb - va) * w;
                out.values[ch] = v;
            }
            out.mask |= m;
        }
    }
}

void Animator::ApplyPose() {
    for (size_t s = 0; s < slots_.size(); ++s) {
        const uint16_t m = final_.slots[s].mask;
        if (!m) continue;
        Slot& slot = slots_[s];
        SceneObject* g = SlotTarget(slot);
        if (!g) continue;
        const float* v = final_.slots[s].values;
        Transform* t = g->transform();
        // Bits 0 to 2 are the position axes. Starting from the object's present value leaves
        // unanimated axes as they are, and the comparison avoids a write when nothing moved.
        if (m & 0x7u) {
            Vec3 p = t->localPosition();
            for (int i = 0; i < 3; ++i)
                if (m & (1u << i)) p[i] = v[i];
            if (p != t->localPosition()) t->SetLocalPosition(p);
        }
        if (m & (0x7u << kEulerFirst)) {
            Vec3 e;
            if ((m & (0x7u << kEulerFirst)) != (0x7u << kEulerFirst)) {
                // Keep the unanimated axes as this animator last wrote them, not as re-derived
                // from the rotation (which may pick an equivalent but different triple).
                const Quat q = t->localRotation();
                e = slot.hasEuler && SameRotation(q, slot.lastRotation) ? slot.lastEuler : math::EulerOf(q);
            }
            // When all three axes are animated, `e` was not filled above; this loop then sets
            // every component before it is used.
            for (int i = 0; i < 3; ++i)
                if (m & (1u << (kEulerFirst + i))) e[i] = v[kEulerFirst + i];
            const Quat q = math::Euler(e);
            // The rotation is also compared with the transform's, so a change made by other code
            // since the last frame is overwritten even when the animated angles stayed the same.
            if (!slot.hasEuler || e != slot.lastEuler || !SameRotation(q, t->localRotation())) t->SetLocalRotation(q);
            slot.hasEuler = true;
            slot.lastEuler = e;
            // Read back from the transform rather than copied from `q`, so later SameRotation
            // tests compare with what the object really holds.
            slot.lastRotation = t->localRotation();
        }
        if (m & (0x7u << 6)) {
            Vec3 sc = t->localScale();
            for (int i = 0; i < 3; ++i)
                if (m & (1u << (6 + i))) sc[i] = v[6 + i];
            if (sc != t->localScale()) t->SetLocalScale(sc);
        }
        if (m & (0xFu << kColorFirst)) {
            AnimatedColor* ac = g->GetBehaviour<AnimatedColor>();
            if (!ac) ac = g->AddBehaviour<AnimatedColor>();
            Vec4 c = ac->color.ToVec4();
            for (int i = 0; i < 4; ++i)
                if (m & (1u << (kColorFirst + i))) c[i] = std::clamp(v[kColorFirst + i], 0.0f, 1.0f);
            // Shifting by 9 turns channels 9 to 12 into AnimatedColor's bits: a track on "color.a"
            // sets bit 12, which becomes 8, kAlpha.
            ac->SetColor(Color::FromVec4(c), (m >> kColorFirst) & AnimatedColor::kAll);
        }
        // Comes last, so an object being switched on already has this frame's transform and
        // colour.
        if (m & (1u << kActive)) {
            const bool on = v[kActive] > 0.5f;
            if (g->active() != on) g->SetActive(on);
        }
    }
}

}  // namespace rs
