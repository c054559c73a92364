// The Recast build of our walkable geometry and the point and path queries on it.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

#include "NavFixtures.h"
#include "platform/navigation/detail/NavigationMeshBuilder.h"
#include "platform/navigation/detail/NavigationMeshData.h"

namespace rs::detail {
namespace {

using rs::testing::CrossesWall;
using rs::testing::FieldWithWall;
using rs::testing::kWallEndZ;

// Holds one mesh of the walled field, built before the suite's first test and shared by all of
// them. The tests only query it, so their order does not matter; a test that needs other geometry
// or settings has to build its own mesh.
class FieldWithWallMesh : public ::testing::Test {
protected:
    // release() hands ownership from the returned smart pointer to the raw static, so
    // TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { mesh_ = NavigationMeshBuilder::Build(FieldWithWall(), NavBuildSettings{}).release(); }
    static void TearDownTestSuite() {
        delete mesh_;
        mesh_ = nullptr;
    }
    static NavigationMeshData* mesh_;
};
NavigationMeshData* FieldWithWallMesh::mesh_ = nullptr;

TEST_F(FieldWithWallMesh, IsTiledAndCoversTheField) {
    // 40 m at 0.2 m cells in tiles of 128 cells: 2 x 2 tiles.
    EXPECT_EQ(mesh_->TileCount(), 4);
    EXPECT_GT(mesh_->PolyCount(), 0);
    // Probes on both sides of the wall, 1 m from its face at x = -0.5, and beyond its end at z =
    // 12. The 0.3 m radius is small enough that a hit must come from mesh right at the probe.
    for (const glm::vec3 p : {glm::vec3(-15, 0, -15), glm::vec3(15, 0, 15), glm::vec3(-1.5f, 0, 0), glm::vec3(0, 0, 16)}) {
        auto hit = mesh_->NearestPoint(p, 0.3f);
        ASSERT_TRUE(hit) << p.x << ", " << p.z;
        EXPECT_NEAR(hit->position.y, 0.0f, 0.15f);
    }
}

TEST_F(FieldWithWallMesh, NearestPointWithinRadius) {
    // The mesh stops an agent radius short of the field's edges and the wall, so the expected
    // points below are derived from it.
    const float r = NavBuildSettings{}.agentRadius;
    struct Case {
        const char* what;
        glm::vec3 point;
        float radius;
        bool found;
        glm::vec3 expected;  // checked on x and z when found
    };
    // The radius is measured to the mesh, not to the geometry. From x = 22 the nearest mesh is at
    // 20 - r, which is 2 + r away: radius 3 reaches it when r is below 1, radius 2 cannot. From x
    // = 0.2 inside the wall the +x side is the nearer one, 0.3 + r away.
    const Case cases[] = {
        {"above the floor", {5, 1.5f, 5}, 2, true, {5, 0, 5}},
        {"below the floor", {5, -1, 5}, 2, true, {5, 0, 5}},
        {"off the edge, within radius", {22, 0, 3}, 3, true, {20 - r, 0, 3}},
        {"off the edge, beyond radius", {22, 0, 3}, 2, false, {}},
        {"far away", {100, 0, 0}, 15, false, {}},
        {"inside the wall, reaching its side", {0.2f, 0, -5}, 1.5f, true, {0.5f + r, 0, -5}},
        {"inside the wall, not reaching", {0.2f, 0, -5}, 0.5f, false, {}},
        {"just on the mesh", {3, 0, 3}, 0.2f, true, {3, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = mesh_->NearestPoint(c.point, c.radius);
        ASSERT_EQ(hit.has_value(), c.found);
        // A miss carries no position, so the checks below apply to hits only.
        if (!hit) continue;
        // Edges sit on the voxel grid: within a cell or so of the ideal line.
        EXPECT_NEAR(hit->position.x, c.expected.x, 0.3f);
        EXPECT_NEAR(hit->position.z, c.expected.z, 0.3f);
        EXPECT_NEAR(hit->position.y, 0.0f, 0.15f);
        // The distance is three-dimensional, so the height of the points above and below the floor
        // counts against the radius too.
        EXPECT_LE(glm::distance(hit->position, c.point), c.radius + 1e-4f);
    }
}

TEST_F(FieldWithWallMesh, PathGoesRoundTheWall) {
    const glm::vec3 from(-10, 0, -10), to(10, 0, -10);
    const NavPath path = mesh_->FindPath(from, to);
    // Start, at least one turn and goal. This also guards the front() and back() calls below.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_FALSE(path.partial);
    for (size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_FALSE(CrossesWall(path.corners[i - 1], path.corners[i])) << "segment " << i;
    // Round the wall's end at z = 12 plus clearance: at least the two straight legs to it.
    const float around = 2 * std::hypot(10.0f, kWallEndZ + 10);
    // Each leg is hypot(10, 22), about 24.17 m, so the length must lie between 48.3 and 51.3 m. A
    // path through the wall would be 20 m.
    EXPECT_GT(path.Length(), around);
    EXPECT_LT(path.Length(), around + 3);
    EXPECT_NEAR(path.corners.front().x, from.x, 0.01f);
    EXPECT_NEAR(path.corners.back().x, to.x, 0.01f);
}

TEST(NavigationMeshBuild, BoxesOfAnyPoseAreWalkableOnTop) {
    struct Case {
        const char* what;
        glm::mat4 world;
        glm::vec3 size;
        glm::vec3 inside;   // world point on the top face
        glm::vec3 outside;  // world point inside the box's bounds but off its top face
    };
    // The turned square reaches 5 * sqrt(2), about 7.07 m, along the axes. So (0, 5.5) is on it
    // although an unturned box ends at 5, and (6, 6) is off it although its bounding square covers
    // that point.
    const glm::mat4 turned = glm::rotate(glm::mat4(1), glm::radians(45.0f), glm::vec3(0, 1, 0));
    // A negative scale reverses the winding of transformed triangles, which could leave the top
    // face looking down and so not walkable.
    const glm::mat4 mirrored = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
    const glm::mat4 raised = glm::translate(glm::mat4(1), glm::vec3(3, 2, -4));
    const Case cases[] = {
        {"flat quad", glm::mat4(1), {10, 0, 10}, {2, 0, 2}, {6, 0, 0}},
        {"turned 45 degrees", turned, {10, 0.5f, 10}, {0, 0.25f, 5.5f}, {6, 0.25f, 6}},
        {"mirrored", mirrored, {10, 1, 4}, {-3, 0.5f, 0}, {0, 0.5f, 3.5f}},
        {"raised", raised, {6, 1, 6}, {3, 2.5f, -4}, {3, 2.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavGeometry g;
        g.AddBox(c.world, glm::vec3(0), c.size);
        auto mesh = NavigationMeshBuilder::Build(g, NavBuildSettings{});
        ASSERT_FALSE(mesh->Empty());
        auto on = mesh->NearestPoint(c.inside, 0.2f);
        ASSERT_TRUE(on);
        EXPECT_NEAR(on->position.y, c.inside.y, 0.15f);
        // The radius has to stay below the gap between the outside point and the top face, or the
        // edge would be found from there.
        EXPECT_FALSE(mesh->NearestPoint(c.outside, 0.2f));
    }
}

TEST(NavigationMeshBuild, EmptyGeometryGivesAnEmptyMesh) {
    // Building from nothing still returns a mesh object, and its queries answer with no hit and no
    // corners, even for a 100 m radius.
    auto mesh = NavigationMeshBuilder::Build(NavGeometry{}, NavBuildSettings{});
    EXPECT_TRUE(mesh->Empty());
    EXPECT_FALSE(mesh->NearestPoint(glm::vec3(0), 100));
    EXPECT_TRUE(mesh->FindPath(glm::vec3(0), glm::vec3(1)).corners.empty());
}

TEST(NavigationMeshBuild, UnreachableGoalGivesAPartialPath) {
    NavGeometry g = FieldWithWall(false);
    g.AddBox(glm::mat4(1), {30, -0.1f, 0}, {6, 0.2f, 6});  // an island 7 m off the field's edge
    auto mesh = NavigationMeshBuilder::Build(g, NavBuildSettings{});
    auto from = mesh->FindNearest({0, 0, 0}, glm::vec3(1));
    auto to = mesh->FindNearest({30, 0, 0}, glm::vec3(1));
    // Both ends must lie on the mesh, so that the partial flag below comes from the gap between
    // the two areas and not from a missing end.
    ASSERT_TRUE(from && to);
    const NavPath path = mesh->FindPath(*from, *to);
    EXPECT_TRUE(path.partial);
    ASSERT_FALSE(path.corners.empty());
    // The path stops at the field's near edge: 20 less about 0.5 m of clearance.
    EXPECT_NEAR(path.corners.back().x, 19.5f, 0.3f);
}

// WalkableSurface keeps its declared limits before settings reach the builder: settings out of
// range here are a platform fault, stopped by an assertion that names the setting.
TEST(NavigationMeshBuildDeathTest, BadSettingsAreAssertionsNamingTheSetting) {
    RS_ASSERTION_TEST();
    struct Case {
        const char* field;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(NavBuildSettings&);
    };
    // NAN is among the values because it fails every ordered comparison: a check written as "value
    // < 0" would let it through.
    const Case cases[] = {
        {"cellSize", [](NavBuildSettings& s) { s.cellSize = 0; }},
        {"cellHeight", [](NavBuildSettings& s) { s.cellHeight = -1; }},
        {"agentRadius", [](NavBuildSettings& s) { s.agentRadius = -0.5f; }},
        {"agentHeight", [](NavBuildSettings& s) { s.agentHeight = 0.1f; }},
        {"agentMaxClimb", [](NavBuildSettings& s) { s.agentMaxClimb = NAN; }},
        {"agentMaxSlope", [](NavBuildSettings& s) { s.agentMaxSlope = 90; }},
        {"tileSize", [](NavBuildSettings& s) { s.tileSize = 8; }},
    };
    for (const Case& c : cases) {
        // Fresh defaults for each case, so that the named field is the only bad one.
        NavBuildSettings s;
        c.spoil(s);
        // The build runs in a child process, whose error output must match the given pattern.
        EXPECT_DEATH(NavigationMeshBuilder::Build(FieldWithWall(), s),
                     std::string("navmesh build settings: ") + c.field)
            << c.field;
    }
}

TEST(NavigationMeshBuild, BadGeometryIsRefused) {
    // Bad input is refused as it is added, before any build: a negative size, a vertex that is not
    // a number, and a carve outline of two points, which encloses no area.
    NavGeometry g;
    EXPECT_THROW(g.AddBox(glm::mat4(1), glm::vec3(0), {1, -1, 1}), std::invalid_argument);
    EXPECT_THROW(g.AddTriangle({0, 0, 0}, {NAN, 0, 0}, {1, 0, 1}), std::invalid_argument);
    EXPECT_THROW(g.AddCarveVolume({{{0, 0}, {1, 0}}, 0, 1}), std::invalid_argument);
}

}  // namespace
}  // namespace rs::detail
