// Money pickups and the counter's cash stack: layout, hand-over, and the absence credit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "economy/Collectible.h"
#include "economy/CollectionPoint.h"
#include "economy/Player_Stats.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/services/Clock.h"
#include "platform/ui/Text.h"

namespace rs::testing {
namespace {

// A dispatcher (45) holding the money template (100), the counter (46) with its stack origin (47)
// at (10, 0, 0), and a tip (48) on the ground; the truck is far away at first.
ShellParts CounterScene() {
    ShellParts p;
    p.uiFields = R"("expressionStaticHolder": 35, "expressionStaticTxt": 36)";
    p.uiChildren = R"({ "id": 35, "name": "Popups" })";
    p.rootObjects = R"({ "id": 45, "name": "Dispatcher", "components": [ {"type": "Vexa_GameController",
          "fields": {"collectibleMoneyTemplate": 100}} ] },
      { "id": 46, "name": "Counter", "transform": {"position": [10, 0, 0]}, "components": [
          {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 2, 4]}},
          {"type": "CollectionPoint", "fields": {"spawnPoint": 47}} ],
        "children": [ { "id": 47, "name": "Stack" } ] },
      { "id": 48, "name": "Tip", "transform": {"position": [-10, 0, 0]}, "components": [
          {"type": "BoxCollider", "fields": {"isTrigger": true}}, {"type": "Collectible", "fields": {"value": 7}} ] },
      { "id": 40, "name": "Truck", "tag": "Player", "transform": {"position": [0, 0, 30]}, "components": [
          {"type": "RigidBody", "fields": {"isKinematic": true}}, {"type": "BoxCollider", "fields": {"size": [2, 1, 4]}},
          {"type": "JoystickMovement"}, {"type": "Vexa_PlayerServiceController"} ] })";
    p.templates = R"({ "id": 100, "name": "Money", "components": [
          {"type": "BoxCollider", "fields": {"isTrigger": true}}, {"type": "Collectible"} ] },
      { "id": 36, "name": "Popup", "components": [ {"type": "Text"} ] })";
    return WithStats(p);
}

struct Counter {
    explicit Counter(const std::function<void()>& prepare = {}) : shell(ShellJson(CounterScene()), 1, 3, prepare) {
        shell.Frames(1);
    }
    CollectionPoint* counter() { return shell.Obj(46)->GetBehaviour<CollectionPoint>(); }
    Transform* stack() { return shell.Obj(47)->transform(); }
    // Items added while B is held, one per frame.
    void HoldB(int frames) {
        shell.engine.input().KeyPress(Key::B);
        shell.Frames(frames);
        shell.engine.input().KeyRelease(Key::B);
    }
    Vec3 OffsetOf(size_t i) { return stack()->GetChild(i)->position() - stack()->position(); }
    void MoveTruck(Vec3 p) { shell.Obj(40)->transform()->SetPosition(p); }
    ShellScene shell;
};

void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

TEST(CollectionPoint, StackFillsPilesRowsThenColumnsUpToSeventyTwo) {
    Counter c;
    c.HoldB(80);
    EXPECT_EQ(c.counter()->spawnedItemCount, 72);
    ASSERT_EQ(c.stack()->childCount(), 72u);
    ExpectNear(c.OffsetOf(3), {0, 0, 1});
    ExpectNear(c.OffsetOf(9), {-0.5f, 0, 0});
    ExpectNear(c.OffsetOf(71), {-3.5f, 2, 2});
    // Stack items cannot be picked up by touch.
    SceneObject* item = c.stack()->GetChild(0)->sceneObject();
    EXPECT_FALSE(item->GetBehaviour<BoxCollider>()->enabled());
    EXPECT_FALSE(item->GetBehaviour<Collectible>()->enabled());
    EXPECT_EQ(item->transform()->localScale(), Vec3(1.25f));
}

TEST(CollectionPoint, ACollectedItemsPlaceIsFilledNext) {
    Counter c;
    c.HoldB(10);
    c.counter()->Collect();
    c.shell.Frames(1);  // the collected item goes at the frame's end
    ASSERT_EQ(c.stack()->childCount(), 9u);
    c.HoldB(1);
    // With nine items left, the new one takes place 9, the foot of the second column. If the count
    // had not dropped with Collect, it would have gone to place 10, one unit higher.
    ExpectNear(c.OffsetOf(9), {-0.5f, 0, 0});
}

TEST(CollectionPoint, TheTruckTakesTheStackItemByItemAndLeavingStopsIt) {
    Counter c;
    c.HoldB(20);
    int collected = 0;
    c.counter()->OnCollected.AddListener([&] { ++collected; });
    // The truck now stands in the middle of the counter's trigger box.
    c.MoveTruck({10, 0, 0});
    c.shell.Frames(4);
    // A lower bound, so the test does not fix the exact pace of the hand-over.
    EXPECT_GE(collected, 2);
    const int soFar = collected;
    c.MoveTruck({0, 0, 30});
    c.shell.Frames(10);
    // Up to two more items may still go before the departure takes effect; after ten frames
    // without a stop the count would be well past that.
    EXPECT_LE(collected, soFar + 2) << "leaving stops the hand-over";
    // Ties the event to the stack: one OnCollected for each item that left it.
    EXPECT_EQ(c.stack()->childCount(), static_cast<size_t>(20 - collected));
    // Coming back resumes with what is left, and the running total must end at exactly 20.
    c.MoveTruck({10, 0, 0});
    c.shell.Frames(30);
    EXPECT_EQ(collected, 20);
    EXPECT_FALSE(c.counter()->hasItemsSpawned);
    EXPECT_EQ(c.stack()->childCount(), 0u) << "no item is left behind when two go in one frame";
    // Each of the 20 items pays 10, so the income ends at 200.
    EXPECT_EQ(Player_Stats::Instance->income, 20 * 10);
}

TEST(CollectionPoint, AbsenceIsCreditedOnStartCappedAndNotFromTheFuture) {
    struct Case {
        int64_t secondsAway;
        int items;
    };
    const int64_t now = 1797969738;  // 12/22/2026 8:02:18 PM
    for (Case k : {Case{0, 0}, Case{59, 0}, Case{60 * 5 + 30, 5}, Case{60 * 1000, 72}, Case{-3600, 0}}) {
        SetClockOverrideForTesting(now);
        Counter c([&] {
            Preferences::SetString("LastPlayTime", DateTime::FromUnixSeconds(now - k.secondsAway).ToString());
        });
        EXPECT_EQ(c.counter()->spawnedItemCount, k.items) << k.secondsAway;
        EXPECT_EQ(c.counter()->creditedOnStart(), k.items);
        EXPECT_EQ(Preferences::GetString("LastPlayTime"), "12/22/2026 8:02:18 PM");
        // The player is told what waits at the counter.
        Transform* popups = c.shell.Obj(35)->transform();
        if (k.items > 0) {
            ASSERT_EQ(popups->childCount(), 1u);
            EXPECT_EQ(popups->GetChild(0)->sceneObject()->GetBehaviour<Text>()->text,
                      "Welcome back! +$" + std::to_string(k.items * 10));
        } else {
            EXPECT_EQ(popups->childCount(), 0u);
        }
    }
    SetClockOverrideForTesting(0);
}

// A game that is killed (no quit, no pause) has stored the time of its last save, not the time it
// started: ten minutes of play and two away credit two items, not twelve.
TEST(CollectionPoint, AfterAKilledGameOnlyTheTimeReallyAwayIsCredited) {
    TempDir dir;
    const int64_t start = 1798056138;
    SetClockOverrideForTesting(start);
    {
        Counter c([&] { Preferences::Open(dir.path()); });
        EXPECT_EQ(c.counter()->creditedOnStart(), 0);
        for (int minute = 1; minute <= 10; ++minute) {
            SetClockOverrideForTesting(start + 60 * minute);
            c.shell.Frames(2);
        }
        ASSERT_TRUE(Preferences::Save());  // the game saves (money, a step, a zone) ...
    }  // ... and is killed: the store is dropped without a quit
    SetClockOverrideForTesting(start + 60 * 12);
    Counter next([&] { Preferences::Open(dir.path()); });
    EXPECT_EQ(next.counter()->creditedOnStart(), 2);
    SetClockOverrideForTesting(0);
}

// The bundles on the counter are kept: five stacked, two taken, a quit, and the next start shows
// the three left (before any credit for the time away). A saved stack out of range is ignored with
// a warning.
TEST(CollectionPoint, TheCountersStackComesBackOnTheNextStart) {
    TempDir dir;
    SetClockOverrideForTesting(1798056138);
    {
        Counter c([&] { Preferences::Open(dir.path()); });
        c.HoldB(5);
        ASSERT_EQ(c.counter()->spawnedItemCount, 5);
        c.counter()->Collect();
        c.counter()->Collect();
        c.shell.engine.NotifyQuit();
    }
    {
        Counter next([&] { Preferences::Open(dir.path()); });
        EXPECT_EQ(next.counter()->spawnedItemCount, 3);
        EXPECT_EQ(next.stack()->childCount(), 3u);
        EXPECT_EQ(next.counter()->creditedOnStart(), 0);
    }
    for (int bad : {-2, 500}) {
        LogCapture log;
        Counter c([&] { Preferences::SetInt("CounterStack", bad); });
        EXPECT_EQ(c.counter()->spawnedItemCount, 0) << bad;
        EXPECT_TRUE(log.Contains("it is ignored")) << bad;
    }
    SetClockOverrideForTesting(0);
}

TEST(Collectible, OnlyThePlayerPicksUpATip) {
    Counter c;
    SceneObject* tip = c.shell.Obj(48);
    Ref<SceneObject> ref = tip;
    SceneObject* cart = c.shell.engine.CreateSceneObject("Cart");
    cart->transform()->SetPosition({-10, 0, 0});
    cart->AddBehaviour<RigidBody>()->isKinematic = true;
    cart->AddBehaviour<BoxCollider>();
    c.shell.Frames(5);
    EXPECT_TRUE(ref) << "touched by something not tagged Player";
    c.MoveTruck({-10, 0, 0});
    c.shell.Frames(5);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Player_Stats::Instance->income, 7);
}

}  // namespace
}  // namespace rs::testing
