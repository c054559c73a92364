// Unlock and upgrade zones: payment schedules, labels, saved progress and the truck-at-rest rule,
// on the real physics (the truck's box standing in the zone's trigger).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "economy/Player_Stats.h"
#include "economy/Unlockable.h"
#include "economy/UnlockableUpgrades.h"
#include "behaviours/input/JoystickMovement.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/WorldText.h"

namespace rs::testing {
namespace {

// The truck (40): a kinematic box with the carrier and the joystick mover, standing at the origin.
constexpr const char* kTruck = R"({ "id": 40, "name": "Truck", "tag": "Player", "components": [
    {"type": "RigidBody", "fields": {"isKinematic": true}}, {"type": "BoxCollider", "fields": {"size": [2, 1, 4]}},
    {"type": "JoystickMovement"}, {"type": "Vexa_PlayerServiceController"} ] })";

// Plays a truck standing in a zone's trigger and checks how the zone takes income, what its label
// says and what is saved. The fixture stores the income and saved progress from a callback handed
// to the scene, and both zone kinds sit at the origin under the truck, so payment starts without
// any move. Tests then run frames, moving the truck out and back where a new visit is needed.
// Unlock zones pay down one price and swap two meshes, while upgrade zones buy one level per visit
// and switch on the object of the level reached.
std::string UnlockZone(const std::string& fields) {
    // The caller's fields follow a comma in the JSON, so they must not be empty.
    return R"({ "id": 41, "name": "Zone", "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 2, 4]}},
        {"type": "Unlockable", "fields": {"unlockCriteriaText": 42, "lockedMeshObject": 43, "unlockedMeshObject": 44, )" +
           fields + R"(}} ],
      "children": [ {"id": 42, "name": "Label", "components": [ {"type": "WorldText"} ]},
                    {"id": 43, "name": "Locked"}, {"id": 44, "name": "Unlocked", "active": false} ] })";
}

struct Zone {
    Zone(const std::string& zone, int income, std::vector<std::pair<const char*, int>> saved = {})
        : shell(ShellJson(Parts(zone)), 1, 3, [&] {
              Preferences::SetInt("Income", income);
              for (auto& [k, v] : saved) Preferences::SetInt(k, v);
          }) {}
    static ShellParts Parts(const std::string& zone) {
        ShellParts p;
        p.rootObjects = std::string(kTruck) + ", " + zone;
        return WithStats(p);
    }
    std::string label() { return shell.Obj(42)->GetBehaviour<WorldText>()->text; }
    int income() { return Player_Stats::Instance->income; }
    // Places the truck at once, without driving it there. Zone and truck reach 2 and 1 from their
    // centres along x, so the tests' x = 20 is well clear of the overlap, which ends at 3.
    void MoveTruck(Vec3 p) { shell.Obj(40)->transform()->SetPosition(p); }
    ShellScene shell;
};

TEST(UnlockZone, PaysFivePerFrameDownToBelow100ThenOneAndUnlocksTheFrameAfter) {
    Zone z(UnlockZone(R"("unlockType": "Income", "category": "WHEELS", "unlockValue": 250)"), 10000);
    auto* zone = z.shell.Obj(41)->GetBehaviour<Unlockable>();
    std::vector<std::string> labels;
    // -1 stands for not seen yet; the loop ends at the unlock or after 300 frames.
    int first = -1, unlockedAt = -1;
    for (int f = 1; f <= 300 && unlockedAt < 0; ++f) {
        z.shell.Frames(1);
        if (first < 0 && z.income() < 10000) first = f;
        // Keeps a label when it changes, so short-lived texts such as $95 can be checked after the
        // loop.
        if (labels.empty() || labels.back() != z.label()) labels.push_back(z.label());
        if (zone->isUnlocked) unlockedAt = f;
    }
    ASSERT_GE(first, 0);
    // A payment is still 5 at exactly 100: 30 payments bring 250 to 100 and the 31st leaves 95.
    // Then 31 + 95 payments and one unlock frame make 127, with the first and last frame both
    // counted.
    EXPECT_EQ(unlockedAt - first + 1, 127) << "31 payments of 5, 95 of 1, then the unlock";
    EXPECT_EQ(z.income(), 10000 - 250);
    EXPECT_THAT(labels, ::testing::Contains("WHEELS $245"));
    EXPECT_THAT(labels, ::testing::Contains("WHEELS $95"));
    EXPECT_THAT(labels, ::testing::Contains("WHEELS $94"));
    EXPECT_EQ(z.label(), "Unlocked");
    EXPECT_FALSE(z.shell.Obj(43)->active());
    EXPECT_TRUE(z.shell.Obj(44)->active());
    EXPECT_EQ(Player_Stats::Instance->experience, 20);
    const std::string key = "Unlockable_41_unlocked";
    EXPECT_EQ(Preferences::GetInt(key), 1);
}

TEST(UnlockZone, RunningOutOfIncomeStopsUntilTheTruckLeavesAndComesBack) {
    Zone z(UnlockZone(R"("unlockType": "Income", "category": "GAS", "unlockValue": 250)"), 3);
    z.shell.Frames(30);
    EXPECT_EQ(z.label(), "GAS $247");
    EXPECT_EQ(z.income(), 0);
    EXPECT_EQ(Preferences::GetInt("Unlockable_41_remainingValue"), 247);
    Player_Stats::Instance->EarnIncome(10);
    z.shell.Frames(30);
    EXPECT_EQ(z.label(), "GAS $247") << "standing on starts nothing";
    z.MoveTruck({20, 0, 0});
    // The physics needs frames with the truck outside to notice that it left; moving it out and
    // straight back would not count as a new visit.
    z.shell.Frames(5);
    z.MoveTruck({0, 0, 0});
    z.shell.Frames(30);
    // All of the 10 earned meanwhile is paid on the new visit: 247 - 10 = 237.
    EXPECT_EQ(z.label(), "GAS $237");
}

TEST(UnlockZone, SavedRemainderIsShownAndPaidOnePerFrame) {
    Zone z(UnlockZone(R"("unlockType": "Income", "category": "HELPER", "unlockValue": 250)"), 1000,
           {{"Unlockable_41_remainingValue", 40}});
    // Moved away before the test's first frame, so the label shows the saved 40 before anything is
    // paid.
    z.MoveTruck({20, 0, 0});
    z.shell.Frames(1);
    EXPECT_EQ(z.label(), "HELPER $40");
    z.MoveTruck({0, 0, 0});
    z.shell.Frames(10);
    // Tells the two rates apart: ten frames at 1 cannot finish 40, whereas 5 per frame would need
    // just eight.
    EXPECT_GT(z.income(), 1000 - 40);
    // The prefix "HELPER $" is 8 characters long, so the rest is the remainder; what left the
    // income must equal what came off the price.
    EXPECT_EQ(1000 - z.income(), 40 - std::stoi(z.label().substr(8)));
}

TEST(UnlockZone, LevelZoneIsDecidedOnlyAtStart) {
    Zone z(UnlockZone(R"("unlockType": "Level", "unlockValue": 3)"), 0, {{"Level", 2}, {"Experience", 100}});
    z.shell.Frames(2);
    EXPECT_EQ(z.label(), "Unlock at Level 3");
    // 100 + 200 = 300 experience passes the 250 needed for level 3, yet the zone must stay locked
    // because it compared levels when it started.
    Player_Stats::Instance->AddExperience(200);
    EXPECT_EQ(Player_Stats::Instance->level, 3);
    z.shell.Frames(30);
    EXPECT_FALSE(z.shell.Obj(41)->GetBehaviour<Unlockable>()->isUnlocked);
    EXPECT_TRUE(z.shell.Obj(43)->active());
}

TEST(UnlockZone, NoSpendingStartsWhileTheTruckMoves) {
    Zone z(UnlockZone(R"("unlockType": "Income", "category": "WHEELS", "unlockValue": 250)"), 1000);
    z.shell.Obj(40)->GetBehaviour<RigidBody>()->isKinematic = false;  // a moving body reads as moving
    z.shell.engine.input().SetJoystickOverride(Vec2(0, 1));
    z.shell.Obj(40)->GetBehaviour<JoystickMovement>()->isPressed = true;
    z.shell.Frames(10);
    EXPECT_EQ(z.income(), 1000);
}

// The three level objects are siblings of the zone, not children, as the zone object goes inactive
// once fully upgraded while the last level's object must stay visible. The fields follow a comma
// here too and must not be empty.
std::string UpgradeZone(const std::string& fields) {
    return R"({ "id": 41, "name": "Zone", "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 2, 4]}},
        {"type": "UnlockableUpgrades", "fields": {"unlockCriteriaText": 42, "levelObjects": [45, 46, 47], )" + fields +
           R"(}} ],
      "children": [ {"id": 42, "name": "Label", "components": [ {"type": "WorldText"} ]} ] },
      {"id": 45, "name": "Lift0"}, {"id": 46, "name": "Lift1"}, {"id": 47, "name": "Lift2"})";
}

TEST(UpgradeZone, BuysLevelsOneUnitPerFrameUntilFullyUpgradedAndGone) {
    Zone z(UpgradeZone(R"("unlockValues": [0, 50, 120])"), 1000);
    auto* zone = z.shell.Obj(41)->GetBehaviour<UnlockableUpgrades>();
    int upgrades = 0;
    zone->OnUpgrade.AddListener([&] { ++upgrades; });
    z.MoveTruck({20, 0, 0});
    z.shell.Frames(2);
    // The label counts levels from one and names the next: at level 0 it offers "Level 2" for the
    // price at index 1.
    EXPECT_EQ(z.label(), "Level 2: $50");
    EXPECT_TRUE(z.shell.Obj(45)->active());
    EXPECT_FALSE(z.shell.Obj(46)->active());
    z.MoveTruck({0, 0, 0});
    // 60 frames leave room for the 50 payments of 1; the 130 further down do the same for 120.
    z.shell.Frames(60);
    EXPECT_EQ(zone->GetCurrentLevel(), 1);
    EXPECT_EQ(z.income(), 950);
    EXPECT_EQ(z.label(), "Level 3: $120");
    EXPECT_TRUE(z.shell.Obj(46)->active());
    z.shell.Frames(60);
    EXPECT_EQ(z.income(), 950) << "the next level waits until the truck has left and come back";
    z.MoveTruck({20, 0, 0});
    z.shell.Frames(3);
    z.MoveTruck({0, 0, 0});
    z.shell.Frames(130);
    EXPECT_EQ(zone->GetCurrentLevel(), 2);
    EXPECT_EQ(z.income(), 830);
    EXPECT_EQ(z.label(), "Fully Upgraded");
    EXPECT_FALSE(z.shell.Obj(41)->active());
    EXPECT_TRUE(z.shell.Obj(47)->active());
    // Two levels bought, 20 experience for each.
    EXPECT_EQ(Player_Stats::Instance->experience, 40);
    // Two purchases alone would give 2, so at least one more raise is expected; the exact number
    // is left open.
    EXPECT_GE(upgrades, 3);
}

TEST(UpgradeZone, PartialPaymentIsKeptAndASavedLevelBeyondTheLastIsClamped) {
    {
        Zone z(UpgradeZone(R"("unlockValues": [0, 50, 120])"), 20);
        z.shell.Frames(60);
        EXPECT_EQ(z.label(), "Level 2: $30");
        // This key holds what has been paid, 20 of 50, whereas an unlock zone saves what remains.
        EXPECT_EQ(Preferences::GetInt("UnlockableUpgrades_41_amountSpent"), 20);
    }
    // Three level objects make 2 the highest level, so a saved 7 ends there.
    Zone clamped(UpgradeZone(R"("unlockValues": [0, 50, 120])"), 0, {{"UnlockableUpgrades_41_level", 7}});
    clamped.shell.Frames(2);
    EXPECT_EQ(clamped.shell.Obj(41)->GetBehaviour<UnlockableUpgrades>()->GetCurrentLevel(), 2);
    EXPECT_TRUE(clamped.shell.Obj(47)->active());
}

TEST(UpgradeZone, AMissingPriceMakesTheNextLevelFree) {
    // The list has no entry at index 1, so level 1 costs nothing. The truck never leaves, which is
    // why ten frames buy just that one level.
    Zone z(UpgradeZone(R"("unlockValues": [0])"), 5);
    z.shell.Frames(10);
    EXPECT_EQ(z.shell.Obj(41)->GetBehaviour<UnlockableUpgrades>()->GetCurrentLevel(), 1);
    EXPECT_EQ(z.income(), 5);
}

}  // namespace
}  // namespace rs::testing
