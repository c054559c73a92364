// The waypoint procession: spawning spaced in time, even spread along the closed loop, the wrap
// onto the closing segment, and the paths that cannot be travelled.
#include <cmath>
#include <string>

#include "BehaviourFixture.h"
#include "behaviours/input/Waypoints.h"

namespace rs::testing {
namespace {

// Waypoints 21.. at `corners`, a mover (id 10) sending clones of template 90 round them.
std::string Path(const std::vector<Vec3>& corners, const std::string& fields) {
    std::string objects, ids;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vec3& c = corners[i];
        const std::string id = std::to_string(21 + i);
        objects += R"({"id": )" + id + R"(, "name": "W)" + std::to_string(i) + R"(", "transform": {"position": [)" +
                   std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + "]}}, ";
        ids += (i ? ", " : "") + id;
    }
    return objects + R"({"id": 10, "name": "Mover", "components": [{"type": "Waypoints", "fields": {
               "waypoints": [)" + ids + R"(], "objectTemplate": 90)" + (fields.empty() ? "" : ", " + fields) + "}}]}";
}
constexpr const char* kTraveller = R"({"id": 90, "name": "Car"})";

// Distance along the 10 × 10 square (0,0,0) → (10,0,0) → (10,0,10) → (0,0,10) → back.
float AlongSquare(const Vec3& p) {
    if (std::fabs(p.z) < 1e-3f) return p.x;
    if (std::fabs(p.x - 10) < 1e-3f) return 10 + p.z;
    if (std::fabs(p.z - 10) < 1e-3f) return 20 + (10 - p.x);
    return 30 + (10 - p.z);
}

class WaypointsTest : public BehaviourScene {};

TEST_F(WaypointsTest, FiveObjectsOnA40MetreSquareEndUp8MetresApart) {
    Load(Path({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, R"("speed": 2)"), kTopDownCamera, kTraveller);
    auto* mover = Get<Waypoints>(10);
    EXPECT_FLOAT_EQ(mover->GetTotalDistance(), 40);
    Frames();
    ASSERT_EQ(mover->objects.size(), 1u);
    Frames(4 * 60 - 1);  // the interval is 40 / (2 × 5) = 4 s
    EXPECT_EQ(mover->objects.size(), 1u);
    Frames(2);
    EXPECT_EQ(mover->objects.size(), 2u);
    Frames(16 * 60 - 4 * 60 - 1);  // 16 s in all
    ASSERT_EQ(mover->objects.size(), 5u);
    for (size_t i = 0; i + 1 < 5; ++i) {
        const float ahead = AlongSquare(mover->objects[i]->transform()->position());
        const float behind = AlongSquare(mover->objects[i + 1]->transform()->position());
        EXPECT_NEAR(std::fmod(ahead - behind + 40, 40.0f), 8, 0.05f) << "objects " << i << " and " << i + 1;
    }
    // The first has come 32 m: past the last waypoint, on the closing segment home, facing it.
    const Transform* first = mover->objects[0]->transform();
    ExpectNear(first->position(), {0, 0, 8}, 0.05f);
    ExpectNear(first->forward(), {0, 0, -1}, 1e-3f, "faces the way it goes");
    ExpectNear(mover->objects[4]->transform()->position(), {0, 0, 0}, 0.05f, "the last has just set off");
    for (const auto& o : mover->objects) EXPECT_EQ(o->transform()->parent(), nullptr);

    // Round and round: after another lap everything is where it was.
    const Vec3 before = first->position();
    Frames(20 * 60);
    ExpectNear(first->position(), before, 0.05f);
}

TEST_F(WaypointsTest, MovingAWaypointReshapesThePathAtOnce) {
    Load(Path({{0, 0, 0}, {10, 0, 0}}, R"("speed": 2, "numberOfObjects": 1)"), kTopDownCamera, kTraveller);
    auto* mover = Get<Waypoints>(10);
    EXPECT_FLOAT_EQ(mover->GetTotalDistance(), 20) << "there and back";
    Frames(60);
    Obj(22)->transform()->SetPosition({0, 0, 10});
    ExpectNear(mover->GetPositionAtDistance(5), {0, 0, 5}, 1e-5f);
    Frames();
    EXPECT_NEAR(mover->objects[0]->transform()->position().x, 0, 1e-5f) << "now on the new segment";
}

struct StillCase {
    const char* name;
    std::vector<Vec3> corners;
    const char* fields;
    size_t clones;  // after 10 s
};

void PrintTo(const StillCase& c, std::ostream* os) { *os << c.name; }

class StandsStill : public BehaviourScene, public ::testing::WithParamInterface<StillCase> {};

// A mover with nowhere to go must neither hang nor drift: its clones stand at the first waypoint.
TEST_P(StandsStill, AtTheFirstWaypoint) {
    const StillCase& c = GetParam();
    Load(Path(c.corners, c.fields), kTopDownCamera, kTraveller);
    Frames(600);
    auto* mover = Get<Waypoints>(10);
    ASSERT_EQ(mover->objects.size(), c.clones);
    for (const auto& o : mover->objects) ExpectNear(o->transform()->position(), c.corners[0], 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandsStill,
    ::testing::Values(
        // The interval is infinite: only the first is sent.
        StillCase{"SpeedZero", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, R"("speed": 0, "numberOfObjects": 3)", 1},
        // A path of length 0 cannot be wrapped: everyone waits at its only point.
        StillCase{"AllWaypointsAtOnePoint", {{3, 0, 3}, {3, 0, 3}, {3, 0, 3}}, R"("speed": 2, "numberOfObjects": 3)", 3},
        StillCase{"ASingleWaypoint", {{-2, 0, 1}}, R"("speed": 5, "numberOfObjects": 2)", 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WaypointsTest, ADestroyedWaypointDropsOutOfThePath) {
    Load(Path({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, R"("speed": 1, "numberOfObjects": 1)"), kTopDownCamera, kTraveller);
    Frames();
    Destroy(Obj(23));
    Frames();
    EXPECT_FLOAT_EQ(Get<Waypoints>(10)->GetTotalDistance(), 20);
    Frames(60);
    EXPECT_NEAR(Get<Waypoints>(10)->objects[0]->transform()->position().z, 0, 1e-5f);
}

TEST_F(WaypointsTest, ALoadedListWithAHoleIsReported) {
    try {
        Load(R"({"id": 10, "components": [{"type": "Waypoints", "fields": {"waypoints": [null]}}]})");
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("waypoints"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rs::testing
