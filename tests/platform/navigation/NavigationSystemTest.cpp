// The navigation behaviours in a running engine, on small fixture scenes loaded from scene text:
// agents driving their objects round carved walls and stopping as the game's cars test for it,
// the nearest-point query, placement on enable, avoidance, and game code moving an agent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NavFixtures.h"
#include "support/TestSupport.h"
#include "platform/core/Engine.h"
#include "platform/navigation/NavigationMesh.h"
#include "platform/navigation/NavigationAgent.h"
#include "platform/navigation/NavigationObstacle.h"
#include "platform/navigation/WalkableSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavCrowd.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneLoader.h"

namespace rs {
namespace {

using testing::LogCapture;
using testing::RunFrames;

// Step for the tests that look at the scene after every single frame. Frame counts such as 60 * 8
// read as 60 frames a second times seconds.
constexpr float kDt = 1.0f / 60.0f;

// The 40 m field with a carved wall along x = 0 from z = -20 to z = 12 (see NavFixtures.h),
// written as a scene file would write it, plus whatever objects a test adds.
std::string FieldScene(const std::string& moreObjects = "") {
    // moreObjects is pasted straight after the wall inside the array, so it must start with a
    // comma and must not reuse ids 1 and 2. The lot's centre at y = -0.1 with 0.2 m thickness puts
    // its top at y = 0, and the wall's centre at z = -4 with 32 m length gives -20..12.
    return R"({
      "name": "NavField",
      "objects": [
        {"id": 1, "name": "Lot", "transform": {"position": [0, -0.1, 0]},
         "components": [{"type": "WalkableSurface", "fields": {"size": [40, 0.2, 40]}}]},
        // A building: carved out of the lot, so paths go round it.
        {"id": 2, "name": "Wall", "transform": {"position": [0, 1, -4]},
         "components": [{"type": "NavigationObstacle", "fields": {"size": [1, 2, 32], "carve": true}}]})" +
           moreObjects + R"(
      ]
    })";
}

// Returns one scene object with a leading comma, so that results can be joined and passed to
// FieldScene as they are. The name goes in unescaped, and fields must be the text of a complete
// JSON object.
std::string AgentObject(int id, const std::string& name, Vec3 at, const std::string& fields = "{}") {
    return Cat(",\n{\"id\": ", id, ", \"name\": \"", name, "\", \"transform\": {\"position\": [", at.x, ", ", at.y,
               ", ", at.z, "]}, \"components\": [{\"type\": \"NavigationAgent\", \"fields\": ", fields, "}]}");
}

// Leaves height out, because the mesh's surface may differ a little from the geometry's and says
// nothing about having arrived.
float Distance2D(const Vec3& a, const Vec3& b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// What a customer car does with its agent: sends it off on its first frame, then every frame,
// once the path is known and the remaining distance is within the stopping distance, "breaks
// down" — switches the agent off.
class DriveToPoint : public Behaviour {
public:
    // Must be set between AddBehaviour and the first frame, since OnFirstFrame sends the agent
    // there once.
    Vec3 target{0};
    NavigationAgent* agent = nullptr;
    bool pendingRightAfterSend = false;
    // Stays -1 until arrival. Frames count from 1, so a value above 0 means the car arrived.
    int arrivedFrame = -1;
    int frame = 0;
    // Sampled only while the agent is on and its path is known; positions below gets an entry on
    // every frame, also after arrival.
    std::vector<float> remaining;
    std::vector<Vec3> positions;
    std::vector<float> yawErrors;  // facing vs. moving direction, while moving steadily

    void OnFirstFrame() override {
        agent = GetBehaviour<NavigationAgent>();
        agent->SetDestination(target);
        pendingRightAfterSend = agent->pathPending();
    }
    void OnFrame() override {
        ++frame;
        // Recorded before the early return, so that the wall check covers the whole run and not
        // just the driving part.
        positions.push_back(transform()->position());
        // The remaining distance means nothing until the path is planned. After arrival the agent
        // is off, so arrivedFrame is set only once.
        if (!agent->enabled() || agent->pathPending()) return;
        remaining.push_back(agent->remainingDistance());
        const Vec3 v = agent->velocity();
        // Leaves out speeding up and slowing down, when the facing may still lag behind the
        // direction of travel.
        if (std::hypot(v.x, v.z) > 0.9f * agent->speed) {
            // Yaw 0 faces +z and grows towards +x, hence x before z: a velocity of (5, 0, 0) gives
            // 90 degrees.
            const float moving = std::atan2(v.x, v.z) * math::kRad2Deg;
            yawErrors.push_back(std::abs(math::DeltaAngle(transform()->euler().y, moving)));
        }
        // Runs after the sample was stored, so the last entry of remaining is the one that met the
        // stopping distance.
        if (agent->remainingDistance() <= agent->stoppingDistance) {
            arrivedFrame = frame;
            agent->SetEnabled(false);
        }
    }
};

// Each test gets its own engine and log capture, so error counts start afresh. The static
// NavigationMesh calls in the tests answer from the scene loaded into this engine.
class NavigationSystemTest : public ::testing::Test {
protected:
    Engine engine;
    LogCapture log;
    NavigationSystem& nav() { return engine.GetSystem<NavigationSystem>(); }
    void Load(const std::string& text) { SceneLoader::LoadText(engine, text, "nav-fixture"); }
};

TEST_F(NavigationSystemTest, CarReachesItsPointRoundTheWallAndStopsWithinStoppingDistance) {
    Load(FieldScene(AgentObject(3, "Car", {-10, 0.6f, -10}, R"({"stoppingDistance": 1.0, "speed": 5})")));
    SceneObject* car = engine.Find("Car");
    auto* agent = car->GetBehaviour<NavigationAgent>();
    // No frame has run yet: the agent is placed while the scene loads, as it is enabled. It starts
    // at y = 0.6 and must already be down on the mesh.
    ASSERT_TRUE(agent->isOnNavigationMesh());
    EXPECT_NEAR(car->transform()->position().y, 0.0f, 0.15f) << "placed on the mesh when enabled";
    auto* drive = car->AddBehaviour<DriveToPoint>();
    drive->target = {10, 0, -10};

    // 20 s leaves ample time for a drive of roughly 10 s, and the frames after arrival show that
    // the car stays where it stopped.
    RunFrames(engine, 60 * 20);

    EXPECT_TRUE(drive->pendingRightAfterSend) << "the path is planned in the navigation stage";
    ASSERT_GT(drive->arrivedFrame, 0) << "never arrived";
    // Guards front() and back() and makes sure the loop below compares something.
    ASSERT_GT(drive->remaining.size(), 2u);
    // Round the wall's end: about 2 x 24.6 m, not the straight 20 m.
    EXPECT_GT(drive->remaining.front(), 45.0f);
    // The distance must not jump up on the way, or game code comparing it with a threshold could
    // act at the wrong time. The 2 cm allows for small corrections of the path.
    for (size_t i = 1; i < drive->remaining.size(); ++i)
        ASSERT_LE(drive->remaining[i], drive->remaining[i - 1] + 0.02f) << "rose at sample " << i;
    EXPECT_LE(drive->remaining.back(), agent->stoppingDistance);
    // 47 m at 5 m/s is at least 9.4 s.
    EXPECT_GT(drive->arrivedFrame, 9 * 60);
    for (size_t i = 1; i < drive->positions.size(); ++i)
        ASSERT_FALSE(testing::CrossesWall(drive->positions[i - 1], drive->positions[i])) << "frame " << i;

    const Vec3 stopped = car->transform()->position();
    EXPECT_LE(Distance2D(stopped, drive->target), agent->stoppingDistance + 0.01f);
    // At 5 m/s a frame covers about 0.08 m, so the first frame within 1 m of the goal finds the
    // car only just inside. A car much nearer than 0.7 m was not stopped by the distance check.
    EXPECT_GT(Distance2D(stopped, drive->target), agent->stoppingDistance - 0.3f);
    ASSERT_FALSE(drive->yawErrors.empty());
    for (float e : drive->yawErrors) EXPECT_LT(e, 10.0f);

    // Switched off, the agent no longer drives the object: game code may move it freely.
    car->transform()->SetPosition({3, 5, 3});
    RunFrames(engine, 10);
    // Exact equality is meant: nothing may write the transform any more, not even to put it back
    // on the mesh.
    EXPECT_EQ(car->transform()->position(), Vec3(3, 5, 3));
    EXPECT_FALSE(agent->isOnNavigationMesh());
    // The message part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(NavigationSystemTest, NearestPointWithinRadius) {
    Load(FieldScene());
    struct Case {
        const char* what;
        Vec3 point;
        float radius;
        bool found;
    };
    // Beside the lot the mesh ends near x = 19.5, about 2.5 m from x = 22, which lies between the
    // radii 2 and 3. From the wall's middle the mesh starts about 1 m away, between 0.5 and 1.5.
    const Case cases[] = {
        {"above the lot", {5, 2, 5}, 3, true},
        {"beside the lot, within reach", {22, 0, 0}, 3, true},
        {"beside the lot, out of reach", {22, 0, 0}, 2, false},
        {"inside the carved wall, reaching out", {0, 0, -5}, 1.5f, true},
        {"inside the carved wall, not reaching", {0, 0, -5}, 0.5f, false},
        {"nowhere near", {0, 0, 200}, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavigationHit hit;
        ASSERT_EQ(NavigationMesh::NearestPoint(c.point, c.radius, hit, NavigationMesh::AllAreas), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (c.found) {
            EXPECT_LE(hit.distance, c.radius);
            EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
            // Querying again from the hit with a 1 cm radius shows that the position is on the
            // mesh itself and not merely near it.
            NavigationHit again;
            EXPECT_TRUE(NavigationMesh::NearestPoint(hit.position, 0.01f, again)) << "the hit lies on the mesh";
        } else {
            // On a miss the result still gets a position, the query point, so callers do not read
            // a leftover value.
            EXPECT_EQ(hit.position, c.point);
        }
    }
}

// A path the scene's code asks for: round the wall, straight on open ground, none off the lot.
TEST_F(NavigationSystemTest, CalculatedPathsGoRoundTheWallAndEndAtTheGoal) {
    Load(FieldScene());
    std::vector<Vec3> corners;
    ASSERT_TRUE(NavigationMesh::CalculatePath({-8, 0, -4}, {8, 0, -4}, corners));
    ASSERT_GE(corners.size(), 3u) << "turns at the wall's end";
    EXPECT_LT(Distance2D(corners.front(), {-8, 0, -4}), 0.2f);
    EXPECT_LT(Distance2D(corners.back(), {8, 0, -4}), 0.2f);
    bool roundTheEnd = false;
    // The wall ends at z = 12; the half metre less leaves room for the voxel grid.
    for (const Vec3& c : corners) roundTheEnd = roundTheEnd || c.z > 11.5f;
    EXPECT_TRUE(roundTheEnd) << "the path must pass the wall's north end";

    // Reuses the filled vector on purpose: if the new corners were appended to the old ones, the
    // length below would come out far above 10.5 m.
    ASSERT_TRUE(NavigationMesh::CalculatePath({5, 0, 5}, {15, 0, 5}, corners));
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) length += Distance2D(corners[i - 1], corners[i]);
    EXPECT_LT(length, 10.5f) << "open ground: about straight on";

    // Dummy corners, so that the empty check proves a failed call clears the output.
    corners.assign(3, Vec3(1));
    EXPECT_FALSE(NavigationMesh::CalculatePath({5, 0, 5}, {0, 0, 200}, corners)) << "a goal far off the lot";
    EXPECT_TRUE(corners.empty());
}

TEST_F(NavigationSystemTest, EnablingPlacesTheAgentOnTheNearestPoint) {
    // Both objects start inactive, so that the test itself triggers the placement and can look at
    // the state before and after.
    Load(FieldScene(R"(,
        {"id": 3, "name": "Worker", "active": false, "transform": {"position": [5, 3, 5]},
         "components": [{"type": "NavigationAgent", "fields": {"baseOffset": 0.5}}]},
        {"id": 4, "name": "Lost", "active": false, "transform": {"position": [100, 0, 0]},
         "components": [{"type": "NavigationAgent"}]})"));
    SceneObject* worker = engine.FindById(3);  // inactive, so not found by name
    auto* agent = worker->GetBehaviour<NavigationAgent>();
    EXPECT_FALSE(agent->isOnNavigationMesh());
    // Placement happens inside this call; no frame is run before the checks.
    worker->SetActive(true);
    ASSERT_TRUE(agent->isOnNavigationMesh());
    EXPECT_FALSE(agent->hasPath());
    // On the mesh without a path the remaining distance is 0. Off the mesh it is infinity, as
    // checked at the end, so a lost agent never looks as if it had arrived.
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    const Vec3 p = worker->transform()->position();
    // The mesh lies straight below the object, so only its height may change: from 3 to about 0.5.
    EXPECT_NEAR(p.x, 5, 1e-3f);
    EXPECT_NEAR(p.z, 5, 1e-3f);
    EXPECT_NEAR(p.y, 0.5f, 0.15f) << "mesh height plus the base offset";

    SceneObject* lost = engine.FindById(4);
    lost->SetActive(true);
    auto* stray = lost->GetBehaviour<NavigationAgent>();
    EXPECT_FALSE(stray->isOnNavigationMesh());
    // Asserted rather than expected, because the next lines index into the list.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"Lost\""), std::string::npos) << log.errors()[0];
    EXPECT_NE(log.errors()[0].find("no navmesh within"), std::string::npos) << log.errors()[0];
    EXPECT_FALSE(stray->SetDestination({0, 0, 0}));
    EXPECT_EQ(log.errors().size(), 2u) << "SetDestination off the mesh is reported";
    EXPECT_FALSE(stray->pathPending());
    EXPECT_EQ(stray->remainingDistance(), math::kInfinity);
}

TEST_F(NavigationSystemTest, AgentsCrossingEachOtherKeepApart) {
    Load(FieldScene(AgentObject(3, "A", {6, 0, 4}) + AgentObject(4, "B", {18, 0, 4}) +
                    AgentObject(5, "C", {12, 0, -2}) + AgentObject(6, "D", {12, 0, 10})));
    const char* names[] = {"A", "B", "C", "D"};
    // In the order of names. Each agent starts 6 m from (12, 4) and heads for the opposite side,
    // so at equal speed all four would reach that point together.
    const Vec3 targets[] = {{18, 0, 4}, {6, 0, 4}, {12, 0, 10}, {12, 0, -2}};
    std::vector<SceneObject*> objs;
    for (int i = 0; i < 4; ++i) {
        objs.push_back(engine.Find(names[i]));
        ASSERT_TRUE(objs.back()->GetBehaviour<NavigationAgent>()->SetDestination(targets[i]));
    }
    float closest = 1e9f;
    for (int f = 0; f < 60 * 8; ++f) {
        // Stepped one frame at a time, so that a brief overlap in the middle is not missed.
        engine.Step(kDt);
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                closest = std::min(closest, Distance2D(objs[i]->transform()->position(), objs[j]->transform()->position()));
    }
    // All four meet in the middle if nothing steers them; radius 0.5 each.
    EXPECT_GT(closest, 0.85f);
    // Keeping apart is not enough: the agents must also get past each other and not block one
    // another in the middle.
    for (int i = 0; i < 4; ++i) EXPECT_LT(Distance2D(objs[i]->transform()->position(), targets[i]), 0.3f) << names[i];
}

TEST_F(NavigationSystemTest, MovingObstacleIsSteeredRound) {
    // A parked truck, not carved, right across the way from (6, 0, 4) to (18, 0, 4).
    Load(FieldScene(R"(,
        {"id": 3, "name": "Truck", "transform": {"position": [12, 1, 4], "rotation": [0, 90, 0]},
         "components": [{"type": "NavigationObstacle", "fields": {"size": [2, 2, 5]}}]})" +
                    AgentObject(4, "Car", {6, 0, 4})));
    SceneObject* car = engine.Find("Car");
    ASSERT_TRUE(car->GetBehaviour<NavigationAgent>()->SetDestination({18, 0, 4}));
    // The truck's 5 m runs along x once turned; its footprint is x in 9.5..14.5, z in 3..5.
    float deepest = 0, swerve = 0;
    for (int f = 0; f < 60 * 10; ++f) {
        engine.Step(kDt);
        const Vec3 p = car->transform()->position();
        swerve = std::max(swerve, std::abs(p.z - 4));
        // How far the centre is outside the footprint on each axis, 0 when within it. Both are 0
        // only inside, where the depth is the way to the nearest side: at (12, 3.4) that is
        // min(2.5, 0.4) = 0.4.
        const float dx = std::max(0.0f, std::abs(p.x - 12) - 2.5f), dz = std::max(0.0f, std::abs(p.z - 4) - 1.0f);
        if (dx == 0 && dz == 0) deepest = std::max(deepest, std::min(2.5f - std::abs(p.x - 12), 1.0f - std::abs(p.z - 4)));
    }
    EXPECT_EQ(deepest, 0.0f) << "drove into the truck";
    // The truck's half width of 1 m plus the car's radius of 0.5 m, less 0.1 m tolerance.
    EXPECT_GT(swerve, 1.0f + 0.5f - 0.1f) << "passed beside the truck, clear of its side";
    EXPECT_LT(Distance2D(car->transform()->position(), {18, 0, 4}), 0.3f);
}

TEST_F(NavigationSystemTest, RigidBodyFollowsTheAgentAsIfKinematic) {
    // Nothing solid under the lot: a body left to physics falls.
    Load(FieldScene(R"(,
        {"id": 3, "name": "Car", "transform": {"position": [-10, 0, 10]},
         "components": [{"type": "NavigationAgent"}, {"type": "RigidBody", "fields": {"mass": 1000}},
                        {"type": "BoxCollider", "fields": {"size": [2, 1, 4], "center": [0, 0.5, 0]}}]})" +
                    AgentObject(4, "Worker", {10, 0, 10})));
    SceneObject* car = engine.Find("Car");
    auto* agent = car->GetBehaviour<NavigationAgent>();
    auto* body = car->GetBehaviour<RigidBody>();
    // Already true after loading, before the first frame, so physics gets no step in which to pull
    // the car down.
    EXPECT_TRUE(body->drivenExternally());
    ASSERT_TRUE(agent->SetDestination({10, 0, 15}));
    RunFrames(engine, 120);
    const Vec3 driving = car->transform()->position();
    // From x = -10 it has had 2 s, so more than 5 m of progress is asked for.
    EXPECT_GT(driving.x, -5.0f) << "the agent moved it";
    EXPECT_NEAR(driving.y, 0.0f, 0.15f) << "and gravity did not";
    EXPECT_NEAR(body->position().x, driving.x, 0.2f) << "the body went along";

    agent->SetEnabled(false);
    // Switching the agent off hands the body back at once, without waiting for a navigation stage.
    EXPECT_FALSE(body->drivenExternally());
    // Half a second of free fall is about 1.2 m at normal gravity, enough for the 1 m check below.
    RunFrames(engine, 30);
    EXPECT_LT(car->transform()->position().y, driving.y - 1.0f) << "left to physics, it falls";

    // A body added to a running agent follows it from the next navigation stage.
    SceneObject* worker = engine.Find("Worker");
    auto* late = worker->AddBehaviour<RigidBody>();
    worker->AddBehaviour<BoxCollider>();
    // One frame is needed here, unlike for the car, because this body was not there when the agent
    // was enabled.
    RunFrames(engine, 1);
    EXPECT_TRUE(late->drivenExternally());
    // As long as the car was given to fall, so a body left to physics would show clearly in the
    // height check.
    RunFrames(engine, 30);
    EXPECT_NEAR(worker->transform()->position().y, 0.0f, 0.15f);
}

TEST_F(NavigationSystemTest, ClonedCarsArePlacedAndDriveUntilDestroyed) {
    // The dispatcher's way: a car template cloned at a spawn point off the lot's edge.
    SceneLoader::LoadText(engine, R"({
      "objects": [
        {"id": 1, "name": "Lot", "transform": {"position": [0, -0.1, 0]},
         "components": [{"type": "WalkableSurface", "fields": {"size": [40, 0.2, 40]}}]}],
      "templates": [
        {"id": 10, "name": "Car", "components": [{"type": "NavigationAgent", "fields": {"speed": 6}}]}]
    })");
    SceneObject* tmpl = engine.FindById(10);
    ASSERT_NE(tmpl, nullptr);
    // Both spawn points are 1 m outside the lot. Cloning must enable the agent and move it onto
    // the mesh before returning.
    SceneObject* first = engine.Clone(tmpl, Vec3(-21, 0, 0), math::Identity());
    SceneObject* second = engine.Clone(tmpl, Vec3(21, 0, 5), math::Identity());
    auto* a = first->GetBehaviour<NavigationAgent>();
    auto* b = second->GetBehaviour<NavigationAgent>();
    ASSERT_TRUE(a->isOnNavigationMesh() && b->isOnNavigationMesh());
    EXPECT_NEAR(first->transform()->position().x, -19.5f, 0.3f) << "moved onto the lot's edge";
    EXPECT_EQ(a->speed, 6.0f);
    ASSERT_TRUE(a->SetDestination({15, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-15, 0, 5}));
    RunFrames(engine, 120);
    // Destroyed in the middle of its drive: after 2 s at 6 m/s it has covered at most 12 of about
    // 34 m. Neither second nor b may be used from here on.
    engine.Destroy(second);
    // The first car needs about 34.5 m at 6 m/s, close to 5.8 s, and has 7 s in all.
    RunFrames(engine, 60 * 5);
    EXPECT_LE(a->remainingDistance(), a->stoppingDistance);
    EXPECT_LT(Distance2D(first->transform()->position(), {15, 0, 0}), 0.1f);
    // The destroyed car's agent must have left the crowd as well; otherwise others would go on
    // avoiding something that is not there.
    EXPECT_EQ(nav().crowd()->Count(), 1);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(NavigationSystemTest, GameCodeMovingTheObjectWarpsTheAgent) {
    Load(FieldScene(AgentObject(3, "Worker", {10, 0, 0})));
    SceneObject* worker = engine.Find("Worker");
    auto* agent = worker->GetBehaviour<NavigationAgent>();
    ASSERT_TRUE(agent->SetDestination({10, 0, 15}));
    RunFrames(engine, 30);
    worker->transform()->SetPosition({15, 0, -15});  // e.g. a cut scene putting it elsewhere
    // Two frames are enough for the navigation stage to notice the move, yet too few for the agent
    // to get far from the new place.
    RunFrames(engine, 2);
    EXPECT_LT(Distance2D(worker->transform()->position(), {15, 0, -15}), 0.2f);
    // A move by game code keeps the destination, and the path now leads there from the new
    // position.
    EXPECT_TRUE(agent->hasPath());
    RunFrames(engine, 60 * 12);
    EXPECT_LT(Distance2D(worker->transform()->position(), {10, 0, 15}), 0.3f) << "went on to its destination";

    // Warp, in contrast, drops the path. It also moves the object at once, so the position is
    // checked without running a frame, and it may cross to the other side of the wall.
    ASSERT_TRUE(agent->Warp({-15, 0, 15}));
    EXPECT_LT(Distance2D(worker->transform()->position(), {-15, 0, 15}), 1e-3f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
}

TEST_F(NavigationSystemTest, FieldsComeFromTheSceneFileAndChangesTakeEffect) {
    Load(FieldScene(AgentObject(3, "Car", {-15, 0, 15},
                                R"({"speed": 2, "acceleration": 50, "angularSpeed": 90, "stoppingDistance": 0.5,
                                    "radius": 0.8, "height": 1.5, "autoBraking": false})")));
    auto* agent = engine.Find("Car")->GetBehaviour<NavigationAgent>();
    EXPECT_EQ(agent->speed, 2.0f);
    EXPECT_EQ(agent->angularSpeed, 90.0f);
    EXPECT_EQ(agent->stoppingDistance, 0.5f);
    EXPECT_EQ(agent->radius, 0.8f);
    EXPECT_FALSE(agent->autoBraking);
    // At z = 15 the way passes beyond the wall's end, so the car drives straight and its speed can
    // be compared with the field directly.
    ASSERT_TRUE(agent->SetDestination({15, 0, 15}));
    // With an acceleration of 50 the car reaches 2 m/s within a few frames, and it is still far
    // from its goal 30 m away.
    RunFrames(engine, 60);
    EXPECT_NEAR(glm::length(agent->velocity()), 2.0f, 0.05f);
    agent->speed = 4;  // read by the navigation stage every frame
    RunFrames(engine, 30);
    EXPECT_NEAR(glm::length(agent->velocity()), 4.0f, 0.05f);

    // A bad value is reported once, naming the object and field, and not used.
    agent->speed = -3;
    // Several frames, because the stage reads the field in each of them and must not repeat the
    // error.
    RunFrames(engine, 5);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"Car\""), std::string::npos);
    EXPECT_NE(log.errors()[0].find("speed"), std::string::npos);
}

TEST_F(NavigationSystemTest, SceneLoadsBuildTheirOwnNavmesh) {
    Load(FieldScene(AgentObject(3, "Car", {-10, 0, -10})));
    // Taken as a baseline, so that the check below counts only what the second load adds.
    const int builds = nav().buildCount();
    NavigationHit hit;
    EXPECT_FALSE(NavigationMesh::NearestPoint({50, 0, 0}, 1, hit));

    // The next scene: a lot elsewhere, and no wall.
    SceneLoader::LoadText(engine, R"({"objects": [
        {"id": 1, "name": "Lot2", "transform": {"position": [50, 0, 0]},
         "components": [{"type": "WalkableSurface", "fields": {"size": [20, 0, 20]}}]}]})");
    EXPECT_EQ(nav().buildCount(), builds + 1) << "built once for the new scene";
    EXPECT_TRUE(NavigationMesh::NearestPoint({50, 0, 0}, 1, hit));
    // A spot on the first scene's lot: the old mesh must be gone, not merged with the new one.
    EXPECT_FALSE(NavigationMesh::NearestPoint({-10, 0, -10}, 1, hit));

    // Put together in code, then rebuilt on request.
    SceneObject* extra = engine.CreateSceneObject("Extra");
    extra->transform()->SetPosition({0, 0, 0});
    extra->AddBehaviour<WalkableSurface>()->size = {10, 0, 10};
    // Adding a surface in code does not trigger a build, so callers that add several can rebuild
    // once at the end.
    EXPECT_FALSE(NavigationMesh::NearestPoint({0, 0, 0}, 1, hit)) << "not part of the mesh until rebuilt";
    NavigationMesh::Rebuild();
    EXPECT_TRUE(NavigationMesh::NearestPoint({0, 0, 0}, 1, hit));
}

TEST_F(NavigationSystemTest, BadSurfacesAreReportedWithTheirObject) {
    // A scene file cannot hold a size or a voxel size out of its limit (see the invalid-input
    // test); game code can set one, and the build reports it and leaves the surface out.
    Load(R"({"objects": [
        {"id": 1, "name": "Road", "components": [{"type": "WalkableSurface"}]},
        {"id": 2, "name": "Yard", "components": [{"type": "WalkableSurface", "enabled": false, "fields": {"size": [4, 0, 4]}}]},
        {"id": 3, "name": "Lot", "components": [{"type": "WalkableSurface", "enabled": false, "fields": {"size": [10, 0, 10]}}]}
    ]})");
    auto* yard = engine.Find("Yard")->GetBehaviour<WalkableSurface>();
    auto* lot = engine.Find("Lot")->GetBehaviour<WalkableSurface>();
    // The bad values are set before enabling, so the surfaces are never active with good ones.
    yard->size = {-4, 0, 4};
    lot->voxelSize = 0;
    yard->SetEnabled(true);
    lot->SetEnabled(true);
    // Road is active from the start, so anything the load reported about it is dropped and only
    // the rebuild's errors are counted.
    log.Clear();
    nav().Rebuild();
    const auto errors = log.errors();
    // One error for each surface, in the order of the scene's objects: a bad surface must not keep
    // the following ones from being checked.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("\"Road\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("BoxCollider"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("WalkableSurface on \"Yard\": field \"size\": each value must be at least 0, got [-4, 0, 4]"),
              std::string::npos)
        << errors[1];
    EXPECT_NE(errors[2].find("\"Lot\""), std::string::npos) << errors[2];
    EXPECT_NE(errors[2].find("field \"voxelSize\": must be above 0, got 0"), std::string::npos) << errors[2];
    NavigationHit hit;
    // Lot still has a valid 10 m size around the origin, so a hit here would mean that a rejected
    // surface was built after all.
    EXPECT_FALSE(NavigationMesh::NearestPoint({0, 0, 0}, 1, hit)) << "no half-built mesh";
}

}  // namespace
}  // namespace rs
