// Cost of one physics step: 500 bodies and 50 trigger zones, through the engine's physics system
// (transform sync, one Bullet step, pose write-back, trigger pass and hooks) and through the Bullet
// wrapper alone.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace rs {
namespace {

constexpr int kBodies = 500;
constexpr int kTriggers = 50;
constexpr float kDt = 0.02f;

class CountTriggers : public Behaviour {
public:
    int hooks = 0;
    void OnTriggerEnter(Collider*) override { ++hooks; }
    void OnTriggerStay(Collider*) override { ++hooks; }
    void OnTriggerLeave(Collider*) override { ++hooks; }
};

// Bodies in a 25 × 20 grid on a 60 m floor, zones of 3 m scattered over it.
struct GridLayout {
    std::vector<Vec3> bodies, zones;
    GridLayout() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
        for (int i = 0; i < kBodies; ++i)
            bodies.push_back({-24.0f + 2.0f * (i % 25) + jitter(rng), 0.6f + 0.5f * (i % 3), -19.0f + 2.0f * (i / 25)});
        std::uniform_real_distribution<float> spot(-20.0f, 20.0f);
        for (int i = 0; i < kTriggers; ++i) zones.push_back({spot(rng), 1.0f, spot(rng)});
    }
};

// `awake`: every body gets a sideways kick every half second, so none falls asleep and they keep
// bumping into each other and crossing zones (the busy case); otherwise the scene has settled.
void BM_PhysicsSystemStep(benchmark::State& state) {
    const bool awake = state.range(0) != 0;
    Engine engine;
    engine.time().physicsStep = kDt;
    Physics::SetGravity({0, -9.81f, 0});
    SceneObject* floor = engine.CreateSceneObject("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddBehaviour<BoxCollider>()->size = {60, 1, 60};
    const GridLayout layout;
    std::vector<RigidBody*> bodies;
    for (const Vec3& p : layout.bodies) {
        SceneObject* g = engine.CreateSceneObject("Crate");
        g->transform()->SetPosition(p);
        g->AddBehaviour<BoxCollider>()->size = Vec3(0.8f);
        g->AddBehaviour<CountTriggers>();
        bodies.push_back(g->AddBehaviour<RigidBody>());
    }
    for (const Vec3& p : layout.zones) {
        SceneObject* g = engine.CreateSceneObject("Zone");
        g->transform()->SetPosition(p);
        auto* box = g->AddBehaviour<BoxCollider>();
        box->size = Vec3(3);
        box->isTrigger = true;
        g->AddBehaviour<CountTriggers>();
    }
    PhysicsSystem& physics = engine.GetSystem<PhysicsSystem>();
    for (int i = 0; i < 150; ++i) physics.FixedStep(kDt);  // settle (asleep by now unless kicked)

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> kick(-3.0f, 3.0f);
    int step = 0;
    for (auto _ : state) {
        if (awake && step % 25 == 0) {
            state.PauseTiming();
            for (RigidBody* rb : bodies) rb->SetVelocity({kick(rng), 0, kick(rng)});
            state.ResumeTiming();
        }
        physics.FixedStep(kDt);
        ++step;
    }
    size_t sleeping = 0;
    for (RigidBody* rb : bodies) sleeping += rb->IsSleeping();
    state.counters["asleep"] = static_cast<double>(sleeping);
    state.counters["pairs"] = static_cast<double>(physics.world().Pairs().size());
}
BENCHMARK(BM_PhysicsSystemStep)->Arg(1)->Arg(0)->ArgName("awake")->Unit(benchmark::kMicrosecond);

// The same busy scene on the Bullet wrapper alone: what the engine side adds is the difference.
void BM_PhysicsWorldStep(benchmark::State& state) {
    detail::PhysicsWorld world;
    detail::ColliderDesc floor;
    floor.geometry = detail::BoxGeometry{{30, 0.5f, 30}};
    floor.pose.position = {0, -0.5f, 0};
    world.CreateCollider(floor);
    const GridLayout layout;
    std::vector<detail::PhysicsBody*> bodies;
    for (const Vec3& p : layout.bodies) {
        detail::BodyDesc b;
        b.pose.position = p;
        bodies.push_back(world.CreateBody(b));
        detail::ColliderDesc c;
        c.geometry = detail::BoxGeometry{Vec3(0.4f)};
        c.body = bodies.back();
        world.CreateCollider(c);
    }
    for (const Vec3& p : layout.zones) {
        detail::ColliderDesc c;
        c.geometry = detail::BoxGeometry{Vec3(1.5f)};
        c.pose.position = p;
        c.isTrigger = true;
        world.CreateCollider(c);
    }
    for (int i = 0; i < 150; ++i) world.Step(kDt);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> kick(-3.0f, 3.0f);
    int step = 0;
    for (auto _ : state) {
        if (step % 25 == 0) {
            state.PauseTiming();
            for (detail::PhysicsBody* b : bodies) b->SetVelocity({kick(rng), 0, kick(rng)});
            state.ResumeTiming();
        }
        world.Step(kDt);
        ++step;
    }
    state.counters["pairs"] = static_cast<double>(world.Pairs().size());
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rs

BENCHMARK_MAIN();
