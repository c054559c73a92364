/*
 * Loads, saves and copies animator states and lists of them through the field list each state
 * declares. Loading a list takes two passes: the first loads and checks each state alone and
 * compares its name with those before it, the second checks the links between states. A broken
 * rule throws FieldError, and in the first pass the list loader puts the element's index in front
 * of the message.
 */
#include "AnimatorState.h"

#include <algorithm>
#include <cmath>

namespace rs {

void FieldTraits<AnimatorState>::Load(AnimatorState& f, const Json& v, LoadContext& ctx) {
    Fields fields = FieldsOf(f);
    LoadRecordFields(fields, v, ctx);
    if (f.name.empty()) throw FieldError("a state needs a \"name\"");
    const std::string where = "state \"" + f.name + "\": ";
    // The layer and the length keep the limits declared in Reflect (checked by LoadRecordFields).
    if (!std::isfinite(f.speed)) throw FieldError(where + "speed must be a finite number");
    if (f.clip && !f.tracks.empty()) throw FieldError(where + "give either a \"clip\" or inline \"tracks\", not both");
    // EffectiveLoop() asks the clip first, so a state whose own loop is false is still refused
    // when its clip loops.
    if (!f.next.empty() && f.EffectiveLoop()) throw FieldError(where + "a looping state never ends, so it cannot have a \"next\"");
}

Json FieldTraits<AnimatorState>::Save(const AnimatorState& f) {
    Fields fields = FieldsOf(const_cast<AnimatorState&>(f));
    return SaveRecordFields(fields);
}

void FieldTraits<AnimatorState>::Copy(AnimatorState& d, const AnimatorState& s, const CloneContext& ctx) {
    Fields df = FieldsOf(d);
    Fields sf = FieldsOf(const_cast<AnimatorState&>(s));
    CopyRecordFields(df, sf, ctx);
}

}  // namespace rs

namespace rs {

void FieldTraits<std::vector<AnimatorState>>::Load(std::vector<AnimatorState>& f, const Json& v, LoadContext& ctx) {
    if (!v.is_array()) ThrowExpected("an array of states", v);
    // Filled aside and moved into f at the very end, so a throw leaves the caller's list as it
    // was.
    std::vector<AnimatorState> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        try {
            FieldTraits<AnimatorState>::Load(out[i], v[i], ctx);
            // Inside the try, so a clash gets its index too: with "Idle" at 0 and 2 the message
            // starts with "[2]: " and ends with "(also at [0])".
            for (size_t j = 0; j < i; ++j)
                if (out[j].name == out[i].name)
                    throw FieldError("the state name \"" + out[i].name + "\" is used twice (also at [" +
                                     std::to_string(j) + "])");
        } catch (const FieldError& e) {
            throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
    }
    // Runs once every state is loaded, because next may name a state further down the list.
    for (const AnimatorState& s : out) {
        if (s.next.empty()) continue;
        const AnimatorState* next = nullptr;
        for (const AnimatorState& t : out)
            if (t.name == s.next) next = &t;
        if (!next) throw FieldError("state \"" + s.name + "\": next state \"" + s.next + "\" does not exist");
        if (next->layer != s.layer)
            throw FieldError("state \"" + s.name + "\": next state \"" + s.next + "\" is on another layer");
    }
    f = std::move(out);
}

Json FieldTraits<std::vector<AnimatorState>>::Save(const std::vector<AnimatorState>& f) {
    Json a = Json::array();
    for (const auto& s : f) a.push_back(FieldTraits<AnimatorState>::Save(s));
    return a;
}

void FieldTraits<std::vector<AnimatorState>>::Copy(std::vector<AnimatorState>& d, const std::vector<AnimatorState>& s,
                                                   const CloneContext& ctx) {
    // Emptied before resizing so that each copy starts from a default state; d and s must
    // therefore be different lists.
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<AnimatorState>::Copy(d[i], s[i], ctx);
}

}  // namespace rs
