// Animator states in scene files: mistakes are load errors that say what is wrong and where.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Event.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// One row is one faulty animator. The label also becomes part of the test's name, so labels must
// stay distinct after their punctuation is replaced.
struct BadStates {
    const char* label;
    // This is pasted into the scene text as it stands, so it must be well-formed JSON; otherwise
    // the parser would fail before the animator's own checks are reached.
    const char* states;    // the animator's "states" value
    // It is searched for as a substring, so a row can pin down just the telling part of the
    // message.
    const char* expected;  // part of the message
};

// Indexes in the messages count from 0: in the duplicate names row the second "A" is the third
// state and is reported as [2].
const BadStates kBad[] = {
    {"unknown property", R"([{"name": "A", "tracks": [{"property": "position", "keys": [[0, 1, 2, 3]]}]}])",
     "[0]: tracks: [0]: property: unknown value \"position\""},
    {"too few values", R"([{"name": "A", "tracks": [{"property": "localScale", "keys": [[0, 1], [1, 2]]}]}])",
     "keys[0]: expected [time, x, y, z] for property \"localScale\", got 2 numbers"},
    {"keys out of order", R"([{"name": "A", "tracks": [{"property": "localPosition.y", "keys": [[1, 0], [0.5, 2]]}]}])",
     "keys[1]: keys must be in ascending time"},
    {"no keys", R"([{"name": "A", "tracks": [{"property": "active", "keys": []}]}])", "a track needs \"keys\""},
    {"unknown track field", R"([{"name": "A", "tracks": [{"property": "active", "key": [[0, 1]]}]}])",
     "unknown field \"key\""},
    {"duplicate names", R"([{"name": "A"}, {"name": "B"}, {"name": "A"}])",
     "[2]: the state name \"A\" is used twice"},
    {"missing next", R"([{"name": "A", "next": "Gone"}])", "next state \"Gone\" does not exist"},
    {"layer out of range", R"([{"name": "A", "layer": 9}])", "[0]: layer: must be within 0 and 7, got 9"},
    {"clip and tracks", R"([{"name": "A", "clip": "c", "tracks": [{"property": "active", "keys": [[0, 1]]}]}])",
     "either a \"clip\" or inline \"tracks\""},
    {"unnamed", R"([{"length": 1}])", "a state needs a \"name\""},
};

class AnimatorLoadErrors : public ::testing::TestWithParam<BadStates> {};

TEST_P(AnimatorLoadErrors, NameTheObjectTheFieldAndTheMistake) {
    const BadStates& c = GetParam();
    // The scene really defines clip "c", so the row with both a clip and tracks fails for the
    // combination and not for an unknown clip.
    std::string scene = std::string(R"({ "assets": [{"id": "c", "type": "AnimationClip", "fields": {"length": 1}}],
      "objects": [ {"id": 3, "name": "Gauge", "components": [ {"type": "Animator", "fields": {"states": )") +
                        c.states + "}} ] } ] }";
    Engine engine;
    try {
        SceneLoader::LoadText(engine, scene, "gauge.json");
        // Reached only when loading did not throw, which means that the mistake went unnoticed.
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        const std::string m = e.what();
        // The message has to lead from the outside in: the source name passed to LoadText, the
        // object's name, the field, and then the mistake itself.
        EXPECT_NE(m.find("gauge.json"), std::string::npos) << m;
        EXPECT_NE(m.find("\"Gauge\""), std::string::npos) << m;
        EXPECT_NE(m.find("field \"states\""), std::string::npos) << m;
        EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(All, AnimatorLoadErrors, ::testing::ValuesIn(kBad),
                         [](const auto& test) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "keys out of order" becomes "keys_out_of_order". The cast
                             // to unsigned char matters because isalnum is undefined for negative
                             // values.
                             std::string n = test.param.label;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(AnimatorLoad, StatesSurviveADumpAndReload) {
    const char* scene = R"({ "objects": [ {"id": 3, "name": "Gauge", "components": [ {"type": "Animator", "fields": {
        "defaultState": "B", "states": [
          {"name": "A", "length": 2, "tracks": [{"path": "Needle", "property": "color", "keys": [[0, 1, 0, 0, 1], [2, "#00ff00"]]}]},
          {"name": "B", "loop": true, "speed": 2, "tracks": [{"property": "localEuler.z", "interpolation": "Smooth", "keys": [[0, 0], [1, 90]]}]}
        ]}} ] } ] })";
    Engine engine;
    SceneLoader::LoadText(engine, scene);
    auto* anim = engine.FindById(3)->GetBehaviour<Animator>();
    // "B" is listed second, so the animator cannot have got here by simply entering its first
    // state. No frame has run yet.
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("B")) << "the default state";
    Json saved = FieldTraits<std::vector<AnimatorState>>::Save(anim->states);
    std::vector<AnimatorState> again;
    ConstantLoadContext ctx;
    FieldTraits<std::vector<AnimatorState>>::Load(again, saved, ctx);
    // Comparing two saved forms covers the fields that Save writes. The checks below look at
    // loaded values directly, because a value lost on both saves would go unnoticed here.
    EXPECT_EQ(FieldTraits<std::vector<AnimatorState>>::Save(again), saved);
    ASSERT_EQ(again.size(), 2u);
    // The second key was written as "#00ff00", so its green channel, at index 1, must come back as
    // 1.
    EXPECT_EQ(again[0].tracks[0].keys[1].value[1], 1.0f);
    EXPECT_EQ(again[1].tracks[0].interpolation, KeyInterpolation::Smooth);
}

}  // namespace
}  // namespace rs::testing
