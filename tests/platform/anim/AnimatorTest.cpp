// Animation states: playing at a normalised time (applied in the frame it is set), advancing,
// looping, cross-fades, layers, colour tracks and refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/AnimatedColor.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {

// Sets a state's normalised time from a timed routine every frame (as the repair bay drives its
// lift) and notes, after the animation stage, where the animated child stands.
class LiftDriver : public Behaviour {
public:
    // The test sets this between frames, and the routine hands it to the animator in the next one.
    float t = 0;
    // It gains one entry per frame, so back() is the pose of the latest frame.
    std::vector<float> seenY;
    void Reflect(Fields& f) override { f("t", t); }
    void OnFirstFrame() override { StartRoutine(Drive()); }
    void OnAfterFrame() override {
        seenY.push_back(transform()->Find("Platform")->localPosition().y);
    }

private:
    // Because the wait comes first, the frame that starts the routine does not call Play yet.
    // Tests therefore run one frame after adding the driver before they rely on it.
    Routine Drive() {
        for (;;) {
            co_await WaitFrame{};
            // The layer -1 leaves the choice of layer to the state's own setting, whereas naming a
            // layer the state is not on is refused.
            GetBehaviour<Animator>()->Play("Lift_Up", -1, t);
        }
    }
};
RS_REGISTER_TYPE(LiftDriver)

namespace {

// A quarter second is exact in binary, so sums of frames carry no rounding error. One frame moves
// a 1 s state by 0.25 of its length, and the 2 s Lift_Up by 0.125.
constexpr float kDt = 0.25f;

// A lift whose platform rises 2.4 over 2 s, an idle pose, a looping spin and two poses to fade.
constexpr const char* kLift = R"({
  "objects": [ { "id": 1, "name": "Lift",
    "components": [ {"type": "Animator", "fields": {"states": [
        {"name": "Lift_Idle", "tracks": [{"path": "Platform", "property": "localPosition.y", "keys": [[0, 0]]}]},
        {"name": "Lift_Up", "length": 2,
         "tracks": [{"path": "Platform", "property": "localPosition.y", "keys": [[0, 0], [2, 2.4]]}]},
        {"name": "Spin", "loop": true,
         "tracks": [{"path": "Platform", "property": "localPosition.x", "keys": [[0, 0], [1, 1]]}]},
        {"name": "Left", "length": 1,
         "tracks": [{"path": "Platform", "property": "localPosition.z", "keys": [[0, 0], [1, 0]]}]},
        {"name": "Right", "length": 4,
         "tracks": [{"path": "Platform", "property": "localPosition.z", "keys": [[0, 10], [4, 10]]},
                    {"path": "Platform", "property": "localScale", "keys": [[0, 3, 3, 3]]}]},
        {"name": "Pop", "length": 1, "next": "Lift_Idle",
         "tracks": [{"path": "Platform", "property": "localScale.y", "keys": [[0, 1], [1, 2]]}]}
      ]}} ],
    "children": [ {"id": 2, "name": "Platform", "transform": {"position": [0, 0, 0]}} ] } ]
})";

// The engine owns what anim and platform point to, so a test that destroys one of these objects
// must stop using its pointer.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneLoader::LoadText(engine, kLift);
        anim = engine.FindById(1)->GetBehaviour<Animator>();
        platform = engine.FindById(2)->transform();
    }
    void Step(int frames = 1) { RunFrames(engine, frames, kDt); }
    Engine engine;
    Animator* anim = nullptr;
    Transform* platform = nullptr;
};

// No frame runs before these checks, so the first state is already entered once loading is done.
TEST_F(AnimatorTest, EntersTheFirstStateOnEnable) {
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Lift_Idle"));
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, 0);
}

TEST_F(AnimatorTest, StateSetByARoutineShowsItsNormalisedTimeInTheSameFrame) {
    SceneObject* lift = engine.FindById(1);
    auto* driver = lift->AddBehaviour<LiftDriver>();
    Step();  // the driver starts
    struct Case {
        float t, y;
    };
    // Outside 0..1 a non-looping state holds its first or last pose.
    for (Case c : {Case{0, 0}, Case{0.25f, 0.6f}, Case{0.5f, 1.2f}, Case{1, 2.4f}, Case{1.5f, 2.4f}, Case{-0.5f, 0}}) {
        // For t = 0.25 the state stands at 0.5 s of its 2 s, and the platform at 2.4 * 0.25 = 0.6.
        // For 1.5 and -0.5 only the pose is clamped: the state info still reports the time that
        // was set.
        driver->t = c.t;
        Step();
        ASSERT_FALSE(driver->seenY.empty());
        EXPECT_NEAR(driver->seenY.back(), c.y, 1e-5f) << "normalised time " << c.t;
        EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, c.t);
    }
}

TEST_F(AnimatorTest, PlayedStateShowsItsTimeInTheNextStageAndAdvancesAfterwards) {
    Step();
    ASSERT_TRUE(anim->Play("Lift_Up", -1, 0.5f));
    Step();  // shown at exactly 0.5, not advanced
    EXPECT_NEAR(platform->localPosition().y, 1.2f, 1e-5f);
    // The normalised time grows by 0.25 / 2 = 0.125 to 0.625, which puts the platform at 2.4 *
    // 0.625 = 1.5.
    Step();  // + 0.25 s of a 2 s state
    EXPECT_NEAR(platform->localPosition().y, 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, 0.625f);
}

TEST_F(AnimatorTest, PlayWithoutATimeKeepsACurrentStateGoingAndStartsAnotherAtZero) {
    anim->Play("Lift_Up", -1, 0);
    Step(3);  // shown at 0, then two advances
    EXPECT_NEAR(platform->localPosition().y, 0.6f, 1e-5f);
    // Here the state is at 0.5 s. Two more frames bring it to 1 s and the height to 1.2, which can
    // only happen if these calls leave the clock alone.
    anim->Play("Lift_Up");  // every frame, as game code tends to: must not hold the state still
    Step();
    anim->Play("Lift_Up");
    Step();
    EXPECT_NEAR(platform->localPosition().y, 1.2f, 1e-5f);
    anim->Play("Spin");
    Step();
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Spin"));
    // A newly played state shows its start for one frame before it advances, so x is still 0 and
    // not 0.25.
    EXPECT_FLOAT_EQ(platform->localPosition().x, 0);
}

TEST_F(AnimatorTest, LoopingStateWrapsAndNormalisedTimeKeepsCounting) {
    anim->Play("Spin", -1, 0);
    Step();
    Step(5);  // 1.25 s into a 1 s loop
    // The pose uses only the fraction, 1.25 - 1 = 0.25, while the reported time keeps the whole
    // loops. In the same way, starting at 2.5 below shows the pose at 0.5.
    EXPECT_NEAR(platform->localPosition().x, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, 1.25f);
    anim->Play("Spin", -1, 2.5f);
    Step();
    EXPECT_NEAR(platform->localPosition().x, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, NonLoopingStateHoldsItsEndOrHandsOverToItsNextState) {
    anim->Play("Lift_Up", -1, 0);
    // The first frame shows time 0 and the other 12 add 3 s. That is 1.5 lengths of the state, so
    // the reported time runs on past the end while the pose stays at its last key.
    Step(1 + 12);  // 3 s into a 2 s state
    EXPECT_NEAR(platform->localPosition().y, 2.4f, 1e-5f);
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Lift_Up"));
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, 1.5f);

    anim->Play("Pop", -1, 0);
    Step(1 + 5);  // 1.25 s into a 1 s state that hands over to Lift_Idle
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Lift_Idle"));
    // Pop ends after 1 s and the 0.25 s left over carries into Lift_Idle. That state gives no
    // length and counts as 1 s long, so its normalised time is 0.25.
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, 0.25f);
    // Lift_Idle has no scale track, so nothing writes the scale after Pop's last pose.
    EXPECT_FLOAT_EQ(platform->localScale().y, 2) << "the ended state leaves its last pose";
}

// Left holds z at 0 and Right holds it at 10, so z divided by 10 reads as the weight of the fade.
TEST_F(AnimatorTest, CrossFadeBlendsOverTheSourceStatesLength) {
    anim->Play("Left", -1, 0);
    Step();
    platform->SetLocalScale(Vec3(1));
    // One length of "Left" (1 s), not of "Right" (4 s).
    ASSERT_TRUE(anim->CrossFade("Right", 1.0f));
    EXPECT_TRUE(anim->IsInTransition());
    Step();  // the fade starts: weight 0
    EXPECT_NEAR(platform->localPosition().z, 0, 1e-5f);
    Step();
    // After 0.25 s of a 1 s fade the weight is 1/4, which gives 2.5. Measured by Right's 4 s it
    // would be 1/16 and z only 0.625.
    EXPECT_NEAR(platform->localPosition().z, 2.5f, 1e-4f);
    // Until the fade is over the source remains the current state, and the target is reported as
    // the next one.
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Left"));
    EXPECT_TRUE(anim->GetNextStateInfo().IsName("Right"));
    Step();
    EXPECT_NEAR(platform->localPosition().z, 5.0f, 1e-4f);
    // Scale is animated by the target only: it blends from the object's own value towards 3.
    EXPECT_GT(platform->localScale().x, 1.0f);
    EXPECT_LT(platform->localScale().x, 3.0f);
    // The first of these frames has weight 3/4 and the second completes the fade, after 1 s in
    // all.
    Step(2);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Right"));
    EXPECT_NEAR(platform->localPosition().z, 10, 1e-5f);
    EXPECT_NEAR(platform->localScale().x, 3, 1e-5f);
    // The target kept its own clock during the fade: 1 s into 4 s.
    EXPECT_NEAR(anim->GetCurrentStateInfo().normalizedTime, 0.25f, 1e-5f);
}

TEST_F(AnimatorTest, CrossFadeBlendsAChannelOnlyTheTargetAnimatesFromEachFramesValue) {
    anim->Play("Left", -1, 0);
    Step();
    platform->SetLocalScale(Vec3(1));
    ASSERT_TRUE(anim->CrossFade("Right", 1.0f));  // over 1 s: weights 0, 1/4, 1/2, 3/4, then done
    // Each frame starts from the scale the last one left: 1, 1 + 2/4, 1.5 + 1.5/2, 2.25 + 0.75 * 3/4.
    for (float want : {1.0f, 1.5f, 2.25f, 2.8125f, 3.0f}) {
        // Blending from a scale remembered at the start of the fade would give 1, 1.5, 2, 2.5 and
        // 3 instead. The values in between therefore depend on the length of the frames, but the
        // end value does not.
        Step();
        EXPECT_NEAR(platform->localScale().x, want, 1e-5f);
    }
}

TEST_F(AnimatorTest, ChannelsTheStateNoLongerAnimatesAreLeftAlone) {
    anim->Play("Spin", -1, 0.5f);
    Step();
    EXPECT_NEAR(platform->localPosition().x, 0.5f, 1e-5f);
    anim->Play("Lift_Up", -1, 0.5f);
    // The value is set after the switch, so any further write by Spin would replace the 7.
    platform->SetLocalPosition(Vec3(7, 0, 0));
    Step(2);
    EXPECT_EQ(platform->localPosition().x, 7) << "x belongs to Spin, which no longer plays";
    EXPECT_NEAR(platform->localPosition().y, 1.5f, 1e-5f);
}

TEST_F(AnimatorTest, StatesEditedWhilePlayingAreBoundAgain) {
    // The arm is added while the animator is already running, so it was not there when the scene
    // loaded.
    SceneObject* arm = engine.CreateSceneObject("Arm", engine.FindById(1)->transform());
    Step();
    // A track on a child no state animated yet, added to the playing state.
    AnimationTrack reach;
    reach.path = "Arm";
    reach.property = AnimatedProperty::LocalPositionX;
    reach.keys = {Keyframe{0, {3}}};
    // The playing state itself changes here without a new call to Play, and its single key gives
    // the constant value 3.
    anim->states[0].tracks.push_back(reach);
    Step();
    EXPECT_EQ(arm->transform()->localPosition().x, 3);
    // A new state, played at once.
    AnimatorState wave;
    wave.name = "Wave";
    wave.tracks = {reach};
    wave.tracks[0].keys = {Keyframe{0, {-2}}};
    // push_back may move the states in memory, so a pointer or reference into anim->states taken
    // earlier must not be used after it.
    anim->states.push_back(wave);
    ASSERT_TRUE(anim->Play("Wave"));
    Step();
    EXPECT_EQ(arm->transform()->localPosition().x, -2);
    // Wave does not animate the platform, so its height stays where Lift_Idle last put it.
    EXPECT_NEAR(platform->localPosition().y, 0, 1e-6f) << "the platform keeps Lift_Idle's pose";
}

TEST_F(AnimatorTest, AChildReplacedUnderTheSamePathIsAnimatedNext) {
    anim->Play("Lift_Up", -1, 0.5f);
    Step();
    EXPECT_NEAR(platform->localPosition().y, 1.2f, 1e-5f);
    SceneObject* lift = engine.FindById(1);
    // The object is gone at once and platform dangles from here on, so the rest of the test uses
    // second and third.
    engine.DestroyNow(platform->sceneObject());
    Transform* second = engine.CreateSceneObject("Platform", lift->transform())->transform();
    LogCapture log;
    Step();
    // The clock went on from 0.5 to 0.625 in this frame, giving 2.4 * 0.625 = 1.5. Finding the new
    // child does not restart the state.
    EXPECT_NEAR(second->localPosition().y, 1.5f, 1e-5f);
    // Moved away, the animator lets it go and finds the one now at the path.
    Transform* third = engine.CreateSceneObject("Platform")->transform();
    // The old child leaves before the new one enters, so just one "Platform" is under the lift
    // when the next frame runs.
    second->SetParent(nullptr);
    third->SetParent(lift->transform());
    Step();
    EXPECT_NEAR(second->localPosition().y, 1.5f, 1e-5f);
    // The third child continues at 0.75 of the state, 2.4 * 0.75 = 1.8, while the second one,
    // outside the lift, keeps its 1.5.
    EXPECT_NEAR(third->localPosition().y, 1.8f, 1e-5f);
    // GoogleTest evaluates the streamed part only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(AnimatorTest, CrossFadeToTheCurrentStateChangesNothing) {
    anim->Play("Spin", -1, 0);
    Step(3);
    // Fading to the state that already plays counts as a success, although no transition begins.
    ASSERT_TRUE(anim->CrossFade("Spin", 0.5f));
    EXPECT_FALSE(anim->IsInTransition());
    Step();
    // Three frames brought Spin to 0.5 and this one adds 0.25. A restart would show 0 here.
    EXPECT_NEAR(platform->localPosition().x, 0.75f, 1e-5f);
}

TEST_F(AnimatorTest, UnknownStateIsAnErrorAndChangesNothing) {
    anim->Play("Lift_Up", -1, 0.5f);
    Step();
    // The capture starts after the valid call to Play, so it holds just the messages of the three
    // refused calls.
    LogCapture log;
    EXPECT_FALSE(anim->Play("Lift_Down"));
    EXPECT_FALSE(anim->CrossFade("Lift_Down", 0.3f));
    // The name is known here, but the given layer is wrong, and that is refused as well.
    EXPECT_FALSE(anim->Play("Lift_Up", 1, 0));  // a layer the state is not on
    // This has to be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(log.errors().size(), 3u);
    EXPECT_NE(log.errors()[0].find("no state \"Lift_Down\""), std::string::npos) << log.errors()[0];
    EXPECT_NE(log.errors()[0].find("\"Lift\""), std::string::npos) << "names the object: " << log.errors()[0];
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Lift_Up"));
    // The single frame showed 0.5 without advancing, so an unchanged 0.5 means that the refused
    // calls did not touch the clock.
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, TimeScaleZeroHoldsNormalAnimatorsButNotUnscaledOnes) {
    anim->Play("Spin", -1, 0);
    Step();
    engine.time().timeScale = 0;
    Step(2);
    EXPECT_FLOAT_EQ(platform->localPosition().x, 0);
    anim->updateMode = AnimatorUpdateMode::UnscaledTime;
    Step(2);
    // Two unscaled frames add 0.5 s. The two held frames are not caught up: with them the loop
    // would have reached 1 s and wrapped to 0.
    EXPECT_NEAR(platform->localPosition().x, 0.5f, 1e-5f);
}

TEST(AnimatorLayers, LaterLayerOverridesOnlyTheChannelsItAnimates) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({ "objects": [ { "id": 1, "name": "Button",
      "components": [ {"type": "Animator", "fields": {"states": [
        {"name": "Idle", "tracks": [{"property": "localPosition", "keys": [[0, 1, 2, 3]]}]},
        {"name": "Nudge", "layer": 1, "tracks": [{"property": "localPosition.y", "keys": [[0, 7]]}]} ]}} ] } ] })");
    // Neither state is played by code, so both layers enter their first state by themselves. Nudge
    // replaces only y, and x and z come through from Idle.
    RunFrames(engine, 1);
    EXPECT_EQ(engine.FindById(1)->transform()->localPosition(), Vec3(1, 7, 3));
}

TEST(AnimatorLayers, TrackWithoutKeysZeroesWhatItsOwnStateDidNotWrite) {
    // Only code can build such a track; its channels read 0 unless an earlier track of the same
    // state wrote them, whatever the layers below hold.
    struct Case {
        const char* label;
        // It tells whether the track without keys comes before the keyed one, since the result
        // must be the same in both orders.
        bool keylessFirst;
    };
    for (Case c : {Case{"keyless track after the keyed one", false}, Case{"keyless track first", true}}) {
        Engine engine;
        SceneObject* g = engine.CreateSceneObject("Button");
        auto* anim = g->AddBehaviour<Animator>();
        AnimatorState below;
        below.name = "Idle";
        below.tracks.resize(1);
        below.tracks[0].property = AnimatedProperty::LocalPosition;
        below.tracks[0].keys = {Keyframe{0, {1, 2, 3}}};
        AnimatorState over;
        over.name = "Nudge";
        over.layer = 1;
        over.tracks.resize(2);
        over.tracks[0].property = AnimatedProperty::LocalPositionY;
        over.tracks[0].keys = {Keyframe{0, {5}}};
        over.tracks[1].property = AnimatedProperty::LocalPosition;  // no keys
        // In this order the keyless track sets x, y and z to 0 and the keyed one then writes y =
        // 5. In the other order y is already written, so only x and z become 0.
        if (c.keylessFirst) std::swap(over.tracks[0], over.tracks[1]);
        anim->states = {below, over};
        anim->Play("Idle");
        // Nudge is on layer 1, so playing it does not replace Idle on layer 0. Idle's 1 and 3
        // would show in x and z if the keyless track did not cover them.
        anim->Play("Nudge");
        RunFrames(engine, 2);
        EXPECT_EQ(g->transform()->localPosition(), Vec3(0, 5, 0)) << c.label;
    }
}

TEST(AnimatorColour, ColourTracksWriteTheObjectsAnimatedColour) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({ "objects": [ { "id": 1, "name": "Popup",
      "components": [ {"type": "Animator", "fields": {"states": [
        {"name": "ExpStatic_AppearPerfect", "length": 1, "tracks": [
          {"path": "Text", "property": "color", "keys": [[0, "#ff000000"], [1, 1, 0, 0, 1]]},
          {"path": "Text", "property": "localScale", "interpolation": "Step", "keys": [[0, 0, 0, 0], [0.5, 1, 1, 1]]}
        ]}]}} ],
      "children": [ {"id": 2, "name": "Text"} ] } ] })");
    auto* anim = engine.FindById(1)->GetBehaviour<Animator>();
    anim->Play("ExpStatic_AppearPerfect", -1, 0.25f);
    RunFrames(engine, 1);
    // The scene gives "Text" no components, so the animator must have added this one itself.
    auto* colour = engine.FindById(2)->GetBehaviour<AnimatedColor>();
    ASSERT_NE(colour, nullptr) << "added on first write";
    // The first key's last two digits are its alpha, 0. A quarter of the way to the second key
    // alpha is 0.25, while red is 1 in both keys.
    EXPECT_EQ(colour->color, Color(1, 0, 0, 0.25f));
    EXPECT_EQ(engine.FindById(2)->transform()->localScale(), Vec3(0)) << "a step key holds until the next";
    // Time 0.5 falls exactly on the second scale key, and a key counts as reached at its own time.
    anim->Play("ExpStatic_AppearPerfect", -1, 0.5f);
    RunFrames(engine, 1);
    EXPECT_EQ(engine.FindById(2)->transform()->localScale(), Vec3(1));
}

TEST(AnimatorClone, CloneAnimatesItsOwnChildren) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({ "objects": [],
      "assets": [ {"id": "happy", "type": "AnimationClip", "fields": {"length": 1, "tracks": [
          {"path": "Body", "property": "localEuler.y", "keys": [[0, 0], [1, 90]]}]}} ],
      "templates": [ { "id": 10, "name": "Car",
        "components": [ {"type": "Animator", "fields": {"states": [
          {"name": "Drive"}, {"name": "Vexa_TowableObject_Happy", "clip": "happy"} ]}} ],
        "children": [ {"id": 11, "name": "Body"} ] } ] })");
    SceneObject* original = engine.FindById(10);
    SceneObject* a = engine.Clone(original);
    SceneObject* b = engine.Clone(original);
    // Only the first clone plays the clip. The second stays in Drive, which has no tracks and so
    // moves nothing.
    a->GetBehaviour<Animator>()->Play("Vexa_TowableObject_Happy", -1, 0.5f);
    RunFrames(engine, 1);
    // Halfway through the clip the angle is 90 * 0.5 = 45. The zeros below show that the path
    // "Body" leads to the clone's own child, not to that of the template or of the other clone.
    EXPECT_NEAR(a->transform()->Find("Body")->localEuler().y, 45, 1e-3f);
    EXPECT_NEAR(b->transform()->Find("Body")->localEuler().y, 0, 1e-3f);
    EXPECT_NEAR(original->transform()->Find("Body")->localEuler().y, 0, 1e-3f);
}

}  // namespace
}  // namespace rs::testing
