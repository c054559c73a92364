// The view helpers: facing the camera, turning towards a target, markers kept in view, objects
// pinned to the screen edge, following along chosen axes and fading platforms in front of the player.
#include <cmath>
#include <string>

#include "behaviours/input/BehaviourFixture.h"
#include "behaviours/view/FadeObstructingObjects.h"
#include "behaviours/view/FollowScript.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

namespace rs::testing {
namespace {

class ViewHelpersTest : public BehaviourScene {};

// What scene files see: every type by name, every field by its name with its default, in order.
TEST(ViewHelpersSceneData, EveryFieldByNameInOrder) {
    struct Row {
        const char* type;
        const char* fields;
    };
    const Row rows[] = {
        {"FaceCamera", "{}"},
        {"SpriteBillboard", "{}"},
        {"LookAtScript", R"({"m_Target": null, "m_Speed": 10.0})"},
        {"KeepSpriteInView", R"({"player": null, "originalPosition": [0.0, 0.0, 0.0]})"},
        {"ScreenEdgeConstraint", "{}"},
        {"FollowScript", R"({"XAxis": false, "YAxis": false, "ZAxis": false, "FollowingObject": null,
            "objTag": "Iron", "XOffset": 0.0, "YOffset": 0.0, "ZOffset": 0.0, "dampening": 0.0})"},
        {"FadeObstructingObjects", R"({"player": null, "changedMeshes": []})"},
    };
    for (const Row& row : rows) {
        const TypeInfo* info = TypeRegistry::Get().Find(row.type);
        ASSERT_NE(info, nullptr) << row.type << " is not registered";
        auto b = info->makeBehaviour();
        Fields f;
        b->Reflect(f);
        EXPECT_EQ(SaveRecordFields(f), Json::parse(row.fields)) << row.type;
    }
}

TEST_F(ViewHelpersTest, ANegativeSmoothTimeIsReportedWithTheObjectAndTheField) {
    try {
        Load(R"({"id": 10, "name": "Follower", "components": [{"type": "FollowScript", "fields": {"dampening": -1}}]})");
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("Follower"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("dampening"), std::string::npos) << e.what();
    }
}

// ---- FaceCamera / SpriteBillboard / LookAtScript -----------------------------------------------

Vec3 Towards(const Vec3& from, const Vec3& to) { return glm::normalize(to - from); }

TEST_F(ViewHelpersTest, FaceCameraAndSpriteBillboardLookAtTheCameraWithWorldUp) {
    Load(R"({"id": 10, "transform": {"position": [3, 1, 4]}, "components": [{"type": "FaceCamera"}]},
            {"id": 11, "transform": {"position": [-2, 0, 1]}, "components": [{"type": "SpriteBillboard"}]})",
         kFrontCamera);
    for (Vec3 camAt : {Vec3(0, 0, -10), Vec3(5, 5, -5), Vec3(-8, 2, 12)}) {
        Obj(1)->transform()->SetPosition(camAt);
        Frames();
        for (int id : {10, 11}) {
            const Transform* t = Obj(id)->transform();
            ExpectNear(t->forward(), Towards(t->position(), camAt), 1e-4f, "forward at the camera");
            EXPECT_NEAR(t->right().y, 0, 1e-5f) << "no roll: right stays level";
            EXPECT_GT(t->up().y, 0) << "upright";
        }
    }
}

// FaceCamera keeps the camera it found on its first frame; the billboard follows the current one.
TEST_F(ViewHelpersTest, FaceCameraKeepsItsFirstCameraWhileTheBillboardTakesTheNewMainOne) {
    Load(R"({"id": 2, "name": "Other Camera", "transform": {"position": [20, 0, 0]}, "components": [{"type": "Camera"}]},
            {"id": 10, "components": [{"type": "FaceCamera"}]},
            {"id": 11, "components": [{"type": "SpriteBillboard"}]})",
         kFrontCamera);
    Frames();
    Obj(1)->SetActive(false);  // the other camera becomes the main one
    Frames();
    ExpectNear(Obj(10)->transform()->forward(), {0, 0, -1}, 1e-4f, "still at the first camera");
    ExpectNear(Obj(11)->transform()->forward(), {1, 0, 0}, 1e-4f, "at the new main camera");
}

TEST_F(ViewHelpersTest, LookAtScriptCoversAShareOfTheRemainingAngleEachFrame) {
    struct Row {
        float speed, dt;
        int frames;
        float remaining;  // degrees, of 90
    };
    // The share per frame is speed × step: 10 at 60 fps is a sixth.
    for (const Row& row : {Row{10, 1.0f / 60, 1, 75}, Row{10, 1.0f / 60, 2, 62.5f}, Row{5, 1.0f / 30, 1, 75},
                           Row{10, 1.0f / 60, 60, 90 * std::pow(5.0f / 6, 60.0f)}, Row{30, 1.0f / 20, 1, 0}}) {
        engine.ResetScene();
        Load(R"({"id": 20, "transform": {"position": [10, 0, 0]}},
                {"id": 10, "components": [{"type": "LookAtScript", "fields": {"m_Target": 20, "m_Speed": )" +
             std::to_string(row.speed) + "}}]}");
        Frames(row.frames, row.dt);
        EXPECT_NEAR(math::Angle(Obj(10)->transform()->forward(), {1, 0, 0}), row.remaining, 0.01f)
            << row.speed << " at " << row.dt << " s for " << row.frames;
    }
    // Without a target it stays as it is.
    engine.ResetScene();
    Load(R"({"id": 10, "transform": {"rotation": [0, 30, 0]}, "components": [{"type": "LookAtScript"}]})");
    Frames(5);
    EXPECT_NEAR(Obj(10)->transform()->euler().y, 30, 1e-3f);
}

// ---- KeepSpriteInView ---------------------------------------------------------------------------

struct MarkerCase {
    const char* name;
    Vec3 player;
    Vec3 marker;          // where the marker ends up
    Vec3 before{0, 0, 0};  // where the player was the frame before (on screen: the marker at home)
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class MarkerInView : public BehaviourScene, public ::testing::WithParamInterface<MarkerCase> {};

// The orthographic view spans x ∈ [−2, 2], y ∈ [−4, 4]; the marker was placed at (0.5, 0.5, 0).
TEST_P(MarkerInView, GoesToTheEdgeOnThePlayersSideOrHome) {
    const MarkerCase& c = GetParam();
    Load(R"({"id": 20, "name": "Player", "tag": "Player"},
            {"id": 10, "name": "Marker", "transform": {"position": [0.5, 0.5, 0]}, "components": [{"type": "KeepSpriteInView"}]})",
         kOrthoCamera);
    Obj(20)->transform()->SetPosition(c.before);
    Frames();
    Obj(20)->transform()->SetPosition(c.player);
    Frames();
    ExpectNear(Pos(10), c.marker, 1e-5f);
    // Back on screen: back home.
    Obj(20)->transform()->SetPosition({0, 0, 0});
    Frames();
    ExpectNear(Pos(10), {0.5f, 0.5f, 0}, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerInView,
    ::testing::Values(MarkerCase{"OnScreen", {1, -1, 3}, {0.5f, 0.5f, 0}},
                      // From the corner it was sent to, the marker comes home when the player is on an edge.
                      MarkerCase{"OnTheRightEdgeCountsAsOn", {2, 0, 0}, {0.5f, 0.5f, 0}, {5, 9, 0}},
                      MarkerCase{"OnTheBottomLeftCornerCountsAsOn", {-2, -4, 0}, {0.5f, 0.5f, 0}, {5, 9, 0}},
                      MarkerCase{"OffRight", {5, 1, 0}, {2, 0.5f, 0}}, MarkerCase{"OffLeft", {-5, 1, 0}, {-2, 0.5f, 0}},
                      MarkerCase{"OffTop", {1, 9, 0}, {0.5f, 4, 0}}, MarkerCase{"OffBottom", {1, -9, 0}, {0.5f, -4, 0}},
                      MarkerCase{"OffBottomLeft", {-5, -9, 0}, {-2, -4, 0}},
                      // Only the axis the player is off along moves; the other keeps where it was.
                      MarkerCase{"OffRightAfterOffTop", {5, 1, 0}, {2, 4, 0}, {1, 9, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

// Through a perspective camera the edge is taken at the marker's own distance.
TEST_F(ViewHelpersTest, KeepSpriteInViewUsesTheMarkersDepthThroughAPerspectiveCamera) {
    Load(R"({"id": 20, "name": "Player", "tag": "Player"},
            {"id": 10, "name": "Marker", "transform": {"position": [0.5, 0.5, 10]}, "components": [{"type": "KeepSpriteInView"}]})",
         kFrontCamera);
    Frames();
    Obj(20)->transform()->SetPosition({100, 0, 0});
    Frames();
    const float edge = 20 * std::tan(30 * math::kDeg2Rad) * (540.0f / 960.0f);  // 20 m in front
    ExpectNear(Pos(10), {edge, 0.5f, 10}, 1e-3f);
    EXPECT_NEAR(Cam()->WorldToViewportPoint(Pos(10)).x, 1, 1e-4f) << "on the right edge of the screen";
}

// ---- ScreenEdgeConstraint -----------------------------------------------------------------------

TEST_F(ViewHelpersTest, ScreenEdgeConstraintHoldsTheObjectOnTheEdgeUntilItIsStrictlyInside) {
    Load(R"({"id": 10, "transform": {"position": [1, 1, 0]}, "components": [{"type": "ScreenEdgeConstraint"}]})",
         kOrthoCamera);
    Frames();
    ExpectNear(Pos(10), {1, 1, 0}, 1e-6f);
    Obj(10)->transform()->SetPosition({5, 1, 0});  // off to the right
    Frames();
    ExpectNear(Pos(10), {2, 1, 0}, 1e-5f, "held on the right edge");
    Frames(5);
    ExpectNear(Pos(10), {2, 1, 0}, 1e-5f, "on the edge counts as off: it stays held");
    Obj(1)->transform()->SetPosition({0.5f, 0, -10});  // the view moves right: now strictly inside
    Frames();
    ExpectNear(Pos(10), {1, 1, 0}, 1e-6f, "back where it started");
}

TEST_F(ViewHelpersTest, ScreenEdgeConstraintCountsAnObjectExactlyOnTheEdgeAsOff) {
    Load(R"({"id": 10, "transform": {"position": [1, 1, 0]}, "components": [{"type": "ScreenEdgeConstraint"}]})",
         kOrthoCamera);
    Frames();
    Obj(10)->transform()->SetPosition({2, 4, 0});  // the top-right corner exactly
    Frames();
    ExpectNear(Pos(10), {2, 4, 0}, 1e-6f);
    Obj(1)->transform()->SetPosition({1, 1, -10});
    Frames();
    ExpectNear(Pos(10), {1, 1, 0}, 1e-6f, "it was held as off screen, so it goes home once inside");
}

TEST_F(ViewHelpersTest, ScreenEdgeConstraintKeepsItsOwnZThroughAPerspectiveCamera) {
    Load(R"({"id": 10, "transform": {"position": [0, 0, 10]}, "components": [{"type": "ScreenEdgeConstraint"}]})",
         kFrontCamera);
    Frames();
    Obj(10)->transform()->SetPosition({-50, 3, 10});
    Frames();
    const Vec3 v = Cam()->WorldToViewportPoint(Pos(10));
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(Pos(10).z, 10, 1e-5f);
    EXPECT_NEAR(Pos(10).y, 3, 1e-4f);
}

// ---- FollowScript -------------------------------------------------------------------------------

TEST_F(ViewHelpersTest, FollowScriptFollowsOnlyTheChosenAxesWithTheirOffsets) {
    struct Row {
        const char* fields;
        Vec3 settles;  // the followed object stands at (10, 20, 30); the follower starts at (1, 2, 3)
    };
    const Row rows[] = {
        {R"("YAxis": true)", {1, 20, 3}},
        {R"("YAxis": true, "YOffset": -5)", {1, 15, 3}},
        {R"("XAxis": true, "ZAxis": true, "XOffset": 1, "ZOffset": -2)", {11, 2, 28}},
        {R"("XAxis": true, "YAxis": true, "ZAxis": true)", {10, 20, 30}},
        {R"()", {1, 2, 3}},
    };
    for (const Row& row : rows) {
        engine.ResetScene();
        Load(R"({"id": 20, "transform": {"position": [10, 20, 30]}},
                {"id": 10, "transform": {"position": [1, 2, 3]}, "components": [
                  {"type": "FollowScript", "fields": {"FollowingObject": 20, "dampening": 0.1, )" +
             std::string(row.fields) + (std::string(row.fields).empty() ? R"("objTag": "Iron")" : "") + "}}]}");
        Frames(300);
        ExpectNear(Pos(10), row.settles, 1e-3f, row.fields);
    }
}

// Each followed axis takes one smoothing step per frame and they share one velocity: the x step's
// velocity carries x on in the z step too.
TEST_F(ViewHelpersTest, FollowScriptStepsEachAxisWithOneSharedVelocity) {
    Load(R"({"id": 20, "transform": {"position": [10, 0, 10]}},
            {"id": 10, "components": [{"type": "FollowScript", "fields": {
              "FollowingObject": 20, "XAxis": true, "ZAxis": true, "dampening": 0.5}}]})");
    Frames(3);
    // Three frames of: x step towards (10, 0, 0), then z step towards (x, 0, 10), one velocity.
    Vec3 p(0), v(0);
    for (int i = 0; i < 3; ++i) {
        p = math::SmoothDamp(p, {10, p.y, p.z}, v, 0.5f, math::kInfinity, kDt);
        p = math::SmoothDamp(p, {p.x, p.y, 10}, v, 0.5f, math::kInfinity, kDt);
    }
    ExpectNear(Pos(10), p, 1e-5f);
    EXPECT_GT(Pos(10).x, Pos(10).z) << "x has had an extra push from the shared velocity";
}

TEST_F(ViewHelpersTest, FollowScriptFindsTheFirstChildOfTheTaggedObject) {
    Load(R"({"id": 20, "tag": "Iron", "children": [{"id": 21, "transform": {"position": [0, 7, 0]}}, {"id": 22}]},
            {"id": 10, "components": [{"type": "FollowScript", "fields": {"YAxis": true, "dampening": 0.05}}]})");
    Frames(120);
    EXPECT_EQ(Get<FollowScript>(10)->FollowingObject.Get(), Obj(21));
    EXPECT_NEAR(Pos(10).y, 7, 1e-3f);
}

// ---- FadeObstructingObjects ---------------------------------------------------------------------

struct FadeCase {
    const char* name;
    float playerY;
    float fallSpeed;  // m/s downwards
    float alpha;      // of the platform after a frame in this state, having been faded before
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class FadePlatform : public BehaviourScene, public ::testing::WithParamInterface<FadeCase> {
protected:
    // The viewpoint at (0, 0, −10), the player at the origin with a body, a platform 4 m tall in
    // between (its top at y = 2).
    void SetUpScene() {
        Load(R"({"id": 10, "name": "Viewpoint", "transform": {"position": [0, 0, -10]},
                 "components": [{"type": "FadeObstructingObjects"}]},
                {"id": 20, "name": "Player", "tag": "Player", "components": [
                  {"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"}]},
                {"id": 30, "name": "Platform", "tag": "Platform", "transform": {"position": [0, 0, -5]},
                 "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 2]}},
                                {"type": "MeshRenderer", "fields": {"materials": ["stone"]}}]})",
             kFrontCamera, "", R"({"id": "stone", "type": "Material", "fields": {"color": [0.2, 0.4, 0.6, 1]}})");
    }
    Color PlatformColor() { return Get<MeshRenderer>(30)->material()->color(); }
    void PlacePlayer(float y, float fallSpeed) {
        Obj(20)->transform()->SetPosition({0, y, 0});
        Get<RigidBody>(20)->SetVelocity({0, -fallSpeed, 0});
    }
};

TEST_P(FadePlatform, WhileThePlayerIsBelowItsTopAndNotFallingFast) {
    const FadeCase& c = GetParam();
    SetUpScene();
    Frames();
    Frames();
    ASSERT_NEAR(PlatformColor().a, 0.3f, 1e-6f) << "a platform in front of a standing player fades";
    PlacePlayer(c.playerY, c.fallSpeed);
    Frames();
    const Color col = PlatformColor();
    EXPECT_NEAR(col.a, c.alpha, 1e-6f);
    EXPECT_EQ(Color(col.r, col.g, col.b), Color(0.2f, 0.4f, 0.6f)) << "only the alpha changes";
    EXPECT_EQ(Get<FadeObstructingObjects>(10)->changedMeshes.size(), 1u) << "listed once however often faded";
}

INSTANTIATE_TEST_SUITE_P(Cases, FadePlatform,
                         ::testing::Values(FadeCase{"Standing", 0, 0, 0.3f}, FadeCase{"FallingSlowly", 0, 4.9f, 0.3f},
                                           FadeCase{"FallingAt6", 0, 6, 1}, FadeCase{"AboveItsTop", 3, 0, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewHelpersTest, FadeObstructingObjectsLeavesAPlatformBehindThePlayerAlone) {
    Load(R"({"id": 10, "transform": {"position": [0, 0, -10]}, "components": [{"type": "FadeObstructingObjects"}]},
            {"id": 20, "tag": "Player", "components": [{"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"}]},
            {"id": 30, "tag": "Platform", "transform": {"position": [0, 0, 5]},
             "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 2]}},
                            {"type": "MeshRenderer", "fields": {"materials": ["stone"]}}]})",
         kFrontCamera, "", R"({"id": "stone", "type": "Material"})");
    Frames(3);
    EXPECT_EQ(Get<MeshRenderer>(30)->material()->color().a, 1);
    EXPECT_TRUE(Get<FadeObstructingObjects>(10)->changedMeshes.empty());
}

}  // namespace
}  // namespace rs::testing
