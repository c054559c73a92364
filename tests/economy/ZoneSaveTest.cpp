// What a kill can leave on disk while the player buys a zone: each game action (one payment, the
// unlock, one upgrade level) is one save, and every file it writes adds up — income plus what the
// zone has been paid stays the same, the experience matches the unlocks. Saved numbers at the
// int's limits saturate instead of wrapping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "EconomyFixture.h"
#include "economy/Player_Stats.h"
#include "economy/Unlockable.h"
#include "economy/UnlockableUpgrades.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

constexpr const char* kTruck = R"({ "id": 40, "name": "Truck", "tag": "Player", "components": [
    {"type": "RigidBody", "fields": {"isKinematic": true}}, {"type": "BoxCollider", "fields": {"size": [2, 1, 4]}},
    {"type": "JoystickMovement"}, {"type": "Vexa_PlayerServiceController"} ] })";

constexpr const char* kUnlockZone = R"({ "id": 41, "name": "Zone", "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 2, 4]}},
    {"type": "Unlockable", "fields": {"unlockType": "Income", "category": "WHEELS", "unlockValue": 120,
      "unlockCriteriaText": 42, "lockedMeshObject": 43, "unlockedMeshObject": 44}} ],
  "children": [ {"id": 42, "name": "Label", "components": [ {"type": "WorldText"} ]},
                {"id": 43, "name": "Locked"}, {"id": 44, "name": "Unlocked", "active": false} ] })";

constexpr const char* kUpgradeZone = R"({ "id": 45, "name": "Upgrade", "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 2, 4]}},
    {"type": "UnlockableUpgrades", "fields": {"unlockValues": [0, 6, 4], "levelObjects": [46, 47, 48]}} ],
  "children": [ {"id": 46, "name": "L0"}, {"id": 47, "name": "L1", "active": false}, {"id": 48, "name": "L2", "active": false} ] })";

// The game's store on a real file in `dir`, with `saved` values in it before the scene loads.
struct SavedZone {
    SavedZone(const std::string& zone, std::vector<std::pair<const char*, int>> saved)
        : shell(ShellJson(Parts(zone)), 1, 3, [&] {
              Preferences::Open(dir.path());
              for (auto& [k, v] : saved) Preferences::SetInt(k, v);
              Preferences::Save();
          }) {}
    static ShellParts Parts(const std::string& zone) {
        ShellParts p;
        p.rootObjects = std::string(kTruck) + ", " + zone;
        return WithStats(p);
    }
    // The file as a restarted game would read it.
    PreferenceStore OnDisk() {
        PreferenceStore s(dir.path() / "prefs.json");
        EXPECT_TRUE(s.Load());
        return s;
    }
    TempDir dir;
    ShellScene shell;
};

TEST(ZoneSaves, EveryFileWrittenWhileBuyingAZoneAddsUp) {
    struct Case {
        const char* name;
        const char* zone;
        int price;  // all a purchase costs
        // What the zone has been paid, from the file.
        int (*paid)(const PreferenceStore&);
        int (*levelsBought)(const PreferenceStore&);
        int levels;  // bought when done
    };
    const Case cases[] = {
        {"UnlockZone", kUnlockZone, 120,
         [](const PreferenceStore& s) { return 120 - s.GetInt("Unlockable_41_remainingValue", 120); },
         [](const PreferenceStore& s) { return s.GetInt("Unlockable_41_unlocked"); }, 1},
        {"UpgradeZone", kUpgradeZone, 6,
         [](const PreferenceStore& s) {
             const int level = s.GetInt("UnlockableUpgrades_45_level");
             return (level >= 1 ? 6 : 0) + (level >= 2 ? 4 : 0) + s.GetInt("UnlockableUpgrades_45_amountSpent");
         },
         [](const PreferenceStore& s) { return s.GetInt("UnlockableUpgrades_45_level"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kIncome = 500;
        SavedZone z(c.zone, {{"Income", kIncome}});
        int frames = 0, lastSaves = Preferences::Store().savesTried();
        for (; frames < 400; ++frames) {
            z.shell.Frames(1);
            const int saves = Preferences::Store().savesTried() - lastSaves;
            lastSaves = Preferences::Store().savesTried();
            // One save a frame at most: a kill can only leave the state of a whole action.
            ASSERT_LE(saves, 1) << "frame " << frames;
            PreferenceStore disk = z.OnDisk();
            ASSERT_EQ(disk.GetInt("Income") + c.paid(disk), kIncome) << "frame " << frames << ": money lost on disk";
            ASSERT_EQ(disk.GetInt("Experience"), 20 * c.levelsBought(disk)) << "frame " << frames;
            if (c.paid(disk) == c.price && c.levelsBought(disk) == c.levels) break;
        }
        EXPECT_LT(frames, 400) << "the purchase never finished";
        EXPECT_EQ(z.OnDisk().GetInt("Income"), kIncome - c.price);
    }
}

// A state the old two-save unlock could leave on disk: experience granted, zone not yet marked.
// Since the unlock is one save, the game never writes it; loaded anyway, it grants 20 once more,
// which is why it must not be written.
TEST(ZoneSaves, TheUnlockWritesFlagAndExperienceInOneSave) {
    SavedZone z(kUnlockZone, {{"Income", 500}, {"Unlockable_41_remainingValue", 3}});
    auto* zone = z.shell.Obj(41)->GetBehaviour<Unlockable>();
    for (int frame = 0; frame < 20 && !zone->isUnlocked; ++frame) {
        const int before = Preferences::Store().savesTried();
        z.shell.Frames(1);
        if (!zone->isUnlocked) continue;
        EXPECT_EQ(Preferences::Store().savesTried() - before, 1);
        PreferenceStore disk = z.OnDisk();
        EXPECT_EQ(disk.GetInt("Unlockable_41_unlocked"), 1);
        EXPECT_EQ(disk.GetInt("Experience"), 20);
        EXPECT_EQ(disk.GetInt("Income"), 497);
    }
    EXPECT_TRUE(zone->isUnlocked);
}

TEST(SavedNumbers, SumsOnValuesAtTheIntsLimitsSaturate) {
    struct Case {
        const char* name;
        int income, experience;
        void (*act)(Player_Stats&);
        int wantIncome, wantExperience;
    };
    const Case cases[] = {
        {"EarnAtTheTop", INT_MAX, 0, [](Player_Stats& s) { s.EarnIncome(10); }, INT_MAX, 0},
        {"EarnNearTheTop", INT_MAX - 3, 0, [](Player_Stats& s) { s.EarnIncome(10); }, INT_MAX, 0},
        {"SpendAtTheBottomIsRefused", INT_MIN, 0, [](Player_Stats& s) { s.SpendIncome(5); }, INT_MIN, 0},
        {"ExperienceAtTheTop", 0, INT_MAX - 5, [](Player_Stats& s) { s.AddExperience(20); }, 0, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedZone z(R"({ "id": 41, "name": "NoZone" })", {{"Income", c.income}, {"Experience", c.experience}, {"Level", 1}});
        z.shell.Frames(2);
        Player_Stats& stats = *Player_Stats::Instance;
        stats.income = c.income;
        c.act(stats);
        EXPECT_EQ(stats.income, c.wantIncome);
        EXPECT_EQ(stats.experience, c.wantExperience);
        EXPECT_EQ(z.OnDisk().GetInt("Income"), c.wantIncome);
    }
}

}  // namespace
}  // namespace rs::testing
