// The Bullet machinery on its own: real Bullet worlds, small hand-built scenes.
#include "platform/physics/detail/PhysicsWorld.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

namespace rs::detail {
namespace {

constexpr float kDt = 0.02f;

PhysicsPose At(glm::vec3 p, glm::quat q = glm::quat(1, 0, 0, 0)) { return {p, q}; }

ColliderDesc Box(glm::vec3 half, PhysicsPose pose, PhysicsBody* body = nullptr, bool trigger = false) {
    ColliderDesc d;
    d.geometry = BoxGeometry{half};
    d.pose = pose;
    d.body = body;
    d.isTrigger = trigger;
    return d;
}

BodyDesc Body(PhysicsBodyKind kind, glm::vec3 p, bool gravity = true) {
    BodyDesc d;
    d.kind = kind;
    d.pose = At(p);
    d.useGravity = gravity;
    return d;
}

// A 20 m square floor plate whose top is at y = 0.
PhysicsCollider* Floor(PhysicsWorld& w) { return w.CreateCollider(Box({10, 0.5f, 10}, At({0, -0.5f, 0}))); }

// Steps and records which step each pair's events came in.
struct EventLog {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<int>> enters, stays, exits;
    void Record(const PhysicsWorld& w, int step) {
        for (const TriggerEvent& e : w.Events()) {
            auto& m = e.phase == TriggerPhase::Enter ? enters : e.phase == TriggerPhase::Stay ? stays : exits;
            m[{e.a, e.b}].push_back(step);
        }
    }
    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto* m : {&enters, &stays, &exits}) {
            for (const auto& kv : *m) n += kv.second.size();
        }
        return n;
    }
};

std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int i = first; i <= last; ++i) r.push_back(i);
    return r;
}

std::pair<std::uint64_t, std::uint64_t> Key(const PhysicsCollider* a, const PhysicsCollider* b) {
    return {std::min(a->Serial(), b->Serial()), std::max(a->Serial(), b->Serial())};
}

TEST(PhysicsWorld, BodyFallsRestsAndSleepsWithExactlyZeroVelocity) {
    PhysicsWorld w;
    w.SetGravity({0, -10, 0});
    Floor(w);
    PhysicsBody* body = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0, 3, 0}));
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), body));

    for (int i = 0; i < 10; ++i) w.Step(kDt);
    // Free fall, one semi-implicit Euler step at a time: v = g·t exactly enough.
    EXPECT_NEAR(body->Velocity().y, -10.0f * 10 * kDt, 1e-4f);
    EXPECT_LT(body->Pose().position.y, 3.0f);

    int steps = 10;
    while (!body->IsSleeping() && steps < 500) {
        w.Step(kDt);
        ++steps;
    }
    ASSERT_TRUE(body->IsSleeping()) << "still awake after " << steps << " steps";
    EXPECT_LT(steps * kDt, 3.0f) << "took too long to fall asleep";
    EXPECT_NEAR(body->Pose().position.y, 0.5f, 0.02f);
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
    EXPECT_EQ(body->AngularVelocity(), glm::vec3(0.0f));

    // Asleep it stays put and keeps reading zero, even when game code writes a zero velocity...
    const glm::vec3 rest = body->Pose().position;
    body->SetVelocity(glm::vec3(0.0f));
    for (int i = 0; i < 50; ++i) w.Step(kDt);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(body->Pose().position, rest);
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));

    // ...and a push wakes it.
    body->AddForce({0, 0, 5}, PhysicsForceMode::Impulse);
    EXPECT_FALSE(body->IsSleeping());
    w.Step(kDt);
    EXPECT_GT(body->Velocity().z, 1.0f);
}

TEST(PhysicsWorld, SmallVelocityEditsEveryStepDoNotKeepABodyAwake) {
    // Game code that damps a body's velocity by hand every step must still let it come to rest.
    PhysicsWorld w;
    Floor(w);
    PhysicsBody* body = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0, 0.5f, 0}));
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), body));
    body->SetVelocity({4, 0, 0});
    int steps = 0;
    while (!body->IsSleeping() && steps < 1000) {
        body->SetVelocity(body->Velocity() * 0.95f);
        w.Step(kDt);
        ++steps;
    }
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
}

TEST(PhysicsWorld, GravityFlagsAndWorldGravity) {
    PhysicsWorld w;
    w.SetGravity({0, -20, 0});
    PhysicsBody* falls = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0, 10, 0}));
    PhysicsBody* floats = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {5, 10, 0}, /*gravity=*/false));
    PhysicsBody* kinematic = w.CreateBody(Body(PhysicsBodyKind::Kinematic, {10, 10, 0}));
    for (int i = 0; i < 5; ++i) w.Step(kDt);
    EXPECT_NEAR(falls->Velocity().y, -20.0f * 5 * kDt, 1e-4f);
    EXPECT_EQ(floats->Pose().position, glm::vec3(5, 10, 0));
    EXPECT_EQ(kinematic->Pose().position, glm::vec3(10, 10, 0));

    // Turning gravity on later, or changing the world's, applies from the next step.
    floats->SetUseGravity(true);
    w.SetGravity({0, 0, 10});
    w.Step(kDt);
    EXPECT_NEAR(floats->Velocity().z, 10.0f * kDt, 1e-5f);
    EXPECT_NEAR(floats->Velocity().y, 0.0f, 1e-6f);
}

TEST(PhysicsWorld, KinematicSwitchStopsAndRestartsSimulation) {
    PhysicsWorld w;
    PhysicsBody* body = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0, 10, 0}));
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), body));
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    body->SetKind(PhysicsBodyKind::Kinematic);
    const glm::vec3 held = body->Pose().position;
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    EXPECT_EQ(body->Pose().position, held);
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
    body->SetVelocity({1, 0, 0});  // ignored while kinematic
    body->AddForce({100, 0, 0}, PhysicsForceMode::Impulse);
    w.Step(kDt);
    EXPECT_EQ(body->Pose().position, held);

    body->SetKind(PhysicsBodyKind::Dynamic);
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));  // starts from rest
    w.Step(kDt);
    EXPECT_LT(body->Pose().position.y, held.y);
    EXPECT_EQ(body->Pose().position.x, held.x);
}

TEST(PhysicsWorld, KinematicBodyMovedByPosePushesDynamicBodies) {
    PhysicsWorld w;
    Floor(w);
    PhysicsBody* pusher = w.CreateBody(Body(PhysicsBodyKind::Kinematic, {-2, 0.5f, 0}));
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), pusher));
    PhysicsBody* crate = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0, 0.5f, 0}));
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), crate));
    for (int i = 1; i <= 60; ++i) {
        pusher->MoveKinematic(At({-2 + 0.05f * i, 0.5f, 0}));
        w.Step(kDt);
        EXPECT_NEAR(pusher->Pose().position.x, -2 + 0.05f * i, 1e-5f) << "Bullet must not overwrite the pose";
    }
    EXPECT_NEAR(pusher->Velocity().x, 0.05f / kDt, 1e-3f);
    EXPECT_GT(crate->Pose().position.x, 0.9f);  // pushed ahead of the pusher's front face at x = 1.5
}

TEST(PhysicsWorld, FreezeConstraintsHoldFrozenAxes) {
    PhysicsWorld w;
    PhysicsBody* body = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0, 5, 0}));
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), body));
    body->SetFreeze({true, false, true}, {true, true, true});
    body->AddForce({3, 0, 3}, PhysicsForceMode::Impulse);
    body->SetVelocity(body->Velocity() + glm::vec3(2, 0, 2));
    body->AddTorque({5, 5, 5}, PhysicsForceMode::Impulse);
    for (int i = 0; i < 20; ++i) w.Step(kDt);
    const PhysicsPose p = body->Pose();
    EXPECT_EQ(p.position.x, 0.0f);
    EXPECT_EQ(p.position.z, 0.0f);
    EXPECT_LT(p.position.y, 5.0f);
    EXPECT_NEAR(glm::angle(p.rotation), 0.0f, 1e-4f);
}

// A box moved step by step along x through a fixed box of half size 1 at the origin. The mover has
// half size 0.5 and starts at x = -3.1, 0.25 m per step: the two overlap on steps 7..18 (|x| < 1.5).
struct PassCase {
    const char* name;
    bool moverHasBody;
    bool moverTrigger;
    bool fixedHasBody;
    bool fixedTrigger;
    bool pairs;
};

class TriggerPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(TriggerPass, EnterStayExitOnTheExactSteps) {
    const PassCase& c = GetParam();
    PhysicsWorld w;
    PhysicsBody* moverBody = c.moverHasBody ? w.CreateBody(Body(PhysicsBodyKind::Kinematic, {-3.1f, 0, 0})) : nullptr;
    PhysicsCollider* mover = w.CreateCollider(
        Box({0.5f, 0.5f, 0.5f}, At(moverBody ? glm::vec3(0) : glm::vec3(-3.1f, 0, 0)), moverBody, c.moverTrigger));
    PhysicsBody* fixedBody = c.fixedHasBody ? w.CreateBody(Body(PhysicsBodyKind::Kinematic, {})) : nullptr;
    PhysicsCollider* fixed = w.CreateCollider(Box({1, 1, 1}, At({}), fixedBody, c.fixedTrigger));

    EventLog log;
    for (int k = 1; k <= 24; ++k) {
        const glm::vec3 p{-3.1f + 0.25f * k, 0, 0};
        if (moverBody) {
            moverBody->MoveKinematic(At(p));
        } else {
            mover->SetPose(At(p));
        }
        w.Step(kDt);
        log.Record(w, k);
    }
    if (!c.pairs) {
        EXPECT_EQ(log.Count(), 0u);
        return;
    }
    const auto key = Key(mover, fixed);
    EXPECT_EQ(log.enters[key], std::vector<int>{7});
    EXPECT_EQ(log.stays[key], Range(7, 18));
    EXPECT_EQ(log.exits[key], std::vector<int>{19});
    EXPECT_EQ(log.Count(), 14u);  // nothing else, and never the pair twice
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPass,
    ::testing::Values(PassCase{"KinematicBoxThroughStaticTrigger", true, false, false, true, true},
                      PassCase{"KinematicTriggerThroughStaticBox", true, true, false, false, true},
                      PassCase{"KinematicTriggerThroughStaticTrigger", true, true, false, true, true},
                      PassCase{"TwoTriggersOnBodies", true, true, true, true, true},
                      PassCase{"StaticTriggerThroughStaticBoxHasNoBody", false, true, false, false, false},
                      PassCase{"StaticTriggerThroughStaticTrigger", false, true, false, true, false},
                      PassCase{"TwoSolidBoxesAreNoTriggerPair", true, false, true, false, false}),
    [](const ::testing::TestParamInfo<PassCase>& p) { return std::string(p.param.name); });

// Triggers against shapes other than plain boxes, moved step by step like the box pass above.
struct ShapeCase {
    const char* name;
    ColliderGeometry fixed;
    glm::quat fixedRotation;
    glm::vec3 start, stride;
    int enter, exit;
};

MeshGeometry Plane() { return {{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}, false}; }

MeshGeometry HullCube() {
    MeshGeometry m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    m.indices = {0, 1, 2};  // a hull needs only its points; one triangle keeps the mesh valid
    m.convex = true;
    return m;
}

class TriggerShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TriggerShapes, EnterAndExitOnRealContact) {
    const ShapeCase& c = GetParam();
    PhysicsWorld w;
    ColliderDesc fixed;
    fixed.geometry = c.fixed;
    fixed.pose.rotation = c.fixedRotation;
    PhysicsCollider* target = w.CreateCollider(fixed);
    PhysicsBody* body = w.CreateBody(Body(PhysicsBodyKind::Kinematic, c.start));
    PhysicsCollider* probe = w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), body, /*trigger=*/true));
    EventLog log;
    for (int k = 1; k <= 30; ++k) {
        body->MoveKinematic(At(c.start + c.stride * static_cast<float>(k)));
        w.Step(kDt);
        log.Record(w, k);
    }
    const auto key = Key(probe, target);
    EXPECT_EQ(log.enters[key], std::vector<int>{c.enter});
    EXPECT_EQ(log.exits[key], std::vector<int>{c.exit});
    EXPECT_EQ(log.stays[key], Range(c.enter, c.exit - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerShapes,
    ::testing::Values(
        // Down through a triangle floor: touching the surface from y < 0.5 until the top passes below.
        ShapeCase{"ThroughAMeshFloor", Plane(), glm::quat(1, 0, 0, 0), {0, 2.05f, 0}, {0, -0.1f, 0}, 16, 26},
        // Past a convex hull of a unit cube (its 4 mm margin is far below the 0.1 m clearances).
        ShapeCase{"PastAConvexHull", HullCube(), glm::quat(1, 0, 0, 0), {-3.1f, 0, 0}, {0.25f, 0, 0}, 9, 17},
        // Past a unit box turned 45° about y: its corner reaches 0.707 m to either side.
        ShapeCase{"PastATurnedBox",
                  BoxGeometry{glm::vec3(0.5f)},
                  glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)),
                  {-3.1f, 0, 0},
                  {0.25f, 0, 0},
                  8,
                  18}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) { return std::string(p.param.name); });

TEST(PhysicsWorld, BoxOverlapAgreesWithBulletsNarrowphaseOnRandomPoses) {
    // The box–box overlap test against Bullet's GJK on the hull of the same box, for random poses
    // that are not within 2 cm of touching (there the hull's margin may decide differently).
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), size(0.2f, 1.0f);
    auto randomRotation = [&] { return glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng))); };
    int decided = 0, overlapping = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const glm::vec3 ea{size(rng), size(rng), size(rng)}, eb{size(rng), size(rng), size(rng)};
        const PhysicsPose a = At(glm::vec3(0), randomRotation());
        const PhysicsPose b = At({1.5f * unit(rng), 1.5f * unit(rng), 1.5f * unit(rng)}, randomRotation());
        PhysicsWorld w;
        PhysicsCollider* zone = w.CreateCollider(Box(ea, a, nullptr, /*trigger=*/true));
        auto probe = [&](ColliderGeometry g) {
            BodyDesc d = Body(PhysicsBodyKind::Kinematic, b.position);
            d.pose.rotation = b.rotation;
            ColliderDesc c;
            c.geometry = std::move(g);
            c.body = w.CreateBody(d);
            return w.CreateCollider(c);
        };
        PhysicsCollider* box = probe(BoxGeometry{eb});
        PhysicsCollider* small = probe(BoxGeometry{eb - 0.02f});
        PhysicsCollider* big = probe(BoxGeometry{eb + 0.02f});
        MeshGeometry hull = HullCube();
        for (auto& v : hull.vertices) v *= 2.0f * eb;
        PhysicsCollider* hullProbe = probe(hull);
        w.Step(kDt);
        auto touches = [&](PhysicsCollider* c) {
            return std::find(w.Pairs().begin(), w.Pairs().end(), Key(zone, c)) != w.Pairs().end();
        };
        if (touches(small) != touches(big)) continue;  // too close to call
        ++decided;
        overlapping += touches(box);
        EXPECT_EQ(touches(box), touches(big)) << "trial " << trial;
        EXPECT_EQ(touches(hullProbe), touches(big)) << "trial " << trial;
    }
    EXPECT_GT(decided, 150);
    EXPECT_GT(overlapping, 20);
    EXPECT_LT(overlapping, decided - 20);
}

TEST(PhysicsWorld, TriggerOnAChildOfAMovingBodyFollowsTheSimulatedPose) {
    PhysicsWorld w;
    // Turned a quarter to the right, so its local +z (where the trigger sits, 2 m ahead) is world +x.
    BodyDesc d = Body(PhysicsBodyKind::Dynamic, {0, 0, 0}, /*gravity=*/false);
    d.pose.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    PhysicsBody* cart = w.CreateBody(d);
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), cart));
    PhysicsCollider* sensor = w.CreateCollider(Box({0.25f, 0.25f, 0.25f}, At({0, 0, 2}), cart, /*trigger=*/true));
    PhysicsCollider* wall = w.CreateCollider(Box({0.5f, 2, 2}, At({6, 0, 0})));
    cart->SetVelocity({5, 0, 0});

    EventLog log;
    int enteredAt = -1;
    for (int k = 1; k <= 60 && enteredAt < 0; ++k) {
        w.Step(kDt);
        log.Record(w, k);
        if (!log.enters[Key(sensor, wall)].empty()) enteredAt = k;
    }
    ASSERT_GT(enteredAt, 0);
    // The sensor's front face (cart x + 2.25) first passes the wall's face at x = 5.5 ...
    const float x = cart->Pose().position.x;
    EXPECT_GT(x + 2.25f, 5.5f);
    EXPECT_LE(x + 2.25f - 5 * kDt, 5.5f + 1e-4f);  // ... on exactly this step
    EXPECT_NEAR(sensor->WorldPose().position.x, x + 2.0f, 1e-4f);
    EXPECT_NEAR(sensor->WorldPose().position.z, 0.0f, 1e-4f);
}

TEST(PhysicsWorld, DestroyedColliderEndsItsPairsSilentlyAndANewOneEntersAfresh) {
    PhysicsWorld w;
    PhysicsCollider* zone = w.CreateCollider(Box({1, 1, 1}, At({}), nullptr, /*trigger=*/true));
    PhysicsBody* cart = w.CreateBody(Body(PhysicsBodyKind::Kinematic, {0, 0, 0}));
    PhysicsCollider* box = w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), cart));
    w.Step(kDt);
    ASSERT_EQ(w.Events().size(), 2u);  // enter + stay
    EXPECT_EQ(w.Events()[0].phase, TriggerPhase::Enter);

    const std::uint64_t oldSerial = box->Serial();
    w.DestroyCollider(box);
    EXPECT_EQ(w.ColliderBySerial(oldSerial), nullptr);
    w.Step(kDt);
    EXPECT_TRUE(w.Events().empty()) << "no exit for a destroyed collider";

    PhysicsCollider* again = w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), cart));
    EXPECT_NE(again->Serial(), oldSerial);
    w.Step(kDt);
    ASSERT_EQ(w.Events().size(), 2u);
    EXPECT_EQ(w.Events()[0].phase, TriggerPhase::Enter);
    EXPECT_EQ(std::make_pair(w.Events()[0].a, w.Events()[0].b), Key(zone, again));
}

// The trigger pass carries over the pairs of colliders that stood still and looks afresh only
// round what changed (or, when much moved, round every trigger). Whatever moves, turns trigger,
// goes or comes, the pairs it reports must be exactly those a test of every pair finds.
TEST(PhysicsWorld, TriggerPairsMatchATestOfEveryPairWhateverChangesEachStep) {
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-3, 3), half(0.2f, 0.9f), chance(0, 1);
    auto place = [&] { return At({coord(rng), coord(rng), coord(rng)}); };
    auto box = [&](PhysicsBody* body, bool trigger) {
        return Box({half(rng), half(rng), half(rng)}, body ? At({coord(rng) * 0.3f, 0, 0}) : place(), body, trigger);
    };
    // Kinematic carts with solid and trigger boxes; dynamic floaters with triggers only (so
    // nothing pushes or turns them and every box stays axis-aligned); static boxes of both kinds.
    std::vector<PhysicsBody*> carts, floaters;
    std::vector<PhysicsCollider*> colliders;
    for (int i = 0; i < 5; ++i) {
        carts.push_back(w.CreateBody(Body(PhysicsBodyKind::Kinematic, place().position)));
        for (int k = 0; k < 2; ++k) colliders.push_back(w.CreateCollider(box(carts.back(), k == 1)));
    }
    for (int i = 0; i < 3; ++i) {
        floaters.push_back(w.CreateBody(Body(PhysicsBodyKind::Dynamic, place().position, false)));
        colliders.push_back(w.CreateCollider(box(floaters.back(), true)));
    }
    for (int i = 0; i < 12; ++i) colliders.push_back(w.CreateCollider(box(nullptr, i % 3 == 0)));

    auto overlapping = [](const PhysicsCollider& a, const PhysicsCollider& b) {
        glm::vec3 alo, ahi, blo, bhi;
        a.WorldAabb(alo, ahi);
        b.WorldAabb(blo, bhi);
        for (int k = 0; k < 3; ++k)
            if (!(alo[k] < bhi[k] && blo[k] < ahi[k])) return false;
        return true;
    };
    int checkedPairs = 0;
    for (int step = 0; step < 200; ++step) {
        // Quiet steps (one cart or nothing moves) and busy ones (everything moves) in turn.
        const bool busy = step % 20 >= 15;
        for (PhysicsBody* b : carts)
            if (busy || (b == carts[static_cast<size_t>(step) % carts.size()] && step % 3 == 0))
                b->MoveKinematic(At(b->Pose().position + glm::vec3(coord(rng), coord(rng), coord(rng)) * 0.1f));
        for (PhysicsBody* b : floaters)
            if (busy || chance(rng) < 0.05f) b->Teleport(place());
        if (chance(rng) < 0.1f) {
            PhysicsCollider* c = colliders[std::uniform_int_distribution<size_t>(0, colliders.size() - 1)(rng)];
            if (!c->Body() || c->Body()->Kind() == PhysicsBodyKind::Kinematic) c->SetTrigger(!c->IsTrigger());
        }
        if (chance(rng) < 0.05f) {
            const size_t i = std::uniform_int_distribution<size_t>(carts.size() * 2 + floaters.size(), colliders.size() - 1)(rng);
            w.DestroyCollider(colliders[i]);
            colliders[i] = w.CreateCollider(box(nullptr, chance(rng) < 0.5f));
        }
        if (chance(rng) < 0.05f) colliders.back()->SetPose(place());
        w.Step(kDt);

        std::set<std::pair<std::uint64_t, std::uint64_t>> reported, expected;
        for (const TriggerEvent& e : w.Events())
            if (e.phase == TriggerPhase::Stay) reported.insert({e.a, e.b});
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                const PhysicsCollider& a = *colliders[i];
                const PhysicsCollider& b = *colliders[j];
                const bool qualifies = (a.IsTrigger() || b.IsTrigger()) && (a.Body() || b.Body()) && a.Body() != b.Body();
                if (qualifies && overlapping(a, b)) expected.insert(Key(&a, &b));
            }
        ASSERT_EQ(reported, expected) << "step " << step;
        checkedPairs += static_cast<int>(expected.size());
    }
    EXPECT_GT(checkedPairs, 200) << "the scene should overlap often enough to test something";
}

TEST(PhysicsWorld, PairEndsWithAnExitWhenItStopsQualifying) {
    // The car's body collider turns solid while inside a static solid: no trigger left, so it leaves.
    PhysicsWorld w;
    PhysicsBody* car = w.CreateBody(Body(PhysicsBodyKind::Kinematic, {}));
    PhysicsCollider* shell = w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), car, /*trigger=*/true));
    PhysicsCollider* bay = w.CreateCollider(Box({1, 1, 1}, At({})));
    w.Step(kDt);
    w.Step(kDt);
    shell->SetTrigger(false);
    w.Step(kDt);
    ASSERT_EQ(w.Events().size(), 1u);
    EXPECT_EQ(w.Events()[0].phase, TriggerPhase::Exit);
    EXPECT_EQ(std::make_pair(w.Events()[0].a, w.Events()[0].b), Key(shell, bay));
}

TEST(PhysicsWorld, CollidersOfARemovedBodyMoveToAnotherBodyKeepingTheirPairs) {
    PhysicsWorld w;
    w.SetGravity({0, -10, 0});
    Floor(w);
    PhysicsBody* hook = w.CreateBody(Body(PhysicsBodyKind::Kinematic, {0, 3, 0}));
    w.CreateCollider(Box({0.2f, 0.2f, 0.2f}, At({}), hook));
    PhysicsBody* car = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0, 2, 0}, /*gravity=*/false));
    PhysicsCollider* chassis = w.CreateCollider(Box({1, 0.25f, 0.5f}, At({}), car));
    PhysicsCollider* sensor = w.CreateCollider(Box({0.2f, 0.2f, 0.2f}, At({1.5f, 0, 0}), car, /*trigger=*/true));
    PhysicsCollider* zone = w.CreateCollider(Box({0.2f, 0.2f, 0.2f}, At({1.5f, 2, 0}), nullptr, /*trigger=*/true));
    // Touching its own chassis is no pair: colliders of one body never meet.
    PhysicsCollider* bumper = w.CreateCollider(Box({0.2f, 0.2f, 0.2f}, At({1, 0, 0}), car, /*trigger=*/true));
    w.Step(kDt);
    ASSERT_EQ(w.Pairs().size(), 1u);
    EXPECT_EQ(w.Pairs()[0], Key(sensor, zone));
    w.DestroyCollider(bumper);

    // The car's body goes: its colliders stay where they are, static for the moment...
    w.DestroyBody(car);
    EXPECT_EQ(chassis->Body(), nullptr);
    EXPECT_NEAR(chassis->WorldPose().position.y, 2.0f, 1e-5f);
    // ...and join the hook's compound in the same frame, before the next step.
    chassis->Attach(hook, At({0, -1, 0}));
    sensor->Attach(hook, At({1.5f, -1, 0}));
    EXPECT_EQ(hook->Colliders().size(), 3u);
    w.Step(kDt);
    ASSERT_EQ(w.Events().size(), 1u);
    EXPECT_EQ(w.Events()[0].phase, TriggerPhase::Stay) << "re-homing a collider is not a new overlap";

    // The chassis now travels with the hook and is solid there: a crate dropped on it rests on it.
    hook->MoveKinematic(At({5, 3, 0}));
    w.Step(kDt);
    EXPECT_NEAR(chassis->WorldPose().position.x, 5.0f, 1e-5f);
    PhysicsBody* crate = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {5.7f, 2.6f, 0}));
    w.CreateCollider(Box({0.2f, 0.2f, 0.2f}, At({}), crate));
    for (int i = 0; i < 50; ++i) w.Step(kDt);
    EXPECT_NEAR(crate->Pose().position.y, 2.25f + 0.2f, 0.03f);
    const auto hits = w.RaycastAll({5.7f, 10, 0}, {0, -1, 0});
    ASSERT_GE(hits.size(), 2u);
    EXPECT_EQ(hits[1].collider, chassis);

    // Without its body the crate's support moves on: taking the chassis off the hook wakes the crate.
    chassis->Attach(nullptr, At({-5, 2, 0}));
    for (int i = 0; i < 20; ++i) w.Step(kDt);
    EXPECT_LT(crate->Pose().position.y, 2.0f);
}

TEST(PhysicsWorld, ABodyGoesOnceItsJointsHaveGone) {
    PhysicsWorld w;
    PhysicsBody* a = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {}));
    JointDesc j;
    j.body = a;
    PhysicsJoint* joint = w.CreateJoint(j);
    w.DestroyJoint(joint);
    EXPECT_NO_THROW(w.DestroyBody(a));
}

// Taking a body down under its joints would leave them pointing at nothing: a platform fault.
TEST(PhysicsWorldDeathTest, DestroyingABodyWithJointsIsAnAssertion) {
    RS_ASSERTION_TEST();
    EXPECT_DEATH(
        {
            PhysicsWorld w;
            PhysicsBody* a = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {}));
            JointDesc j;
            j.body = a;
            w.CreateJoint(j);
            w.DestroyBody(a);
        },
        "destroyed while 1 joint\\(s\\) still use it");
}

TEST(PhysicsWorld, CharacterJointsHoldAChainTogether) {
    PhysicsWorld w;
    w.SetGravity({0, -10, 0});
    // Three links hanging from a world anchor at the origin, each 0.5 m long, started sideways so
    // the chain swings.
    std::vector<PhysicsBody*> links;
    for (int i = 0; i < 3; ++i) {
        PhysicsBody* link = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0.25f + 0.5f * i, 0, 0}));
        w.CreateCollider(Box({0.25f, 0.05f, 0.05f}, At({}), link));
        JointDesc j;
        j.body = link;
        j.frameInBody = At({-0.25f, 0, 0});
        j.connected = links.empty() ? nullptr : links.back();
        j.frameInConnected = links.empty() ? At({}) : At({0.25f, 0, 0});
        j.swing1 = j.swing2 = glm::radians(80.0f);
        w.CreateJoint(j);
        links.push_back(link);
    }
    for (int i = 0; i < 100; ++i) w.Step(kDt);
    auto end = [](PhysicsBody* b, float x) {
        const PhysicsPose p = b->Pose();
        return p.position + p.rotation * glm::vec3(x, 0, 0);
    };
    EXPECT_LT(glm::length(end(links[0], -0.25f)), 0.02f);
    EXPECT_LT(glm::length(end(links[0], 0.25f) - end(links[1], -0.25f)), 0.02f);
    EXPECT_LT(glm::length(end(links[1], 0.25f) - end(links[2], -0.25f)), 0.02f);
    EXPECT_LT(links[2]->Pose().position.y, -0.5f);  // it swung down
}

TEST(PhysicsWorld, RaycastAllReturnsEveryColliderOnceNearestFirst) {
    PhysicsWorld w;
    // Along +z from the origin: a box face at 2, a trigger face at 4.5, a rotated box, a floor mesh
    // under the ray's end, and a box beside the ray.
    PhysicsCollider* near = w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({0, 0, 2.5f})));
    PhysicsCollider* zone = w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({0, 0, 5}), nullptr, true));
    PhysicsBody* body = w.CreateBody(Body(PhysicsBodyKind::Kinematic, {0, 0, 8}));
    PhysicsCollider* turned = w.CreateCollider(
        Box({0.5f, 0.5f, 0.5f}, At({}, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0))), body));
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({3, 0, 5})));
    ColliderDesc floor;
    // Two triangles whose (v1 - v0) × (v2 - v0) normal is +y.
    floor.geometry = MeshGeometry{{{-1, 0, 9}, {-1, 0, 13}, {1, 0, 13}, {1, 0, 9}}, {0, 1, 2, 0, 2, 3}, false};
    floor.pose = At({0, -0.5f, 0});
    PhysicsCollider* mesh = w.CreateCollider(floor);

    const auto hits = w.RaycastAll({0, 0, 0}, {0, 0, 3});  // direction need not be unit length
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, near);
    EXPECT_NEAR(hits[0].distance, 2.0f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 2.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(hits[0].normal, glm::vec3(0, 0, -1)), 1.0f, 1e-4f);
    EXPECT_EQ(hits[1].collider, zone);
    EXPECT_NEAR(hits[1].distance, 4.5f, 1e-3f);
    EXPECT_EQ(hits[2].collider, turned);
    EXPECT_NEAR(hits[2].distance, 8.0f - 0.5f * std::sqrt(2.0f), 2e-3f);

    const auto solidOnly = w.RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, /*hitTriggers=*/false);
    ASSERT_EQ(solidOnly.size(), 2u);
    EXPECT_EQ(solidOnly[1].collider, turned);
    EXPECT_EQ(w.RaycastAll({0, 0, 0}, {0, 0, 1}, 4.0f).size(), 1u);

    // Starting inside a box does not hit that box.
    const auto fromInside = w.RaycastAll({0, 0, 2.5f}, {0, 0, 1}, 3.0f);
    ASSERT_EQ(fromInside.size(), 1u);
    EXPECT_EQ(fromInside[0].collider, zone);

    // The floor mesh is hit from above, not from below.
    const auto down = w.RaycastAll({0, 5, 11}, {0, -1, 0});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].collider, mesh);
    EXPECT_NEAR(down[0].distance, 5.5f, 1e-3f);
    EXPECT_NEAR(down[0].normal.y, 1.0f, 1e-4f);
    EXPECT_TRUE(w.RaycastAll({0, -5, 11}, {0, 1, 0}).empty());

    EXPECT_TRUE(w.RaycastAll({0, 0, 0}, {0, 0, 0}).empty());  // no direction, no hits
}

TEST(PhysicsWorld, BodyRestsOnATriangleMeshFloor) {
    PhysicsWorld w;
    ColliderDesc floor;
    floor.geometry = MeshGeometry{{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}, false};
    w.CreateCollider(floor);
    PhysicsBody* crate = w.CreateBody(Body(PhysicsBodyKind::Dynamic, {0, 2, 0}));
    w.CreateCollider(Box({0.5f, 0.5f, 0.5f}, At({}), crate));
    for (int i = 0; i < 150; ++i) w.Step(kDt);
    EXPECT_NEAR(crate->Pose().position.y, 0.5f, 0.05f);
}

TEST(PhysicsWorld, BadInputIsRefusedWithAReason) {
    PhysicsWorld w;
    struct Bad {
        MeshGeometry mesh;
        const char* says;
    };
    const Bad bad[] = {
        {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}, false}, "whole triangles"},
        {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, false}, "whole triangles"},
        {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}, false}, "index 2 is 3, but there are only 3 vertices"},
        {{{{0, 0, 0}, {1, 0, 0}, {0, std::nanf(""), 1}}, {0, 1, 2}, true}, "vertex 2 is not finite"},
    };
    for (const Bad& b : bad) {
        ColliderDesc d;
        d.geometry = b.mesh;
        try {
            w.CreateCollider(d);
            ADD_FAILURE() << "accepted a mesh that should say: " << b.says;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(w.ColliderCount(), 0u);
}

// What the behaviours keep within their declared limits reaching the world out of range is a
// platform fault: an assertion stops the program and names it.
TEST(PhysicsWorldDeathTest, SettingsPastTheBehavioursLimitsAreAssertions) {
    RS_ASSERTION_TEST();
    EXPECT_DEATH(
        {
            PhysicsWorld w;
            BodyDesc massless;
            massless.mass = 0;
            w.CreateBody(massless);
        },
        "mass must be > 0 kg, got 0");
    EXPECT_DEATH(
        {
            PhysicsWorld w;
            w.Step(0.0f);
        },
        "dt must be > 0 s");
    EXPECT_DEATH(
        {
            PhysicsWorld w;
            JointDesc wide;
            wide.body = w.CreateBody(BodyDesc{});
            wide.twist = 4.0f;
            w.CreateJoint(wide);
        },
        "twist limit must be in 0..");
}

}  // namespace
}  // namespace rs::detail
