// A whole game from an empty save, played by the built-in player (the autoplay): it serves the
// customers that wait, collects tips and cash and buys every zone and upgrade as soon as it can pay.
// Every step of the progression is reached in order, each with its camera sweep, and the prices
// keep the pace the garage is balanced for: this player, quicker than a newcomer, buys the first
// zone within four minutes and reaches the last step after twenty to forty.
#include "GarageFixture.h"

namespace garage_test {
namespace {

TEST_F(GarageTest, PlaysFromAnEmptySaveToTheLastStep) {
    Load();
    std::vector<double> reached(12, -1);
    std::vector<bool> swept(12, false);
    reached[0] = 0;
    int seen = 0;
    onFrame = [&] {
        if (Step() != seen) {
            EXPECT_EQ(Step(), seen + 1) << "steps come one at a time";
            seen = Step();
            reached[static_cast<size_t>(seen)] = Now();
        }
        if (Sequence()->isRoutineRunning) swept[static_cast<size_t>(seen)] = true;
    };
    Frames(2);
    // The built-in player decides for itself, a frame at a time.
    player.Bind(engine);
    while (Now() < 60 * 60 && !Zone(1100)->isUnlocked) {
        player.BeforeStep(engine);
        Frames(1);
    }
    const int plays = player.decisions;
    for (size_t k = 1; k < 12; ++k) {
        EXPECT_GT(reached[k], reached[k - 1]) << "step " << k;
        EXPECT_TRUE(swept[k]) << "no camera sweep for step " << k;
    }
    ASSERT_TRUE(Zone(1100)->isUnlocked) << "the last zone was not bought within an hour";
    const double firstZone = reached[4] / 60, lastStep = reached[11] / 60, done = Now() / 60;
    RecordProperty("FirstZoneMinutes", std::to_string(firstZone));
    RecordProperty("LastStepMinutes", std::to_string(lastStep));
    RecordProperty("LastZoneMinutes", std::to_string(done));
    EXPECT_LT(firstZone, 4.0);
    EXPECT_GT(lastStep, 20.0);
    EXPECT_LT(lastStep, 40.0);
    // Everything was bought, and the level zone opens at the next start.
    for (int64_t id : {kBay1UpgradeId, kBay2UpgradeId}) EXPECT_FALSE(Obj(id)->active()) << "fully upgraded";
    EXPECT_GE(Stats()->level, 4);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    for (auto* car : Cars()) EXPECT_GT(car->transform()->position().y, -1.0f) << "a car fell out of the world";
    // The pace, for whoever tunes the prices.
    printf("first zone bought at %.1f min, last step at %.1f min, last zone bought at %.1f min (%d decisions)\n",
           firstZone, lastStep, done, plays);
}

}  // namespace
}  // namespace garage_test
