#include "LateGarage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/Collectible.h"
#include "economy/CollectionPoint.h"
#include "economy/Player_Stats.h"
#include "platform/navigation/NavigationMesh.h"
#include "platform/navigation/NavigationAgent.h"
#include "platform/navigation/WalkableSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"
#include "service/Service_Type.h"
#include "service/Vexa_GameController.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/Vexa_TowableObject.h"
#include "shell/UIController.h"
#include "stations/Staff_Controller.h"
#include "stations/Station_Fuel.h"

#ifndef ROADSIDE_SOURCE_DIR
#define ROADSIDE_SOURCE_DIR "."
#endif

namespace rs {

namespace {
constexpr int kGarage = 1;  // build index
// Every zone of the garage (assets/scenes/garage.json), all bought in the late save.
constexpr int kZones[] = {300, 400, 800, 900, 1000, 1100};
constexpr int kLastStep = 11;
constexpr int kLiftLevel = 2;           // both bays' lifts upgraded twice
constexpr int kMoneyEvery = 300;        // frames between two rounds of picking up tips
constexpr int kCounterEvery = 900;      // frames between two visits to the counter's stack
// The stress field grows with its cars, so that each has as much room (and as many neighbours)
// at ten cars as at a thousand: the scale curve then shows the code's growth, not a crowd's.
// As on the garage's road and lay-bys, the cars that break down wait in rows of their own (the
// west half) and the drivers roam the east half, so nobody drives into a waiting car.
constexpr float kFieldAreaPerCar = 40;  // m² of each half per car; a thousand cars on 2 × 200 m × 200 m
constexpr float kFieldMinSize = 40;     // m, side of the smallest half
constexpr float kFieldWestEdge = 25.5f; // m, the lot's east edge

// A car waiting at its breakdown point for the tow hook.
bool Waiting(const Vexa_TowableObject& car) {
    return !car.isHooked && !car.isDocked && car.hookAreaIndicator && car.hookAreaIndicator->active();
}

SceneObject* FreeStation(const std::vector<Ref<SceneObject>>& stations, ServiceTypes kind) {
    for (const Ref<SceneObject>& ref : stations) {
        SceneObject* g = ref.Get();
        const Service_Type* st = g ? g->GetBehaviour<Service_Type>() : nullptr;
        if (st && st->type == kind && !st->inUse && g->activeInTree()) return g;
    }
    return nullptr;
}

// Small deterministic generator of our own, so the stand-in never draws from the game's.
uint32_t Next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
}  // namespace

void LateGarage::Load() {
    Preferences::UseInMemory();
    Preferences::SetInt("CurrentSequenceStep", kLastStep);
    Preferences::SetInt("Income", 500);
    for (int id : kZones) {
        Preferences::SetInt("Unlockable_" + std::to_string(id) + "_unlocked", 1);
        Preferences::SetInt("Unlockable_" + std::to_string(id) + "_remainingValue", 0);
    }
    Preferences::SetInt("UnlockableUpgrades_100030_level", kLiftLevel);
    Preferences::SetInt("UnlockableUpgrades_310030_level", kLiftLevel);
    BuildList::Install(engine_, std::string(ROADSIDE_SOURCE_DIR) + "/assets");
    BuildList::LoadSceneNow(engine_, kGarage);
    // Past the title: PLAY pressed, the game's own screen up (the start panel hides the lot).
    if (UIController* ui = UIController::Instance.Get()) ui->DeactivateStartPanel();
    stations_.clear();
    for (Service_Type* st : engine_.FindAll<Service_Type>(true)) {
        SceneObject* g = st->sceneObject();
        if (st->type == ServiceTypes::Wheels ? g->GetBehaviour<Vexa_RepairStation>() != nullptr
                                             : g->GetBehaviour<Station_Fuel>() != nullptr)
            stations_.emplace_back(g);
    }
}

void LateGarage::Settle(int frames) {
    for (int i = 0; i < frames; ++i) {
        BeforeStep();
        engine_.Step(kFrame);
    }
}

void LateGarage::BeforeStep() {
    ++turns_;
    if (towing_) DockWaitingCars();
    if (turns_ % kMoneyEvery == 0) PickUpMoney();
    if (!drivers_.empty()) KeepDriversGoing();
}

void LateGarage::DockWaitingCars() {
    // A person glances at the road now and then, not every frame; so does the stand-in, which
    // keeps its own cost (outside the measured step, but not outside the run) small in the stress.
    // A waiting car stands at the root of the scene (only a hooked one hangs below the truck), so
    // the glance goes over the roots alone: a walk of every object of a thousand cars would push
    // the next measured step's data out of the caches, which a player looking costs no game.
    if (turns_ % 15 == 1) {
        waiting_.clear();
        for (const auto& root : engine_.scene().roots())
            if (auto* car = root->GetBehaviour<Vexa_TowableObject>(); car && root->activeInTree() && Waiting(*car))
                waiting_.emplace_back(car);
    }
    // The dispatcher's own customers first, so the lay-bys keep turning over in the stress too.
    Vexa_TowableObject* pick[2] = {nullptr, nullptr};  // by kind
    for (const Ref<Vexa_TowableObject>& ref : waiting_) {
        Vexa_TowableObject* car = ref.Get();
        if (!car || !Waiting(*car)) continue;
        Vexa_TowableObject*& slot = pick[car->type == ServiceTypes::Fuel ? 1 : 0];
        if (!slot || (slot->breakdownSlotIndex < 0 && car->breakdownSlotIndex >= 0)) slot = car;
    }
    for (Vexa_TowableObject* car : pick) {
        if (!car) continue;
        SceneObject* station = FreeStation(stations_, car->type);
        if (!station) continue;
        // What the hook does on the grab and when it leaves the station's volume with the car.
        car->isHooked = true;
        if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance)
            carrier->onHook.Invoke(car->type);
        car->GetHooked();
        if (RigidBody* body = car->GetRB()) Destroy(body);
        car->ToggleBodyTrigger(false);
        car->transform()->SetParent(nullptr);
        car->DockAtStation(station->transform());
        ++docked_;
    }
}

void LateGarage::PickUpMoney() {
    // Tips on the ground, as the truck would drive over them.
    Player_Stats* stats = Player_Stats::Instance.Get();
    for (Collectible* tip : engine_.FindAll<Collectible>()) {
        if (!tip->enabledInTree()) continue;  // the counter's stack items are switched off
        if (stats) stats->EarnIncome(tip->value);
        Destroy(tip->sceneObject());
    }
    if (turns_ % kCounterEvery == 0)
        if (CollectionPoint* counter = engine_.FindFirst<CollectionPoint>())
            while (counter->spawnedItemCount > 0) counter->Collect();
}

// ---- stress variant ---------------------------------------------------------------------------

Vec3 LateGarage::FieldPoint() {
    const float u = static_cast<float>(Next(seed_) % 10000) / 10000.0f;
    const float v = static_cast<float>(Next(seed_) % 10000) / 10000.0f;
    return {driveMin_.x + 2 + u * (driveMax_.x - driveMin_.x - 4), 0, driveMin_.z + 2 + v * (driveMax_.z - driveMin_.z - 4)};
}

void LateGarage::AddCustomers(int cars) {
    const float side = std::max(kFieldMinSize, std::sqrt(kFieldAreaPerCar * static_cast<float>(cars)));
    const Vec3 fieldMin{kFieldWestEdge, 0, -side / 2}, fieldMax{kFieldWestEdge + 2 * side, 0, side / 2};
    driveMin_ = {kFieldWestEdge + side, 0, -side / 2};
    driveMax_ = fieldMax;
    SceneObject* field = engine_.CreateSceneObject("StressField");
    field->transform()->SetPosition((fieldMin + fieldMax) * 0.5f);
    auto* surface = field->AddBehaviour<WalkableSurface>();
    surface->center = {0, -0.25f, 0};
    surface->size = {2 * side, 0.5f, side};
    engine_.GetSystem<NavigationSystem>().Rebuild();

    Vexa_GameController* dispatcher = Vexa_GameController::Instance.Get();
    if (!dispatcher || dispatcher->towableObjects.size() < 2) return;
    // The dispatcher hands a car its destination as an object; one marker moved about serves all.
    SceneObject* marker = engine_.CreateSceneObject("StressDestination");
    // Each half holds a square grid of its cars, about 9 m apart at every size.
    const int half = (cars + 1) / 2;
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(half)))));
    const float spacing = (side - 4) / static_cast<float>(columns);
    for (int i = 0; i < cars; ++i) {
        const bool breaksDown = i % 4 < 2;  // both kinds break down, both kinds drive
        const int k = i / 4 * 2 + i % 2;    // its place among the cars of its half
        const float west = breaksDown ? kFieldWestEdge : driveMin_.x;
        const float x = west + 2 + spacing * (0.5f + static_cast<float>(k % columns));
        const float z = driveMin_.z + 2 + spacing * (0.5f + static_cast<float>(k / columns));
        const Vec3 at{x, 0, z};
        SceneObject* templ = dispatcher->towableObjects[static_cast<size_t>(i % 2)].Get();
        SceneObject* g = engine_.Clone(templ, at, math::Identity());
        auto* car = g ? g->GetBehaviour<Vexa_TowableObject>() : nullptr;
        if (!car) continue;
        marker->transform()->SetPosition(breaksDown ? at : FieldPoint());
        car->ActivateAgent(marker, -1);
        if (!breaksDown) {
            car->canBreakdown = false;
            drivers_.emplace_back(car);
        }
    }
}

void LateGarage::KeepDriversGoing() {
    // Rounds of a few cars per frame, so the stand-in's own cost stays flat.
    for (Ref<Vexa_TowableObject>& ref : drivers_) {
        Vexa_TowableObject* car = ref.Get();
        if (!car || car->isHooked || car->isDocked) continue;
        NavigationAgent* a = car->agent.Get();
        if (!a || !a->enabledInTree() || a->pathPending() || a->remainingDistance() > 1.5f) continue;
        a->SetDestination(FieldPoint());
    }
}

void LateGarage::SetWorkers(int workers) {
    std::vector<Staff_Controller*> staff = engine_.FindAll<Staff_Controller>();
    if (staff.empty()) return;
    workers = std::max(workers, 1);
    for (size_t i = 0; i < staff.size(); ++i) staff[i]->sceneObject()->SetActive(static_cast<int>(i) < workers);
    SceneObject* first = staff.front()->sceneObject();
    for (int i = static_cast<int>(staff.size()); i < workers; ++i) {
        // In a ring round the first, so they do not start inside one another.
        const Vec3 at = first->transform()->position() +
                        Vec3(1.2f * static_cast<float>(i % 10) - 6, 0, 1.2f * static_cast<float>(i / 10) - 6);
        NavigationHit hit;
        engine_.Clone(first, NavigationMesh::NearestPoint(at, 4, hit, NavigationMesh::AllAreas) ? hit.position : at,
                            first->transform()->rotation());
    }
}

int LateGarage::CustomersAlive() const { return static_cast<int>(engine_.FindAll<Vexa_TowableObject>().size()); }

int LateGarage::WorkersBusy() const {
    int n = 0;
    for (Staff_Controller* s : engine_.FindAll<Staff_Controller>()) n += s->isTaskComplete ? 0 : 1;
    return n;
}

int LateGarage::Workers() const { return static_cast<int>(engine_.FindAll<Staff_Controller>().size()); }

}  // namespace rs
