#pragma once
// The real garage scene (build index 1, loaded through the scene manager from assets/) on the
// real physics and navigation, played with the scripted stick by the built-in player, one skill at
// a time or deciding for itself: drive past a broken-down car so the hook behind the truck sweeps
// over it, tow it through a station, fetch tyres and drive along the raised car, take the nozzle
// to a fuel car, pick up the tips, park on the cash mat, stand still in zones. Frames are 1/60 s as in the game; the preference store is in
// memory and starts empty unless a test seeds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/GaragePlayer.h"
#include "economy/Collectible.h"
#include "economy/CollectionPoint.h"
#include "economy/Player_Stats.h"
#include "economy/SequenceManager.h"
#include "economy/Unlockable.h"
#include "economy/UnlockableUpgrades.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"
#include "service/Vexa_GameController.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/Vexa_TowHook.h"
#include "service/Vexa_TowableObject.h"
#include "service/Service_Type.h"
#include "stations/Service_Pump.h"
#include "stations/Service_Wheel.h"
#include "stations/Station_Fuel.h"
#include "stations/Station_Tire.h"
#include "support/TestSupport.h"

namespace garage_test {

using namespace rs;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGarage = 1;  // build index

// Scene ids of the garage (assets/scenes/garage.json).
constexpr int64_t kTruckId = 20;
constexpr int64_t kBay1Id = 100;
constexpr int64_t kBay2Id = 310;
constexpr int64_t kTyres1Id = 110;
constexpr int64_t kCounterId = 120;
constexpr int64_t kFuel1Id = 410;
constexpr int64_t kFuel2Id = 1110;
constexpr int64_t kBay1UpgradeId = 100030;
constexpr int64_t kBay2UpgradeId = 310030;

// The unlock zones in the order the progression offers them, with the step each completes.
struct ZoneStep {
    int64_t id;
    int step;
};
inline const std::vector<ZoneStep> kZones = {{300, 3}, {400, 4}, {800, 8}, {900, 9}, {1000, 10}, {1100, 11}};

class GarageTest : public ::testing::Test {
protected:
    GarageTest() { Preferences::UseInMemory(); }
    ~GarageTest() override {
        Preferences::UseInMemory();
        // GARAGE_RECORD=<file> writes the stick moves as an input script, so that the runner can
        // replay this very game (for screenshots: `roadside --input-script <file> ...`).
        if (const char* file = std::getenv("GARAGE_RECORD"); file && *file) {
            std::ofstream out(file);
            out.precision(9);
            for (const auto& [frame, stick] : recorded_)
                out << "{\"frame\": " << frame << ", \"joystick\": [" << stick.x << ", " << stick.y << "]}\n";
        }
    }

    // Loads the garage as the game does; `prepare` may seed the preference store first.
    void Load(const std::function<void()>& prepare = {}) {
        if (prepare) prepare();
        BuildList::Install(engine, rs::testing::SourceDir() + "/assets");
        BuildList::LoadSceneNow(engine, kGarage);
    }

    // Steps frames with the stick as it is (the player, when playing, sets it before each).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            const auto& stick = engine.input().joystickOverride();
            const Vec2 v = stick ? *stick : Vec2(0);
            if (recorded_.empty() ? v != Vec2(0) : recorded_.back().second != v) recorded_.push_back({frame_ + 1, v});
            ++frame_;
            engine.Step(kFrame);
            if (onFrame) onFrame();
        }
    }
    // Called after every frame, for tests that watch what happens along the way.
    std::function<void()> onFrame;
    // Runs frames until `done` holds (checked after each frame); false after `limit` frames.
    template <class Pred>
    bool RunUntil(Pred done, int limit) {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            if (done()) return true;
        }
        return false;
    }
    double Now() { return engine.time().time; }

    SceneObject* Obj(int64_t id) { return engine.FindById(id); }
    SceneObject* Truck() { return Obj(kTruckId); }
    Vec3 TruckAt() { return Truck()->transform()->position(); }
    Vexa_PlayerServiceController* Carrier() { return Vexa_PlayerServiceController::Instance; }
    Vexa_TowHook* Hook() { return engine.FindFirst<Vexa_TowHook>(); }
    SequenceManager* Sequence() { return SequenceManager::Instance; }
    int Step() { return Sequence()->currentStepIndex; }
    Player_Stats* Stats() { return Player_Stats::Instance; }
    Vexa_RepairStation* Bay(int64_t id) { return Obj(id)->GetBehaviour<Vexa_RepairStation>(); }
    Station_Fuel* Fuel(int64_t id) { return Obj(id)->GetBehaviour<Station_Fuel>(); }
    CollectionPoint* Counter() { return Obj(kCounterId)->GetBehaviour<CollectionPoint>(); }
    Unlockable* Zone(int64_t id) { return Obj(id)->GetBehaviour<Unlockable>(); }
    UnlockableUpgrades* Upgrade(int64_t id) { return Obj(id)->GetBehaviour<UnlockableUpgrades>(); }

    std::vector<Vexa_TowableObject*> Cars(std::optional<ServiceTypes> kind = std::nullopt) {
        std::vector<Vexa_TowableObject*> out;
        for (auto* c : engine.FindAll<Vexa_TowableObject>())
            if (!kind || c->type == *kind) out.push_back(c);
        return out;
    }
    static bool BrokenDown(const Vexa_TowableObject* car) { return GaragePlayer::BrokenDown(car); }
    Vexa_TowableObject* WaitForBrokenDown(ServiceTypes kind, int limit = 60 * 40) {
        Vexa_TowableObject* found = nullptr;
        RunUntil(
            [&] {
                for (auto* c : Cars(kind))
                    if (BrokenDown(c)) found = c;
                return found != nullptr;
            },
            limit);
        return found;
    }

    // ---- playing: the built-in player's skills, one at a time -----------------------------------
    // Runs a skill of the player to its end, a frame at a time.
    bool Play(PlayerTask task) {
        player.Bind(engine);
        player.Start(std::move(task));
        while (player.Advance(engine)) Frames(1);
        return player.lastResult();
    }
    bool HookCar(Vexa_TowableObject* car) { return Play(player.HookCar(car)); }
    bool TowTo(Vexa_TowableObject* car, SceneObject* station) { return Play(player.TowTo(car, station)); }
    bool LoadTyres(int64_t stationId) { return Play(player.LoadTyres(Obj(stationId))); }
    bool FitTyres(int64_t bayId) { return Play(player.FitTyres(Obj(bayId))); }
    bool ServeFuel(Vexa_TowableObject* car) { return Play(player.ServeFuel(car)); }
    bool CollectTips(Vec3 around, float radius = 12) { return Play(player.CollectTips(around, radius)); }
    bool CollectCash() { return Play(player.CollectCash()); }
    // The car on the hook that has not docked yet, if any.
    Vexa_TowableObject* HeldCar() {
        Vexa_TowHook* hook = Hook();
        if (!hook->isHooked || !hook->attachedObject) return nullptr;
        Vexa_TowableObject* car = hook->attachedObject->GetBehaviour<Vexa_TowableObject>();
        return car && !car->isDocked ? car : nullptr;
    }

    GaragePlayer player;
    Engine engine;
    rs::testing::LogCapture log;

private:
    uint64_t frame_ = 0;  // frames stepped since the load, as the runner counts them
    std::vector<std::pair<uint64_t, Vec2>> recorded_;
};

}  // namespace garage_test
