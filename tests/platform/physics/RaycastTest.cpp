// Raycasts and collider bounds through the behaviours.
#include "PhysicsFixture.h"
#include "platform/physics/MeshCollider.h"

namespace rs::testing {
namespace {

using RaycastTest = PhysicsScene;

// No frame is stepped in this test, so each query has to take in the objects, bodies and settings
// made since the last one by itself.
TEST_F(RaycastTest, RaycastAllReturnsEveryColliderOnceNearestFirst) {
    // Along +z: a crate on a body, a trigger zone, a scaled and turned box, a floor mesh below the
    // far end, and a box off to the side.
    SceneObject* crate = Referable("Crate", {0, 0, 2.5f});
    // Half of the 1 m box lies in front of its centre, so the ray meets it at 2.5 - 0.5 = 2.
    BoxCollider* crateBox = Box(crate, Vec3(1));
    RigidBody* crateRb = Body(crate, true);
    SceneObject* zone = Referable("Zone", {0, 0, 5});
    BoxCollider* zoneBox = Box(zone, Vec3(1), /*trigger=*/true);
    SceneObject* post = Referable("Post", {0, 0, 8});
    post->transform()->SetRotation(math::Euler(0, 45, 0));
    post->transform()->SetLocalScale(Vec3(2));
    // Size 0.5 under scale 2 gives a 1 m cube. Turned by 45 degrees it points an edge at the ray,
    // half a diagonal before the centre: 8 - 0.5 * sqrt(2), about 7.29.
    BoxCollider* postBox = Box(post, Vec3(0.5f));
    Box(Referable("Aside", {3, 0, 5}), Vec3(1));
    SceneObject* ground = Referable("Ground", {0, -0.5f, 0});
    auto* mesh = ground->AddBehaviour<MeshCollider>();
    // The mesh lies flat at y = -0.5, parallel to the ray at y = 0, so it adds no hit. The winding
    // makes it face up, which the last two queries rely on.
    mesh->SetMesh({{-1, 0, 9}, {-1, 0, 13}, {1, 0, 13}, {1, 0, 9}}, {0, 1, 2, 0, 2, 3});

    const auto hits = Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, crateBox);
    EXPECT_EQ(hits[0].rigidbody(), crateRb);
    EXPECT_EQ(hits[0].transform(), crate->transform());
    EXPECT_NEAR(hits[0].distance, 2.0f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hits[1].collider, zoneBox);
    EXPECT_EQ(hits[1].rigidbody(), nullptr);
    EXPECT_EQ(hits[2].collider, postBox);
    EXPECT_NEAR(hits[2].distance, 8.0f - 0.5f * std::sqrt(2.0f), 2e-3f);

    RaycastHit nearest;
    // The direction has length 5 here, so callers need not pass a unit vector.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 5}, nearest));
    EXPECT_EQ(nearest.collider, crateBox);
    // The zone's near face is at 4.5, beyond the limit of 4, which leaves only the crate.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 4.0f).size(), 1u);
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).size(), 2u);
    // The switch is set without naming an engine, so it is put back before the next queries.
    Physics::SetQueriesHitTriggers(true);

    // Changes made this frame are seen at once: a moved crate, a disabled zone, a grown post.
    crate->transform()->SetPosition({0, 0, 1.5f});
    zoneBox->SetEnabled(false);
    post->transform()->SetLocalScale(Vec3(4));
    const auto now = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(now.size(), 2u);
    EXPECT_NEAR(now[0].distance, 1.0f, 1e-3f);
    // Scale 4 makes the post a 2 m cube, with half a diagonal of sqrt(2).
    EXPECT_NEAR(now[1].distance, 8.0f - std::sqrt(2.0f), 2e-3f);

    // The floor mesh from above, not from below.
    ASSERT_TRUE(Physics::Raycast({0, 5, 11}, {0, -1, 0}, nearest));
    EXPECT_EQ(nearest.collider, mesh);
    EXPECT_NEAR(nearest.point.y, -0.5f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({0, -5, 11}, {0, 1, 0}, nearest));
}

TEST_F(RaycastTest, BoundsAreWorldBoxesOfTheTurnedScaledShape) {
    SceneObject* parent = Referable("Parent", {10, 0, 0});
    parent->transform()->SetLocalScale({2, 1, 1});
    SceneObject* child = Referable("Child", {0, 0, 0}, parent);
    child->transform()->SetLocalPosition({1, 0, 0});
    auto* box = Box(child, {1, 2, 3}, false, {0, 1, 0});
    Bounds b = box->bounds();
    EXPECT_NEAR(glm::length(b.center - Vec3(12, 1, 0)), 0.0f, 1e-5f);
    // The parent's x scale doubles the child's offset, 10 + 2 * 1 = 12, and the half size in x,
    // 0.5 * 2 = 1.
    EXPECT_NEAR(glm::length(b.extents - Vec3(1, 1, 1.5f)), 0.0f, 1e-5f);

    child->transform()->SetLocalRotation(math::Euler(0, 90, 0));  // its z now runs along world x
    b = box->bounds();
    // The scale stays on the parent's x axis while the box turns: half of z, 1.5, is doubled to 3,
    // and half of x, now along world z, stays 0.5.
    EXPECT_NEAR(glm::length(b.extents - Vec3(3, 1, 0.5f)), 0.0f, 1e-4f);
    box->SetEnabled(false);
    EXPECT_NEAR(glm::length(box->bounds().extents - Vec3(3, 1, 0.5f)), 0.0f, 1e-4f) << "known while disabled too";

    SceneObject* area = Referable("PlayArea", {0, 1, 0});
    area->transform()->SetLocalScale({3, 1, 3});
    auto* mesh = area->AddBehaviour<MeshCollider>();
    mesh->SetMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {0, 1, 2, 0, 2, 3});
    b = mesh->bounds();
    // A flat mesh gets flat bounds: min and max share y = 1, with no thickness added.
    EXPECT_NEAR(glm::length(b.min() - Vec3(-3, 1, -3)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(b.max() - Vec3(3, 1, 3)), 0.0f, 1e-5f);
}

TEST_F(RaycastTest, MeshColliderRefusesBadTrianglesNamingTheObject) {
    SceneObject* g = Referable("Ramp", {0, 0, 0});
    auto* mesh = g->AddBehaviour<MeshCollider>();
    struct Bad {
        std::vector<uint32_t> triangles;
        const char* says;
    };
    for (const Bad& bad : {Bad{{0, 1}, "not a multiple of 3"}, Bad{{0, 1, 7}, "triangles[2] is 7, but there are 3"}}) {
        // A fresh capture for each case keeps the error count at one per refusal.
        LogCapture log;
        EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, bad.triangles)) << "accepted: " << bad.says;
        ASSERT_EQ(log.errors().size(), 1u) << bad.says;
        EXPECT_NE(log.errors()[0].find("MeshCollider on \"Ramp\": SetMesh: "), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find(bad.says), std::string::npos) << log.errors()[0];
    }
    // A refused call leaves the collider as it was, here still without triangles.
    EXPECT_TRUE(mesh->triangles().empty());
    EXPECT_TRUE(Physics::RaycastAll({0, 5, 0}, {0, -1, 0}).empty());
}

}  // namespace
}  // namespace rs::testing
