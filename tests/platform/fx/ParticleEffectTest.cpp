// Particle effects: bursts and rates emit exact counts, particles die after their lifetime, stop
// halts emission while the playing flag waits for the last particle, loops re-fire, spaces,
// over-life curves and seeded determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/fx/FxSystem.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Builds effects from scene JSON, advances the engine in quarter-second frames and compares
// particle counts, flags and draw items with values worked out by hand. Particles born in a frame
// are already aged by it, so a burst at time 0 is 0.25 s old after the first step and dies on the
// step where its age reaches its lifetime. The fixture gives each of its tests a fresh engine, and
// the counts depend on how many frames have run before each check.
constexpr float kDt = 0.25f;  // exact in binary, so ages land on lifetimes exactly

class Particles : public ::testing::Test {
protected:
    // An effect on an object of its own; `fields` is the JSON of its fields.
    ParticleEffect* Load(const std::string& fields, const std::string& extraChildren = "") {
        // The extra text lands after the closing bracket of the components array but inside the
        // object, so it must begin with a comma, as in `, "children": [...]`.
        SceneLoader::LoadText(engine, R"({ "objects": [ {"id": 1, "name": "Fx", "components": [
            {"type": "ParticleEffect", "fields": )" + fields + "} ]" + extraChildren + "} ] }");
        return engine.FindById(1)->GetBehaviour<ParticleEffect>();
    }
    void Step(int frames = 1) { RunFrames(engine, frames, kDt); }
    Engine engine;
};

TEST_F(Particles, BurstEmitsExactlyItsCountAndTheyDieAfterTheirLifetime) {
    ParticleEffect* ps = Load(R"({"looping": false, "duration": 1, "rateOverTime": 0, "startLifetime": 1,
                                  "bursts": [{"time": 0, "count": 25}]})");
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
    Step();
    EXPECT_EQ(ps->particleCount(), 25);
    Step(2);
    EXPECT_EQ(ps->particleCount(), 25) << "0.75 s old, lifetime 1 s";
    EXPECT_TRUE(ps->isPlaying());
    Step();
    EXPECT_EQ(ps->particleCount(), 0);
    // The flag needs both ends: emission finishes at 1 s and the last particle dies at 1 s, so it
    // falls on this same step.
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    // Eight frames are 2 s, long enough for two more bursts if the effect still looped.
    Step(8);
    EXPECT_EQ(ps->particleCount(), 0) << "a finished one-shot emits no more";
}

// A finished effect leaves the frame's list, and whatever starts it again brings it back.
TEST_F(Particles, AFinishedEffectComesBackWhenPlayedOrMadeToEmit) {
    ParticleEffect* ps = Load(R"({"looping": false, "duration": 0.25, "rateOverTime": 0, "startLifetime": 0.5,
                                  "bursts": [{"time": 0, "count": 3}]})");
    // Searches the system's list by pointer on each call, so it sees changes made by Play, Emit or
    // a step.
    auto listed = [&] {
        const auto& all = engine.GetSystem<FxSystem>().particleSystems();
        return std::find(all.begin(), all.end(), ps) != all.end();
    };
    Step(4);
    ASSERT_TRUE(ps->isStopped());
    EXPECT_FALSE(listed()) << "nothing left to step";

    ps->Play();
    // Play lists the effect at once, before a frame runs; otherwise the next step would pass it
    // by.
    EXPECT_TRUE(listed());
    Step();
    EXPECT_EQ(ps->particleCount(), 3);
    Step(3);
    ASSERT_FALSE(listed());

    // Emit adds particles without starting the effect, so being listed must follow from having
    // live particles as well as from playing.
    ps->Emit(2);  // while stopped
    EXPECT_TRUE(listed());
    Step();
    EXPECT_EQ(ps->particleCount(), 2) << "stepped: a quarter of their half-second life gone";
    Step();
    EXPECT_EQ(ps->particleCount(), 0);

    // Switched off and on again while idle, it plays on awake as always.
    ps->sceneObject()->SetActive(false);
    ps->sceneObject()->SetActive(true);
    Step();
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(Particles, BurstCyclesAndRateEmitOnSchedule) {
    ParticleEffect* ps = Load(R"({"rateOverTime": 8, "startLifetime": 100,
                                  "bursts": [{"time": 0.25, "count": 5, "cycles": 3, "interval": 0.25}]})");
    // Each frame of 0.25 s brings 2 from the rate; the burst's cycles fall at 0.25, 0.5 and 0.75.
    const int expected[] = {2, 9, 16, 23, 25};
    // A burst due exactly at a frame's end belongs to the next frame. The first frame therefore
    // holds 2, the second 2 + 2 + 5 = 9, and after the third cycle just the rate is left: 23 + 2 =
    // 25. The lifetime of 100 s keeps deaths out of the totals.
    for (int want : expected) {
        Step();
        EXPECT_EQ(ps->particleCount(), want);
    }
}

TEST_F(Particles, LoopingEffectRefiresItsBurstsEveryLoop) {
    ParticleEffect* ps = Load(R"({"duration": 0.5, "rateOverTime": 0, "startLifetime": 100,
                                  "bursts": [{"time": 0, "count": 3}]})");
    Step(4);  // loops start at 0, 0.5 (and 1.0, reached at the very end)
    EXPECT_EQ(ps->particleCount(), 6);
    // The fifth frame begins at 1.0, so the third loop's burst fires here: 6 + 3 = 9.
    Step();
    EXPECT_EQ(ps->particleCount(), 9);
}

TEST_F(Particles, StopHaltsEmissionAndThePlayingFlagFallsWhenTheLastParticleDies) {
    ParticleEffect* ps = Load(R"({"rateOverTime": 20, "startLifetime": 0.6})");
    // Two frames at 20 per second give 10 births, none older than 0.5 s and so none dead yet.
    Step(2);
    const int alive = ps->particleCount();
    EXPECT_GT(alive, 0);
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "its particles are still alive";
    Step();
    EXPECT_LT(ps->particleCount(), alive) << "no births, some deaths";
    EXPECT_TRUE(ps->isPlaying());
    // At 1.25 s even the youngest, born no later than 0.5 s, have outlived 0.6 s.
    Step(2);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    Step();
    // 20 * 0.25 = 5: Play has put the clock back and no particle is left from the first run.
    EXPECT_EQ(ps->particleCount(), 5) << "plays again from the start";
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    // Checked with no step in between, because clearing takes effect within the call.
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, PlayAndStopReachChildEffects) {
    ParticleEffect* ps = Load(R"({"playOnCreate": false, "rateOverTime": 4})",
                              R"(, "children": [ {"id": 2, "name": "Sparks", "components": [
                                   {"type": "ParticleEffect", "fields": {"playOnCreate": false, "rateOverTime": 4}} ]} ])");
    ParticleEffect* child = engine.FindById(2)->GetBehaviour<ParticleEffect>();
    Step();
    EXPECT_FALSE(ps->isPlaying());
    // Counts cannot be negative, so a zero sum means both effects are empty.
    EXPECT_EQ(ps->particleCount() + child->particleCount(), 0);
    ps->Play();
    EXPECT_TRUE(child->isPlaying());
    Step();
    EXPECT_EQ(child->particleCount(), 1);
    ps->Stop();
    EXPECT_FALSE(child->isEmitting());
    // The child was stopped just above; were it still emitting, the check that Play(false) leaves
    // it alone would prove nothing.
    ps->Play(false);
    EXPECT_FALSE(child->isEmitting()) << "only itself";
}

TEST_F(Particles, MaxParticlesCapsBirths) {
    // The burst gives no time, so it fires at the start of the loop, and the 43 births over the
    // cap are dropped.
    ParticleEffect* ps = Load(R"({"maxParticles": 7, "rateOverTime": 0, "bursts": [{"count": 50}]})");
    Step();
    EXPECT_EQ(ps->particleCount(), 7);
}

TEST_F(Particles, WorldParticlesStayBehindWhileLocalOnesMoveWithTheEmitter) {
    SceneLoader::LoadText(engine, R"({ "objects": [
      {"id": 1, "name": "World", "components": [ {"type": "ParticleEffect", "fields": {"simulationSpace": "World",
          "startSpeed": 0, "rateOverTime": 0, "startLifetime": 10, "shape": "Point", "bursts": [{"count": 1}]}} ]},
      {"id": 2, "name": "Local", "components": [ {"type": "ParticleEffect", "fields": {"simulationSpace": "Local",
          "startSpeed": 0, "rateOverTime": 0, "startLifetime": 10, "shape": "Point", "bursts": [{"count": 1}]}} ]} ] })");
    // Both particles must be born at the origin before the objects move; without this step the
    // world one would be born at x = 5 too.
    Step();
    for (int64_t id : {1, 2}) engine.FindById(id)->transform()->SetPosition(Vec3(5, 0, 0));
    Step();
    std::vector<ParticleDrawItem> world, local;
    // Draw items are in world space for either simulation space, which is why the local particle
    // is expected at 5 and not at 0.
    engine.FindById(1)->GetBehaviour<ParticleEffect>()->DrawParticles(world);
    engine.FindById(2)->GetBehaviour<ParticleEffect>()->DrawParticles(local);
    ASSERT_EQ(world.size(), 1u);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_NEAR(world[0].position.x, 0, 1e-5f);
    EXPECT_NEAR(local[0].position.x, 5, 1e-5f);
}

TEST_F(Particles, ConeOfZeroAngleEmitsAlongTheObjectsUpAndGravityPullsDown) {
    SceneLoader::LoadText(engine, R"({ "objects": [ {"id": 1, "name": "Jet",
        "transform": {"rotation": [90, 0, 0]},
        "components": [ {"type": "ParticleEffect", "fields": {"simulationSpace": "World", "shape": "Cone",
          "shapeAngle": 0, "shapeRadius": 0, "startSpeed": 2, "rateOverTime": 0, "startLifetime": 10,
          "gravityModifier": 1, "bursts": [{"count": 4}]}} ]} ] })");
    Step();
    auto* ps = engine.FindById(1)->GetBehaviour<ParticleEffect>();
    // Tipped forward by 90 degrees, the object's up is the world's +z.
    for (const Particle& p : ps->particles()) {
        // With angle and radius 0 the cone has a single direction, so the start speed of 2 lies
        // wholly on z.
        EXPECT_NEAR(p.velocity.z, 2, 1e-4f);
        EXPECT_NEAR(p.velocity.x, 0, 1e-4f);
        // A particle gets a full frame of gravity in the frame it is born: -9.81 * 0.25 = -2.4525.
        EXPECT_NEAR(p.velocity.y, -9.81f * kDt, 1e-4f);
    }
}

TEST_F(Particles, SizeAndColourFollowTheirCurvesOverLife) {
    ParticleEffect* ps = Load(R"({"rateOverTime": 0, "startLifetime": 1, "startSize": 2, "startColor": [1, 0.5, 0, 1],
        "sizeOverLifetime": [[0, 1], [1, 0]], "colorOverLifetime": [[0, "#ffffffff"], [1, [1, 1, 1, 0]]],
        "bursts": [{"count": 1}]})");
    Step(2);  // half-way through its life
    std::vector<ParticleDrawItem> drawn;
    ps->DrawParticles(drawn);
    ASSERT_EQ(drawn.size(), 1u);
    const ParticleDrawItem& p = drawn[0];
    // The curves scale the start values and do not replace them: size is 2 * 0.5 = 1, green 0.5 *
    // 1 = 0.5, and alpha 1 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(p.size, 1.0f);
    EXPECT_FLOAT_EQ(p.color.g, 0.5f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);
}

TEST_F(Particles, SameSeedSameEffectAndTheGamesOwnSequenceIsUntouched) {
    auto run = [](uint32_t seed, bool withEffect, std::vector<Vec3>& positions) {
        Engine e(EngineConfig{seed});
        std::string fields = R"({"shape": "Sphere", "startSpeed": [1, 3], "rateOverTime": 40})";
        // The + operators bind tighter than the conditional, so the joined text is one branch and
        // the empty scene the other.
        SceneLoader::LoadText(e, withEffect ? R"({ "objects": [ {"id": 1, "name": "Fx", "components": [
            {"type": "ParticleEffect", "fields": )" + fields + "} ]} ] }"
                                            : R"({ "objects": [] })");
        RunFrames(e, 3, kDt);
        if (withEffect)
            for (const Particle& p : e.FindById(1)->GetBehaviour<ParticleEffect>()->particles())
                positions.push_back(p.position);
        // Rolled after the frames, so a draw the effect had taken from the shared sequence would
        // change the result.
        return Random::Range(0, 1000000);
    };
    std::vector<Vec3> a, b, c, none;
    const int rollA = run(7, true, a);
    run(7, true, b);
    run(8, true, c);
    const int rollWithout = run(7, false, none);
    // 40 per second over 0.75 s is 30. Checking the size first keeps the comparison below from
    // passing on two empty lists.
    ASSERT_EQ(a.size(), 30u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(rollA, rollWithout) << "effects draw from their own generators";
}

TEST(ParticleLoad, BadRangeIsALoadErrorNamingTheField) {
    Engine engine;
    try {
        SceneLoader::LoadText(engine, R"({ "objects": [ {"id": 1, "name": "Smoke", "components": [
            {"type": "ParticleEffect", "fields": {"startSize": [2, 1]}} ]} ] })", "smoke.json");
        // FAIL records the failure and returns from the test; it is reached when the loader
        // accepts the reversed range.
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("\"Smoke\""), std::string::npos) << m;
        EXPECT_NE(m.find("field \"startSize\": expected [min, max] with min <= max"), std::string::npos) << m;
    }
}

}  // namespace
}  // namespace rs::testing
