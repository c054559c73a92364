#pragma once
// The real garage scene (build index 1, loaded through the scene manager from assets/) on the
// real physics and navigation, played with the scripted stick the way a player would: drive past a
// broken-down car so the hook behind the truck sweeps over it, tow it through a station, fetch
// tyres and drive along the raised car, take the nozzle to a fuel car, pick up the tips, park on
// the cash mat, stand still in zones. Frames are 1/60 s as in the game; the preference store is in
// memory and starts empty unless a test seeds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "economy/Collectible.h"
#include "economy/CollectionPoint.h"
#include "economy/Player_Stats.h"
#include "economy/SequenceManager.h"
#include "economy/Unlockable.h"
#include "economy/UnlockableUpgrades.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/scene/SceneManager.h"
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

// The middle of the counter's cash mat (world metres).
inline const Vec3 kCashMat{2.9f, 0, -17.0f};

class GarageTest : public ::testing::Test {
protected:
    GarageTest() { PlayerPrefs::UseInMemory(); }
    ~GarageTest() override {
        PlayerPrefs::UseInMemory();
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
        SceneManager::Install(engine, rs::testing::SourceDir() + "/assets");
        SceneManager::LoadSceneNow(engine, kGarage);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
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

    GameObject* Obj(int64_t id) { return engine.FindById(id); }
    GameObject* Truck() { return Obj(kTruckId); }
    Vec3 TruckAt() { return Truck()->transform()->position(); }
    Vexa_PlayerServiceController* Carrier() { return Vexa_PlayerServiceController::Instance; }
    Vexa_TowHook* Hook() { return engine.FindObjectOfType<Vexa_TowHook>(); }
    SequenceManager* Sequence() { return SequenceManager::Instance; }
    int Step() { return Sequence()->currentStepIndex; }
    Player_Stats* Stats() { return Player_Stats::Instance; }
    Vexa_RepairStation* Bay(int64_t id) { return Obj(id)->GetComponent<Vexa_RepairStation>(); }
    Station_Fuel* Fuel(int64_t id) { return Obj(id)->GetComponent<Station_Fuel>(); }
    CollectionPoint* Counter() { return Obj(kCounterId)->GetComponent<CollectionPoint>(); }
    Unlockable* Zone(int64_t id) { return Obj(id)->GetComponent<Unlockable>(); }
    UnlockableUpgrades* Upgrade(int64_t id) { return Obj(id)->GetComponent<UnlockableUpgrades>(); }

    std::vector<Vexa_TowableObject*> Cars(std::optional<ServiceTypes> kind = std::nullopt) {
        std::vector<Vexa_TowableObject*> out;
        for (auto* c : engine.FindObjectsOfType<Vexa_TowableObject>())
            if (!kind || c->type == *kind) out.push_back(c);
        return out;
    }
    static bool BrokenDown(const Vexa_TowableObject* car) {
        return !car->isHooked && car->hookAreaIndicator && car->hookAreaIndicator->activeSelf();
    }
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

    // ---- driving with the scripted stick (the camera looks along +z, so the stick's axes are the
    // ground's x and z) --------------------------------------------------------------------------
    void Steer(Vec3 towards) {
        Vec3 d = towards - TruckAt();
        d.y = 0;
        const float len = glm::length(d);
        SetStick(len > 1e-4f ? Vec2(d.x / len, d.z / len) : Vec2(0));
    }
    void Stop() {
        SetStick(Vec2(0));
        Frames(2);
    }
    // [0, 0] lets go of the stick, as in input scripts.
    void SetStick(Vec2 v) {
        engine.input().SetJoystickOverride(v == Vec2(0) ? std::nullopt : std::optional<Vec2>(v));
        if (recorded_.empty() ? v != Vec2(0) : recorded_.back().second != v) recorded_.push_back({frame_ + 1, v});
    }
    bool Near(Vec3 p, float radius) {
        Vec3 d = p - TruckAt();
        d.y = 0;
        return glm::length(d) < radius;
    }
    // Straight at `target` until within `radius` (ground plane); stops only when asked. A truck
    // that stops getting closer (a docked car or the block under a raised car in the way) backs
    // off sideways for a moment, as a player would.
    bool DriveTo(Vec3 target, float radius = 0.8f, int limit = 60 * 20) {
        float best = 1e9f;
        int stuck = 0, side = 1;
        for (int i = 0; i < limit; ++i) {
            if (Near(target, radius)) return true;
            Vec3 d = target - TruckAt();
            d.y = 0;
            const float dist = glm::length(d);
            if (dist < best - 0.05f) {
                best = dist;
                stuck = 0;
            } else if (++stuck > 40) {
                const Vec3 away = TruckAt() + Vec3(-d.z, 0, d.x) * (side * 4.0f / dist) - d * (2.0f / dist);
                for (int k = 0; k < 35; ++k) {
                    Steer(away);
                    Frames(1);
                }
                side = -side;
                stuck = 0;
                best = 1e9f;
            }
            Steer(target);
            Frames(1);
        }
        return Near(target, radius);
    }
    // Through a list of points, then stops.
    bool DrivePath(const std::vector<Vec3>& points, float radius = 0.8f) {
        for (const Vec3& p : points)
            if (!DriveTo(p, radius)) {
                Stop();
                return false;
            }
        Stop();
        return true;
    }
    // To `target` the way a player would go: across the row of bays (z 10..22) through the gaps
    // beside them rather than through a bay whose car is up.
    bool GoTo(Vec3 target, float radius = 0.8f) {
        const Vec3 at = TruckAt();
        const bool crosses = (at.z > 21.5f && target.z < 21.5f) || (at.z < 10 && target.z > 10);
        std::vector<Vec3> path;
        if (crosses) {
            float lane = -5.0f;
            for (float x : {8.6f, 24.5f})
                if (std::abs(x - (at.x + target.x) / 2) < std::abs(lane - (at.x + target.x) / 2)) lane = x;
            path.push_back(Vec3(lane, 0, at.z > 21.5f ? 24.5f : 7.5f));
            path.push_back(Vec3(lane, 0, at.z > 21.5f ? 7.5f : 24.5f));
        }
        path.push_back(target);
        for (size_t i = 0; i < path.size(); ++i)
            if (!DriveTo(path[i], i + 1 == path.size() ? radius : 1.5f)) {
                Stop();
                return false;
            }
        Stop();
        return true;
    }

    // Drives up past the car's east side so the hook sweeps over it, and waits for the grab to settle.
    bool HookCar(Vexa_TowableObject* car) {
        const Vec3 at = car->transform()->position();
        const Vec3 lane = at + Vec3(3.4f, 0, 0);
        if (!GoTo(lane - Vec3(0, 0, 9))) return false;
        for (int i = 0; i < 60 * 6 && !car->isHooked; ++i) {
            Steer(lane + Vec3(0, 0, 12));
            Frames(1);
        }
        // Keep going a little so the truck is clear of the lay-by, then let the grab finish.
        DriveTo(TruckAt() + Vec3(0, 0, 3));
        Stop();
        if (!car->isHooked) return false;
        return RunUntil([&] { return !Hook()->IsAttaching(); }, 60 * 3);
    }
    // Into a tyre station's zone until the truck carries four tyres (or the stack ran dry).
    bool LoadTyres(int64_t stationId) {
        const Vec3 at = Obj(stationId)->transform()->position();
        GoTo(at + Vec3(0, 0, -6));
        DrivePath({at + Vec3(0, 0, -1)}, 0.6f);
        RunUntil([&] { return !Carrier()->CanCarryItem(); }, 60 * 2);
        const bool full = !Carrier()->CanCarryItem();
        DrivePath({at + Vec3(0, 0, -7)});
        return full;
    }
    // Along both sides of the raised car on a bay's lift, from the bay's mouth and round its front.
    void FitTyres(int64_t bayId) {
        const Vec3 bay = Obj(bayId)->transform()->position();
        GoTo(bay + Vec3(-2.45f, 0, -8));
        DrivePath({bay + Vec3(-2.45f, 0, 3.2f), bay + Vec3(-1.5f, 0, 5.6f), bay + Vec3(1.5f, 0, 5.6f),
                   bay + Vec3(2.45f, 0, 3.2f), bay + Vec3(2.45f, 0, -8)},
                  0.7f);
    }
    // Over every tip lying on the ground within `radius` of `around`.
    int CollectTips(Vec3 around, float radius = 12) {
        int taken = 0;
        for (int guard = 0; guard < 40; ++guard) {
            Collectible* next = nullptr;
            float best = radius;
            for (auto* c : engine.FindObjectsOfType<Collectible>()) {
                if (!c->isActiveAndEnabled()) continue;
                const float d = glm::distance(c->transform()->position(), around);
                if (d < best) {
                    best = d;
                    next = c;
                }
            }
            if (!next) break;
            Ref<GameObject> tip = next->gameObject();
            GoTo(tip->transform()->position(), 0.6f);
            RunUntil([&] { return !tip; }, 20);
            if (!tip) ++taken;
        }
        Stop();
        return taken;
    }
    // Parks on the counter's cash mat until the stack is gone, then drives off it.
    void CollectCash() {
        GoTo(kCashMat + Vec3(0, 0, 6));
        DrivePath({kCashMat});
        RunUntil([&] { return Counter()->spawnedItemCount == 0; }, 60 * 3);
        DrivePath({kCashMat + Vec3(0, 0, 7)});
    }
    // ---- a player who knows the game: serves whoever waits, collects, and buys what the garage
    // offers as soon as it can pay for it. One decision per call. ---------------------------------
    struct Station {
        int64_t id;
        ServiceTypes kind;
    };
    std::vector<Station> Stations() {
        return {{kBay1Id, ServiceTypes::Wheels}, {kBay2Id, ServiceTypes::Wheels},
                {kFuel1Id, ServiceTypes::Fuel}, {kFuel2Id, ServiceTypes::Fuel}};
    }
    // A station of the kind that is shown and can take a car now.
    GameObject* FreeStation(ServiceTypes kind) {
        for (const Station& st : Stations()) {
            GameObject* g = Obj(st.id);
            if (st.kind != kind || !g->activeInHierarchy()) continue;
            if (auto* t = g->GetComponent<Service_Type>(); t && !t->inUse) return g;
        }
        return nullptr;
    }
    // Tows the hooked car through the zone of `station` from the south: it docks as the hook leaves.
    bool TowTo(Vexa_TowableObject* car, GameObject* station) {
        const Vec3 at = station->transform()->position();
        const bool fuel = car->type == ServiceTypes::Fuel;
        const Vec3 start = at + Vec3(0, 0, fuel ? -9 : -11);
        GoTo(Vec3(-5.0f, 0, start.z));
        DrivePath({start});
        for (int i = 0; i < 60 * 6 && !car->isDocked; ++i) {
            Steer(at + Vec3(0, 0, 14));
            Frames(1);
        }
        Stop();
        return car->isDocked;
    }
    Vexa_TowableObject* RaisedCarNeedingTyres() {
        for (auto* c : Cars(ServiceTypes::Wheels))
            if (c->isDocked && c->wheelsToReplaceCount > 0 && c->wheelsReplacedCount < c->wheelsToReplaceCount) return c;
        return nullptr;
    }
    Vexa_TowableObject* BrokenCarWithAStation() {
        for (auto* c : Cars())
            if (BrokenDown(c) && FreeStation(c->type)) return c;
        return nullptr;
    }
    GameObject* NearestTyreStation() {
        GameObject* best = nullptr;
        for (auto* st : engine.FindObjectsOfType<Station_Tire>())
            if (!best || glm::distance(st->transform()->position(), TruckAt()) <
                             glm::distance(best->transform()->position(), TruckAt()))
                best = st->gameObject();
        return best;
    }
    // Takes the nozzle at the car's station (unless the truck holds it already) and brings it to
    // the car's filler on the station's +x side.
    void ServeFuel(Vexa_TowableObject* car) {
        const Vec3 st = car->dockedStation->transform()->position();
        if (!Carrier()->currentHoldingPump) {
            const Vec3 pump = st + Vec3(4.8f, 0, -1.5f);
            GoTo(pump + Vec3(1.5f, 0, 7));
            DrivePath({pump}, 0.6f);
            RunUntil([&] { return Carrier()->currentHoldingPump.Get() != nullptr; }, 30);
        }
        DrivePath({st + Vec3(2.5f, 0, 3.3f)}, 0.5f);
        RunUntil([&] { return car->isStaffTaskCompleted; }, 30);
        DrivePath({st + Vec3(6, 0, 7)});
    }
    // A docked fuel car that waits for the nozzle: its pump armed and the nozzle free, or the nozzle
    // on the truck.
    Vexa_TowableObject* FuelCarToServe() {
        for (auto* c : Cars(ServiceTypes::Fuel)) {
            if (!c->isDocked || c->isStaffTaskCompleted || !c->dockedStation) continue;
            Station_Fuel* st = c->dockedStation->GetComponent<Station_Fuel>();
            if (!st || !st->pump) continue;
            if (Carrier()->currentHoldingPump && Carrier()->currentHoldingPump.Get() == st->Nozzle()) return c;
            if (st->pump->col->enabled() && !st->pump->inUse) return c;
        }
        return nullptr;
    }
    // The zone the player should stand in next, if it can pay for it.
    GameObject* AffordableZone() {
        const int income = Stats()->income;
        for (const ZoneStep& z : kZones) {
            Unlockable* u = Zone(z.id);
            if (u->gameObject()->activeInHierarchy() && !u->isUnlocked && u->unlockValue <= income) return u->gameObject();
        }
        for (int64_t id : {kBay1UpgradeId, kBay2UpgradeId}) {
            UnlockableUpgrades* up = Upgrade(id);
            if (!up->gameObject()->activeInHierarchy()) continue;
            const size_t next = static_cast<size_t>(up->currentLevel + 1);
            if (next >= up->levelObjects.size()) continue;
            const int price = next < up->unlockValues.size() ? up->unlockValues[next] : 0;
            auto* bay = up->GetComponentInParent<Vexa_RepairStation>();
            if (price - up->amountSpentTowardsNextLevel <= income && bay && !bay->serviceType->inUse)
                return up->gameObject();
        }
        return nullptr;
    }
    void Buy(GameObject* zone) {
        GoTo(zone->transform()->position(), 0.5f);
        const int before = Stats()->income;
        RunUntil([&] { return Stats()->income == 0 || !zone->activeInHierarchy() || Stats()->income < before - 2000; }, 60 * 12);
        Frames(3);
        DrivePath({zone->transform()->position() + Vec3(0, 0, -5)});
    }
    int TipsLying() {
        int n = 0;
        for (auto* c : engine.FindObjectsOfType<Collectible>())
            if (c->isActiveAndEnabled()) ++n;
        return n;
    }
    // The car on the hook that has not docked yet, if any.
    Vexa_TowableObject* HeldCar() {
        Vexa_TowHook* hook = Hook();
        if (!hook->isHooked || !hook->attachedObject) return nullptr;
        Vexa_TowableObject* car = hook->attachedObject->GetComponent<Vexa_TowableObject>();
        return car && !car->isDocked ? car : nullptr;
    }
    // One thing to do; returns a word for what was done.
    std::string PlayOnce() {
        Vexa_TowableObject* held = HeldCar();
        if (held) {
            if (GameObject* station = FreeStation(held->type)) {
                TowTo(held, station);
                return held->isDocked ? "tow" : "tow failed";
            }
        }
        if (Vexa_TowableObject* car = RaisedCarNeedingTyres()) {
            const int64_t bay = car->dockedStation->id();
            const int missing = car->wheelsToReplaceCount - car->wheelsReplacedCount;
            if (Carrier()->currentCarryCount < missing) {
                LoadTyres(NearestTyreStation()->id());
                if (Carrier()->currentCarryCount == 0) return "wait";
            }
            FitTyres(bay);
            return "tyres";
        }
        if (Vexa_TowableObject* car = FuelCarToServe()) {
            ServeFuel(car);
            return "fuel";
        }
        if (TipsLying() >= 3) {
            CollectTips(TruckAt(), 60);
            return "tips";
        }
        if (GameObject* zone = AffordableZone()) {
            Buy(zone);
            return "buy";
        }
        if (!held && !Hook()->IsAttaching())
            if (Vexa_TowableObject* car = BrokenCarWithAStation()) return HookCar(car) ? "hook" : "missed";
        if (Counter()->spawnedItemCount > 0) {
            CollectCash();
            return "cash";
        }
        if (TipsLying() > 0) {
            CollectTips(TruckAt(), 60);
            return "tips";
        }
        Frames(30);
        return "wait";
    }

    Engine engine;
    rs::testing::LogCapture log;

private:
    uint64_t frame_ = 0;  // frames stepped since the load, as the runner counts them
    std::vector<std::pair<uint64_t, Vec2>> recorded_;
};

}  // namespace garage_test
