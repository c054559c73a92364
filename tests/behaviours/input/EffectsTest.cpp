// The small effect behaviours: forces, timed destruction, keeping across loads, angle reading,
// particles, ragdolls, colours, swinging about a point, rope chains and texture offsets.
#include <set>
#include <string>

#include "BehaviourFixture.h"
#include "behaviours/input/DestroyScript.h"
#include "behaviours/input/EulerToNegative.h"
#include "behaviours/input/PlayParticle.h"
#include "behaviours/input/Ragdoll.h"
#include "behaviours/input/SpawnRope.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

namespace rs::testing {
namespace {

// Loads small JSON scenes, steps them frame by frame and checks what an effect behaviour leaves
// behind on bodies, colliders, particles, materials or the object tree. Objects are found again by
// the numeric id written in the JSON, so the ids in a scene string and in the lookups below it
// must change together. Scene strings are pieced together from shared fragments for the particle
// object, the material and the rope link, with extra fields spliced in as raw text. Timing checks
// count frames from the load or from the call that starts a delay, so an added frame step shifts
// them.
class EffectsTest : public BehaviourScene {};

TEST_F(EffectsTest, AddForceKicksTheBodyOnceWhenVIsPressed) {
    // Gravity is off so that the velocity holds nothing but the kick; a falling body would fail
    // the exact comparison with zero below. The expected velocity is the impulse divided by the
    // mass: 4 / 2 = 2 along x and -2 / 2 = -1 along z.
    Load(R"({"id": 10, "components": [{"type": "RigidBody", "fields": {"mass": 2, "useGravity": false}},
                                      {"type": "BoxCollider"}, {"type": "AddForce", "fields": {"force": [4, 0, -2]}}]})");
    auto* rb = Get<RigidBody>(10);
    engine.input().KeyPress(Key::B);
    Frames(2);
    EXPECT_EQ(rb->velocity(), Vec3(0)) << "another key does nothing";
    engine.input().KeyPress(Key::V);
    Frames();
    ExpectNear(rb->velocity(), {2, 0, -1}, 1e-4f, "an impulse of 4 N·s on 2 kg");
    Frames(10);  // held: no further kicks
    ExpectNear(rb->velocity(), {2, 0, -1}, 1e-4f);
}

TEST_F(EffectsTest, DestroyScriptDestroysItsObjectAfterTheDelay) {
    Load(R"({"id": 10, "components": [{"type": "DestroyScript"}]}, {"id": 11, "components": [{"type": "DestroyScript"}]})");
    Get<DestroyScript>(10)->Destroy(0.5f);
    Get<DestroyScript>(11)->Destroy(0);
    Frames();
    EXPECT_EQ(Obj(11), nullptr) << "no delay: at the end of the frame";
    // With the single frame above this makes 23 frames of 1/60 s, or 0.38 s, short of the 0.5 s
    // delay. The ten frames further down bring it to 33, or 0.55 s. The two checks close in on the
    // deadline from both sides without depending on the exact frame.
    Frames(22);  // 0.38 s
    EXPECT_NE(Obj(10), nullptr);
    Frames(10);  // 0.55 s
    EXPECT_EQ(Obj(10), nullptr);
}

TEST_F(EffectsTest, DontDestroyKeepsItsWholeRootAcrossALoad) {
    Load(R"({"id": 10, "name": "Keeper", "children": [{"id": 11, "name": "Kept", "components": [{"type": "DontDestroy"}]}]},
            {"id": 12, "name": "Dropped"})");
    // The second load replaces the first scene, with no reset in between. DontDestroy sits on the
    // child, yet the parent has to survive too, and the path lookup shows that the child is still
    // attached to it.
    Load(R"({"id": 20, "name": "Next"})");
    EXPECT_NE(engine.Find("Keeper"), nullptr);
    EXPECT_NE(engine.Find("Keeper/Kept"), nullptr);
    EXPECT_EQ(engine.Find("Dropped"), nullptr);
    EXPECT_NE(engine.Find("Next"), nullptr);
}

TEST(EulerToNegative, ReadsAnglesAbove180AsNegative) {
    struct Row {
        float in, out;
    };
    // Only angles above 180 have 360 taken off: 270 becomes -90 and 180.5 becomes -179.5, while
    // 180 itself stays positive. An angle that is already negative passes through unchanged. All
    // these values are exact in a float, so the results can be compared for equality.
    for (const Row& r : {Row{270, -90}, Row{180, 180}, Row{-30, -30}, Row{0, 0}, Row{359, -1}, Row{180.5f, -179.5f},
                         Row{90, 90}})
        EXPECT_EQ(EulerToNegative::Convert(r.in), r.out) << r.in;
}

// The effect must not start by itself, or the checks that it is not yet playing would fail before
// the behaviour under test had done anything.
constexpr const char* kSparks =
    R"({"id": 30, "name": "Sparks", "components": [{"type": "ParticleEffect", "fields": {"playOnCreate": false}}]})";

TEST_F(EffectsTest, PlayParticlePlaysAfterTheDelay) {
    Load(std::string(kSparks) + R"(, {"id": 10, "components": [{"type": "PlayParticle", "fields": {"ps": 30}}]})");
    auto* ps = Get<ParticleEffect>(30);
    Frames();
    Get<PlayParticle>(10)->Play(0.5f);
    // The delay runs from the call to Play: 24 frames are 0.4 s, before the 0.5 s are up, and 8
    // more make 32 frames, or 0.53 s, just after.
    Frames(24);  // 0.4 s
    EXPECT_FALSE(ps->isPlaying());
    Frames(8);  // 0.53 s
    EXPECT_TRUE(ps->isPlaying());
}

struct TriggerCase {
    const char* name;
    const char* enteringTag;
    // Pasted in straight after the "ps" entry, so a non-empty value has to begin with a comma.
    const char* fields;  // of PlayParticleOnTrigger besides "ps"
    bool plays;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class PlayOnTrigger : public BehaviourScene, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(PlayOnTrigger, PlaysWhenAColliderWithTheTagEnters) {
    const TriggerCase& c = GetParam();
    // The gate's box is 2 wide and centred on the origin, so it spans x from -1 to 1, and the
    // visitor waits outside at x = 5. The visitor's body is kinematic, so gravity does not move it
    // and only SetPosition brings it in.
    Load(std::string(kSparks) + R"(,
        {"id": 10, "name": "Gate", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
            {"type": "PlayParticleOnTrigger", "fields": {"ps": 30)" + c.fields + R"(}}]},
        {"id": 20, "name": "Visitor", "tag": ")" + c.enteringTag + R"(", "transform": {"position": [5, 0, 0]},
         "components": [{"type": "RigidBody", "fields": {"isKinematic": true}}, {"type": "BoxCollider"}]})");
    Frames(3);
    EXPECT_FALSE(Get<ParticleEffect>(30)->isPlaying());
    // At x = 0.5 the visitor's centre lies inside the gate. The frames run beforehand with it
    // outside make this an entry, not an overlap that existed from the start.
    Obj(20)->transform()->SetPosition({0.5f, 0, 0});
    Frames(2);
    EXPECT_EQ(Get<ParticleEffect>(30)->isPlaying(), c.plays);
}

// The two tags are crossed with the default and a chosen objectTag, so a chosen tag is shown to
// replace "Player" rather than add to it. The lambda turns the case name into the test name, which
// GoogleTest requires to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlayOnTrigger,
                         ::testing::Values(TriggerCase{"PlayerByDefault", "Player", "", true},
                                           TriggerCase{"OtherTagsIgnored", "Staff", "", false},
                                           TriggerCase{"ChosenTag", "Staff", R"(, "objectTag": "Staff")", true},
                                           TriggerCase{"PlayerIgnoredWhenAnotherIsChosen", "Player",
                                                       R"(, "objectTag": "Staff")", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EffectsTest, RagdollStartsAnimatedAndGoesLimpOnRequest) {
    auto part = [](int id, bool active) {
        return R"({"id": )" + std::to_string(id) + R"(, "active": )" + (active ? "true" : "false") +
               R"(, "components": [{"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"}]})";
    };
    // Part 13 hangs below object 12, which has no components, so the search has to pass through a
    // bare node to reach it. The root names the object itself, whose own body counts as a part,
    // and part 14 is inactive.
    Load(R"({"id": 10, "name": "Body", "components": [{"type": "RigidBody", "fields": {"useGravity": false}},
             {"type": "BoxCollider"}, {"type": "Ragdoll", "fields": {"root": 10}}],
             "children": [)" + part(11, true) + R"(, {"id": 12, "children": [)" + part(13, true) + "]}, " +
         part(14, false) + "]}");
    Frames();
    for (int id : {10, 11, 13}) {
        EXPECT_TRUE(Get<RigidBody>(id)->isKinematic) << id;
        EXPECT_TRUE(Get<BoxCollider>(id)->isTrigger) << id;
    }
    EXPECT_FALSE(engine.FindById(14)->GetBehaviour<RigidBody>()->isKinematic) << "inactive parts are left alone";
    // No frame is run between the call and the checks, so the switch has to take effect within the
    // call itself.
    Get<Ragdoll>(10)->ActivateRagdoll();
    for (int id : {10, 11, 13}) {
        EXPECT_FALSE(Get<RigidBody>(id)->isKinematic) << id;
        EXPECT_FALSE(Get<BoxCollider>(id)->isTrigger) << id;
    }
    // The way back is checked on the deepest part only, the one that takes the longest walk to
    // reach.
    Get<Ragdoll>(10)->DeactivateRagdoll();
    EXPECT_TRUE(Get<RigidBody>(13)->isKinematic);
    EXPECT_TRUE(Get<BoxCollider>(13)->isTrigger);
}

// Mid grey differs from every colour the tests hand out, so an untouched material can be told from
// a tinted one.
constexpr const char* kPaint = R"({"id": "paint", "type": "Material", "fields": {"color": [0.5, 0.5, 0.5, 1]}})";

TEST_F(EffectsTest, RandomColorTintsItsOwnMaterialWithOneOfTheColours) {
    std::string objects;
    for (int i = 0; i < 12; ++i)
        objects += (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(10 + i) +
                   R"(, "components": [{"type": "MeshRenderer", "fields": {"materials": ["paint"]}},
                       {"type": "RandomColor", "fields": {"colors": ["#ff0000", "#00ff00", "#0000ff"]}}]})";
    // A list of one colour makes the draw certain, and an empty list must leave the material
    // alone. The hex pairs are read over 255: 33 is 51 / 255 = 0.2, 66 is 0.4 and 99 is 0.6.
    objects += R"(, {"id": 30, "components": [{"type": "MeshRenderer", "fields": {"materials": ["paint"]}},
                      {"type": "RandomColor", "fields": {"colors": ["#336699"]}}]},
                    {"id": 31, "components": [{"type": "MeshRenderer", "fields": {"materials": ["paint"]}},
                      {"type": "RandomColor", "fields": {"colors": []}}]})";
    Load(objects, kTopDownCamera, "", kPaint);
    Frames();
    std::set<std::tuple<float, float, float>> seen;
    for (int i = 0; i < 12; ++i) {
        const Color c = Get<MeshRenderer>(10 + i)->material()->color();
        seen.insert({c.r, c.g, c.b});
        // Red, green and blue each sum to exactly 1, while the untinted grey sums to 1.5 and would
        // fail.
        EXPECT_EQ(c.r + c.g + c.b, 1) << "one of the three primaries";
    }
    // With even, independent draws, twelve equal results come up once in 3^11 = 177147 runs.
    EXPECT_GT(seen.size(), 1u) << "twelve draws of three all came out the same";
    EXPECT_EQ(Get<MeshRenderer>(30)->material()->color(), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(Get<MeshRenderer>(31)->material()->color(), Color(0.5f, 0.5f, 0.5f, 1)) << "no colours: unchanged";
    // The tint goes to the renderer's own material, so the other objects that name "paint" keep
    // the grey they share.
    EXPECT_EQ(Get<MeshRenderer>(10)->sharedMaterial()->color(), Color(0.5f, 0.5f, 0.5f, 1))
        << "the shared material is not touched";
}

TEST_F(EffectsTest, RotateAroundPointTurnsAFixedAnglePerFrame) {
    struct Row {
        const char* name;
        const char* fields;
        float dt;
        int frames;
        Vec3 at;
    };
    // Positive turns are clockwise seen from the axis' end: about +y, +x goes to −z.
    const Row rows[] = {
        {"QuarterAboutUp", R"("turnRate": 90)", kDt, 1, {0, 0, -2}},
        {"PerFrameNotPerSecond", R"("turnRate": 90)", 1.0f / 20, 1, {0, 0, -2}},
        {"FullCircle", R"("turnRate": 90)", kDt, 4, {2, 0, 0}},
        {"AboutALongZAxis", R"("turnRate": 90, "dir": [0, 0, 5])", kDt, 1, {0, 2, 0}},
        {"ZeroAxisTurnsNothing", R"("turnRate": 90, "dir": [0, 0, 0])", kDt, 3, {2, 0, 0}},
    };
    // The first row carries (2, 0, 0) a quarter turn to (0, 0, -2). The second takes a step three
    // times as long and must land on the same spot, and four quarter turns come back to the start.
    // The axis of length 5 turns by the same 90 degrees as a unit axis, so its length does not
    // scale the angle.
    for (const Row& row : rows) {
        // Each row loads the same ids again, so the previous row's objects are cleared first.
        engine.ResetScene();
        Load(R"({"id": 20, "name": "Pivot", "transform": {"position": [0, 0, 0]}},
                {"id": 10, "transform": {"position": [2, 0, 0]}, "components": [
                  {"type": "RotateAroundPoint", "fields": {"point": 20, )" +
             std::string(row.fields) + "}}]}");
        Frames(row.frames, row.dt);
        ExpectNear(Pos(10), row.at, 1e-4f, row.name);
    }
}

// A spawner 2 m up; links of a body, a joint and a box, tagged "Rope".
std::string RopeScene(const std::string& fields) {
    // The extra fields follow "spawn": true directly and so must begin with a comma. Since spawn
    // is already set in the scene, the rope is built in the first frame. The template id 90 refers
    // to the link below, which the caller has to hand to Load as well.
    return R"({"id": 20, "name": "Links"},
              {"id": 10, "name": "Spawner", "transform": {"position": [1, 2, 3]}, "components": [
                {"type": "SpawnRope", "fields": {"partTemplate": 90, "parentObject": 20, "spawn": true)" +
           fields + "}}]}";
}
constexpr const char* kLink = R"({"id": 90, "name": "Link", "tag": "Rope", "components": [
    {"type": "RigidBody"}, {"type": "CharacterJoint"}, {"type": "BoxCollider", "fields": {"size": [0.1, 0.2, 0.1]}}]})";

TEST_F(EffectsTest, SpawnRopeBuildsAChainOfJointedLinks) {
    Load(RopeScene(R"(, "snapFirt": true)"), kTopDownCamera, kLink);
    Frames();
    Transform* links = Obj(20)->transform();
    ASSERT_EQ(links->childCount(), 4u) << "1 m at 0.21 m a link: 4.76, so 4";
    // The behaviour clears the flag once the rope is built, so setting it is a request for one
    // rope.
    EXPECT_FALSE(Get<SpawnRope>(10)->spawn);
    for (size_t i = 0; i < 4; ++i) {
        SceneObject* link = links->GetChild(i)->sceneObject();
        EXPECT_EQ(link->name(), std::to_string(i + 1));
        // Heights start one part distance above the spawner at y = 2, giving 2.21, 2.42, 2.63 and
        // 2.84, while x and z stay the spawner's.
        ExpectNear(link->transform()->position(), {1, 2 + 0.21f * static_cast<float>(i + 1), 3}, 1e-4f,
                   "stacked above the spawner");
        EXPECT_NEAR(math::Angle(link->transform()->rotation(), math::Euler(180, 0, 0)), 0, 1e-3f);
        auto* joint = link->GetBehaviour<CharacterJoint>();
        // The template carries a joint, but the first link has no predecessor to connect to, so
        // its joint must be gone. snapFirt freezes it in place and the rest of the chain holds on
        // to it.
        if (i == 0) {
            EXPECT_EQ(joint, nullptr) << "the first link hangs on nothing";
            EXPECT_EQ(link->GetBehaviour<RigidBody>()->constraints, FreezeConstraints::FreezeAll);
        } else {
            ASSERT_NE(joint, nullptr);
            // Every later link is joined to the body of the link before it, so child order under
            // the parent is also chain order.
            EXPECT_EQ(joint->connectedBody.Get(), links->GetChild(i - 1)->sceneObject()->GetBehaviour<RigidBody>());
            EXPECT_EQ(link->GetBehaviour<RigidBody>()->constraints, FreezeConstraints::None);
        }
    }
    // Reset takes every rope link away.
    Get<SpawnRope>(10)->reset = true;
    Frames();
    EXPECT_EQ(links->childCount(), 0u);
    EXPECT_FALSE(Get<SpawnRope>(10)->reset);
}

TEST_F(EffectsTest, SpawnRopeCountsLinksAndFreezesTheLastOnRequest) {
    struct Row {
        const char* fields;
        size_t links;
    };
    // The count is the length divided by the part distance, rounded down: 1 / 0.3 = 3.33 gives 3,
    // 3 / 1 gives 3 and 2 / 0.25 gives 8.
    for (const Row& row : {Row{R"(, "length": 1, "partDistance": 0.3)", 3}, Row{R"(, "length": 3, "partDistance": 1)", 3},
                           Row{R"(, "length": 2, "partDistance": 0.25)", 8}}) {
        engine.ResetScene();
        // snapFirt stays off here, so the first link has to be free and only the last one frozen.
        Load(RopeScene(std::string(row.fields) + R"(, "snapLast": true)"), kTopDownCamera, kLink);
        Frames();
        Transform* links = Obj(20)->transform();
        ASSERT_EQ(links->childCount(), row.links) << row.fields;
        for (size_t i = 0; i < row.links; ++i)
            EXPECT_EQ(links->GetChild(i)->sceneObject()->GetBehaviour<RigidBody>()->constraints,
                      i + 1 == row.links ? FreezeConstraints::FreezeAll : FreezeConstraints::None)
                << row.fields << " link " << i;
    }
}

TEST_F(EffectsTest, TextureOffsetterFollowsTheFrameStepInsteadOfAddingUp) {
    Load(R"({"id": 10, "components": [{"type": "MeshRenderer", "fields": {"materials": ["paint", "paint"]}},
              {"type": "TextureOffsetter", "fields": {"scrollX": 2, "scrollY": -1}}]})",
         kTopDownCamera, "", kPaint);
    auto* r = Get<MeshRenderer>(10);
    struct Row {
        float dt;
        Vec2 offset;
    };
    // The offset is the scroll speed times the step of the current frame: 2 / 60 and -1 / 60, then
    // 0.1 and -0.05 for a step of 1/20 s. The repeated second row would come out doubled if
    // offsets added up, and the last row has to fall back to the smaller value.
    for (const Row& row : {Row{1.0f / 60, {2.0f / 60, -1.0f / 60}}, Row{1.0f / 60, {2.0f / 60, -1.0f / 60}},
                           Row{1.0f / 20, {0.1f, -0.05f}}, Row{1.0f / 60, {2.0f / 60, -1.0f / 60}}}) {
        Frames(1, row.dt);
        // Both material slots have to move, not just the first.
        for (Material* m : r->materials()) {
            EXPECT_NEAR(m->mainTextureOffset().x, row.offset.x, 1e-6f);
            EXPECT_NEAR(m->mainTextureOffset().y, row.offset.y, 1e-6f);
        }
    }
    EXPECT_EQ(r->materials().size(), 2u);
    EXPECT_EQ(r->sharedMaterial()->mainTextureOffset(), Vec2(0)) << "the shared material is not touched";
}

}  // namespace
}  // namespace rs::testing
