// Detour crowd agents with our semantics: pending paths, remaining distance, stopping distance,
// avoidance, partial paths, stop and resume, growth and re-binding to a rebuilt mesh.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "NavFixtures.h"
#include "platform/navigation/detail/NavCrowd.h"
#include "platform/navigation/detail/NavigationMeshBuilder.h"
#include "platform/navigation/detail/NavigationMeshData.h"

namespace rs::detail {
namespace {

using rs::testing::CrossesWall;
using rs::testing::FieldWithWall;

// Builds meshes from box geometry, puts agents on them through NavCrowd and steps the crowd at 60
// updates a second. An agent goes from Add to SetDestination, then Update until its path is no
// longer pending, then more updates until Arrived. Tests wait for the pending state to clear
// before they trust a remaining distance, since it reads infinity until then. Loops that wait
// carry a limit, so an agent that gets stuck fails a check and does not hang the run.
constexpr float kDt = 1.0f / 60.0f;
// How far Add, Warp and Rebind may look for mesh around a point. Tests of failure use points much
// further off than this.
const glm::vec3 kSearch(2.0f);

std::unique_ptr<NavigationMeshData> Build(const NavGeometry& g) { return NavigationMeshBuilder::Build(g, NavBuildSettings{}); }

// Leaves out y, the height, so that an agent's offset from the ground does not count as distance.
float Distance2D(const glm::vec3& a, const glm::vec3& b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

TEST(NavCrowd, ReachesTargetRoundTheWallAndStopsWithinStoppingDistance) {
    auto mesh = Build(FieldWithWall());
    // Zero asks the agent to reach the point itself; 1.5 asks it to halt early.
    for (float stopping : {0.0f, 1.5f}) {
        SCOPED_TRACE(stopping);
        NavCrowd crowd(*mesh);
        NavAgentParams p;
        p.stoppingDistance = stopping;
        const glm::vec3 start(-10, 0, -10), target(10, 0, -10);
        const auto id = crowd.Add(start, p, kSearch);
        ASSERT_NE(id, NavCrowd::kNoAgent);
        EXPECT_EQ(crowd.PathStatus(id), NavPathStatus::None);
        EXPECT_EQ(crowd.RemainingDistance(id), 0.0f);

        ASSERT_TRUE(crowd.SetDestination(id, target));
        EXPECT_TRUE(crowd.PathPending(id));
        // An unknown distance reads as infinity, so code that compares it with the stopping
        // distance cannot take a pending path for an arrival.
        EXPECT_EQ(crowd.RemainingDistance(id), std::numeric_limits<float>::infinity());

        int frames = 0;
        while (crowd.PathPending(id) && frames < 10) crowd.Update(kDt), ++frames;
        ASSERT_FALSE(crowd.PathPending(id)) << "path still pending after 10 updates";
        EXPECT_EQ(crowd.PathStatus(id), NavPathStatus::Complete);
        // The mesh's own path query serves as the yardstick for the length the crowd reports.
        const float planned = mesh->FindPath(start, target).Length();
        float last = crowd.RemainingDistance(id);
        EXPECT_NEAR(last, planned, 0.5f);

        glm::vec3 prev = crowd.Position(id);
        float time = 0;
        while (!crowd.Arrived(id) && time < 30) {
            crowd.Update(kDt);
            time += kDt;
            const glm::vec3 now = crowd.Position(id);
            // Tests the segment walked in this update, not just its end, so a step that jumps
            // across the wall is caught as well.
            ASSERT_FALSE(CrossesWall(prev, now)) << "walked through the wall at t = " << time;
            prev = now;
            const float remaining = crowd.RemainingDistance(id);
            // The 0.02 allows small corrections at corners while a real detour or turning back
            // still fails.
            ASSERT_LE(remaining, last + 0.02f) << "remaining distance rose at t = " << time;
            last = remaining;
        }
        ASSERT_TRUE(crowd.Arrived(id)) << "not there after 30 s";
        // Distance over top speed is the least possible time; the 3 s added below leave room for
        // speeding up, turning and braking.
        EXPECT_GT(time, (planned - stopping) / p.speed);  // no faster than top speed all the way
        EXPECT_LT(time, (planned - stopping) / p.speed + 3.0f);  // nor dawdling at the end
        EXPECT_LE(crowd.RemainingDistance(id), stopping);
        // With a stopping distance of 1.5 the agent must end between 1.2 and 1.5 from the target
        // along its path. With 0 the check above requires a remaining distance of exactly 0.
        EXPECT_GT(crowd.RemainingDistance(id), stopping - 0.3f);  // stopped at the distance, not before

        // At rest, and it stays put.
        for (int i = 0; i < 60; ++i) crowd.Update(kDt);
        EXPECT_LT(glm::length(crowd.Velocity(id)), 0.01f);
        EXPECT_LE(Distance2D(crowd.Position(id), target), stopping + 1e-3f);
        EXPECT_FALSE(crowd.PathPending(id));
    }
}

TEST(NavCrowd, AgentsSwappingPlacesKeepApart) {
    auto mesh = Build(FieldWithWall(false));
    // Agents 5 to 8 force the growth, and ids handed out before it must stay valid, since they are
    // used for the rest of the test.
    NavCrowd crowd(*mesh, 4);  // grows past 4 on the way
    NavAgentParams p;
    const int n = 8;
    const glm::vec3 centre(0, 0, 0);
    std::vector<NavCrowd::AgentId> ids;
    std::vector<glm::vec3> targets;
    for (int i = 0; i < n; ++i) {
        const float a = 2 * 3.14159265f * i / n;
        const glm::vec3 at = centre + 7.0f * glm::vec3(std::cos(a), 0, std::sin(a));
        ids.push_back(crowd.Add(at, p, kSearch));
        ASSERT_NE(ids.back(), NavCrowd::kNoAgent);
        // Mirrors the start through the centre: an agent at (7, 0, 0) heads for (-7, 0, 0).
        targets.push_back(centre - (at - centre));
    }
    EXPECT_EQ(crowd.Count(), n);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(crowd.SetDestination(ids[i], targets[i]));

    float closest = 1e9f;
    float time = 0;
    auto allArrived = [&] {
        for (auto id : ids)
            if (!crowd.Arrived(id)) return false;
        return true;
    };
    while (!allArrived() && time < 30) {
        crowd.Update(kDt);
        time += kDt;
        // Compares the 28 pairs after each update, because the closest approach happens midway and
        // is gone by the time the agents arrive. Neighbours start about 5.4 apart, so a small
        // value comes from the crossing.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                closest = std::min(closest, Distance2D(crowd.Position(ids[i]), crowd.Position(ids[j])));
    }
    EXPECT_TRUE(allArrived()) << "not all there after 30 s";
    // Straight lines would all meet in the middle; avoidance keeps them (nearly) a diameter apart.
    EXPECT_GT(closest, 0.85f * 2 * p.radius);
    for (int i = 0; i < n; ++i) EXPECT_LT(Distance2D(crowd.Position(ids[i]), targets[i]), 0.6f) << "agent " << i;
}

TEST(NavCrowd, UnreachableDestinationEndsAtTheNearestPoint) {
    NavGeometry g = FieldWithWall(false);
    g.AddBox(glm::mat4(1), {30, -0.1f, 0}, {6, 0.2f, 6});  // an island off the field
    auto mesh = Build(g);
    NavCrowd crowd(*mesh);
    const auto id = crowd.Add({10, 0, 0}, NavAgentParams{}, kSearch);
    // A refused destination leaves the agent without one, so callers must look at the result.
    EXPECT_FALSE(crowd.SetDestination(id, {100, 0, 0})) << "nothing near that point";
    EXPECT_FALSE(crowd.HasDestination(id));
    // The island has mesh, so the point is accepted; that no way leads there shows up later, as a
    // partial path.
    ASSERT_TRUE(crowd.SetDestination(id, {30, 0, 0}));
    for (int i = 0; i < 60 * 10 && !crowd.Arrived(id); ++i) crowd.Update(kDt);
    ASSERT_TRUE(crowd.Arrived(id));
    EXPECT_EQ(crowd.PathStatus(id), NavPathStatus::Partial);
    EXPECT_NEAR(crowd.Position(id).x, 19.5f, 0.3f);
    // The agent stands about 10.5 short of the island's centre, yet the distance is near 0 and
    // Arrived is true. The path status is what tells this from reaching the goal.
    EXPECT_LT(crowd.RemainingDistance(id), 0.05f);  // along the path, which ends at the edge
}

TEST(NavCrowd, StoppedAgentHoldsItsDestinationAndResumes) {
    auto mesh = Build(FieldWithWall());
    NavCrowd crowd(*mesh);
    const auto id = crowd.Add({-10, 0, -10}, NavAgentParams{}, kSearch);
    ASSERT_TRUE(crowd.SetDestination(id, {10, 0, -10}));
    for (int i = 0; i < 120; ++i) crowd.Update(kDt);
    crowd.SetStopped(id, true);
    // One second to brake before the position is noted; otherwise the slowing down would count as
    // drift.
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    const glm::vec3 held = crowd.Position(id);
    const float remaining = crowd.RemainingDistance(id);
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    EXPECT_LT(glm::distance(crowd.Position(id), held), 1e-3f);
    EXPECT_LT(glm::length(crowd.Velocity(id)), 1e-3f);
    EXPECT_TRUE(crowd.IsStopped(id));
    EXPECT_FALSE(crowd.PathPending(id));
    EXPECT_NEAR(crowd.RemainingDistance(id), remaining, 1e-3f);
    // The straight line from start to target is 20, so more than that after two seconds of walking
    // means the distance follows the path.
    EXPECT_GT(remaining, 20.0f);  // still the way round the wall

    crowd.SetStopped(id, false);
    // No new SetDestination is made: the stopped agent kept its target and its path.
    for (int i = 0; i < 60 * 30 && !crowd.Arrived(id); ++i) crowd.Update(kDt);
    EXPECT_TRUE(crowd.Arrived(id));
}

TEST(NavCrowd, WarpAndResetPathDropTheDestination) {
    auto mesh = Build(FieldWithWall());
    NavCrowd crowd(*mesh);
    const auto id = crowd.Add({-10, 0, -10}, NavAgentParams{}, kSearch);
    ASSERT_TRUE(crowd.SetDestination(id, {10, 0, -10}));
    for (int i = 0; i < 30; ++i) crowd.Update(kDt);

    EXPECT_FALSE(crowd.Warp(id, {100, 0, 0}, kSearch)) << "no mesh there";
    // A failed warp must change nothing, so the old destination is still there.
    EXPECT_TRUE(crowd.HasDestination(id));
    // The point lies 3 above the ground, beyond the usual reach of 2, hence the wider search. The
    // agent lands on the mesh below with x unchanged.
    ASSERT_TRUE(crowd.Warp(id, {5, 3, 5}, glm::vec3(5)));
    EXPECT_NEAR(crowd.Position(id).x, 5, 1e-3f);
    EXPECT_NEAR(crowd.Position(id).y, 0, 0.15f);
    EXPECT_FALSE(crowd.HasDestination(id));
    EXPECT_EQ(glm::length(crowd.Velocity(id)), 0.0f);

    ASSERT_TRUE(crowd.SetDestination(id, {5, 0, 15}));
    for (int i = 0; i < 30; ++i) crowd.Update(kDt);
    crowd.ResetPath(id);
    // ResetPath lets the agent slow down over the next updates, so speed is checked after a second
    // and against a small bound; after Warp it is exactly 0 at once.
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    EXPECT_FALSE(crowd.HasDestination(id));
    EXPECT_EQ(crowd.RemainingDistance(id), 0.0f);
    EXPECT_LT(glm::length(crowd.Velocity(id)), 0.01f);
}

TEST(NavCrowd, RebindingToARebuiltMeshKeepsAgentsGoing) {
    auto walled = Build(FieldWithWall());
    auto open = Build(FieldWithWall(false));
    NavCrowd crowd(*walled);
    const auto id = crowd.Add({-10, 0, -10}, NavAgentParams{}, kSearch);
    ASSERT_TRUE(crowd.SetDestination(id, {10, 0, -10}));
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    const float roundTheWall = crowd.RemainingDistance(id);
    const glm::vec3 at = crowd.Position(id);

    // Rebind returns the ids of agents it could not place on the new mesh, so an empty result
    // means this one was carried over.
    EXPECT_TRUE(crowd.Rebind(*open, kSearch).empty());
    EXPECT_LT(glm::distance(crowd.Position(id), at), 0.05f);
    // The old path belongs to the old mesh, so a new one may be pending for some updates, with the
    // distance infinite meanwhile.
    for (int i = 0; i < 10 && crowd.PathPending(id); ++i) crowd.Update(kDt);
    // The wall is gone: the way is now about straight.
    EXPECT_LT(crowd.RemainingDistance(id), roundTheWall - 10);
    EXPECT_NEAR(crowd.RemainingDistance(id), glm::distance(crowd.Position(id), glm::vec3(10, 0, -10)), 0.5f);
    for (int i = 0; i < 60 * 20 && !crowd.Arrived(id); ++i) crowd.Update(kDt);
    EXPECT_TRUE(crowd.Arrived(id));

    // A mesh with nothing near the agent loses it.
    NavGeometry far;
    far.AddBox(glm::mat4(1), {200, 0, 0}, {10, 0, 10});
    auto elsewhere = Build(far);
    const auto lost = crowd.Rebind(*elsewhere, kSearch);
    ASSERT_EQ(lost.size(), 1u);
    // The lost agent is already removed when Rebind returns; the caller has the id to drop and
    // nothing to remove.
    EXPECT_EQ(lost[0], id);
    EXPECT_FALSE(crowd.Contains(id));
    EXPECT_EQ(crowd.Count(), 0);
}

// NavigationAgent keeps its declared limits before parameters reach the crowd: a bad one here is a
// platform fault, stopped by an assertion that names it.
TEST(NavCrowdDeathTest, BadParametersAreAssertionsNamingTheParameter) {
    RS_ASSERTION_TEST();
    // The block runs in a child process that must die with this text in its error output, so the
    // mesh and crowd are built inside it.
    EXPECT_DEATH(
        {
            auto mesh = Build(FieldWithWall());
            NavCrowd crowd(*mesh);
            NavAgentParams p;
            p.speed = -1;
            crowd.Add({0, 0, 15}, p, kSearch);
        },
        "navigation agent: speed must be >= 0");
}

TEST(NavCrowd, NoAgentIsPlacedOffTheMesh) {
    auto mesh = Build(FieldWithWall());
    NavCrowd crowd(*mesh);
    // Add does not pull a far point to the field's edge; it returns kNoAgent, which callers must
    // test before using the id.
    EXPECT_EQ(crowd.Add({0, 0, 100}, NavAgentParams{}, kSearch), NavCrowd::kNoAgent) << "placed off the mesh";
}

}  // namespace
}  // namespace rs::detail
