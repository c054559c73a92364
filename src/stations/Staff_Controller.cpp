#include "stations/Staff_Controller.h"

#include <algorithm>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneOrder.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavigationMesh.h"
#include "platform/physics/MeshCollider.h"
#include "service/Service_Type.h"
#include "service/Vexa_TowableObject.h"
#include "stations/Service_GasTank.h"
#include "stations/Service_Pump.h"
#include "stations/Service_Wheel.h"
#include "stations/Station_Tire.h"

using namespace rs;

namespace {
constexpr float kArrivedDistance = 0.1f;     // m, a walk is over this close to its end
constexpr float kSlotRetestSeconds = 0.25f;  // between two looks at a wheel slot the worker walks to
constexpr float kReaimDistance = 0.25f;      // m, a target that moved this far is aimed at afresh
constexpr float kHeadway = 0.1f;             // m, a walk that gets this much closer is under way
constexpr float kStuckSeconds = 4.0f;        // s without headway: the worker is blocked
constexpr float kRetrySeconds = 5.0f;        // s before a worker tries a car it gave up on again
}  // namespace

void Staff_Controller::Reflect(Fields& f) {
    f("agent", agent)("stationTire", stationTire)("stationPump", stationPump)("isTaskComplete", isTaskComplete)(
        "currentCarryCount", currentCarryCount)("wheelHoldPoint", wheelHoldPoint)("pumpHoldPoint", pumpHoldPoint)(
        "carryYOffset", carryYOffset)("carryingWheels", carryingWheels)("currentHoldingPump", currentHoldingPump)(
        "currentCustomer", currentCustomer)("roamingArea", roamingArea);
    // Run-time state, for the state dump and the inspector.
    f.Private("movingRoutine", movingRoutine)
        .Private("roamingRoutine", roamingRoutine);
}

std::string Staff_Controller::ValidateFields() const {
    if (!wheelHoldPoint) return "field \"wheelHoldPoint\": not set (the parent of the carried tyres)";
    if (!pumpHoldPoint) return "field \"pumpHoldPoint\": not set (the parent of the carried nozzle)";
    return {};
}

void Staff_Controller::OnCreate() {
    carryingWheels.clear();
    SceneObject* area = Engine::Current().FindFirstWithTag("PlayArea");
    Collider* bounds = nullptr;
    if (area) {
        bounds = area->GetBehaviour<MeshCollider>();
        if (!bounds) bounds = area->GetBehaviour<Collider>();
    }
    roamingArea = bounds;
    if (!bounds)
        Log::Error(Cat("Staff_Controller on \"", sceneObject()->Path(),
                       "\": no object tagged \"PlayArea\" with a collider; the worker will not wander"));
}

void Staff_Controller::OnFirstFrame() {
    agent = GetBehaviour<NavigationAgent>();
    stationTire = Engine::Current().FindFirst<Station_Tire>();
    if (!agent) Log::Error(Cat("Staff_Controller on \"", sceneObject()->Path(), "\": no NavigationAgent to walk with"));
}

// ---- task loop --------------------------------------------------------------------------------

void Staff_Controller::OnFrame() {
    if (isTaskComplete) ScanForTasks();
    // Whoever finished the car (player or worker), the worker is free on that frame. A car that is
    // gone altogether frees it too.
    const Vexa_TowableObject* car = currentCustomer.Get();
    if ((car && car->isStaffTaskCompleted) || (!car && currentCustomer.WasSet())) BecomeIdle();
}

void Staff_Controller::BecomeIdle() {
    currentCustomer = nullptr;
    isTaskComplete = true;
    fetchingTires_ = false;
}

namespace {
// Docked and not yet served. Only the first car behaviour on an object counts, as a lookup of the
// object's car would find it.
bool IsOpen(const Vexa_TowableObject& car) {
    return car.isDocked && !car.isStaffTaskCompleted && car.sceneObject()->GetBehaviour<Vexa_TowableObject>() == &car;
}
}  // namespace

void Staff_Controller::ScanForTasks() {
    // Every frame while idle: a walk over the live cars, not over the scene. Of several open
    // cars the first in scene order is taken (the live list is in creation order).
    Engine& engine = Engine::Current();
    Vexa_TowableObject* task = nullptr;
    for (Vexa_TowableObject* car : engine.Live<Vexa_TowableObject>()) {
        if (!car->sceneObject()->activeInTree() || !IsOpen(*car)) continue;
        if (car == givenUp_.Get() && Time::time() - givenUpAt_ < kRetrySeconds) continue;
        if (!task || ComesBefore(engine, *car->sceneObject(), *task->sceneObject())) task = car;
    }
    if (task) PerformTask(task);
    if (isTaskComplete && !roamingRoutine) roamingRoutine = StartRoutine(_Roam());
}

void Staff_Controller::PerformTask(Vexa_TowableObject* car) {
    roamingRoutine.Stop();
    roamingRoutine.Reset();
    currentCustomer = car;
    isTaskComplete = false;
    switch (car->type) {
        case ServiceTypes::Fuel:
            StartRoutine(HandleFuelService());
            break;
        case ServiceTypes::Wheels:
            if (carryingWheels.empty())
                GetWheels();
            else
                DeliverWheels();
            break;
        default:
            Log::Error("Unhandled service type.");
            break;
    }
}

bool Staff_Controller::ServesWheelsCar() const {
    const Vexa_TowableObject* car = currentCustomer.Get();
    return car && car->type == ServiceTypes::Wheels && !car->isStaffTaskCompleted;
}

bool Staff_Controller::IsWaitingForTires() const {
    return fetchingTires_ && ServesWheelsCar() && carryingWheels.empty();
}

bool Staff_Controller::IsFetchingNozzleFrom(const Service_Pump* pump) const {
    const Vexa_TowableObject* car = currentCustomer.Get();
    return pump && stationPump.Get() == pump && car && car->type == ServiceTypes::Fuel && !car->isStaffTaskCompleted &&
           !currentHoldingPump;
}

// ---- what the stations call -------------------------------------------------------------------

void Staff_Controller::GetWheels() {
    Vexa_TowableObject* car = currentCustomer.Get();
    if (car && !car->isStaffTaskCompleted) {
        // A worker serving a fuel car that brushes an empty wheel slot keeps to its own task.
        if (car->type != ServiceTypes::Wheels) return;
        movingRoutine.Stop();
        fetchingTires_ = true;
        movingRoutine = StartRoutine(HandleWheelsService(car));
        return;
    }
    // On its way to a filler point with the nozzle, the worker is not free until it is delivered.
    if (currentHoldingPump) return;
    BecomeIdle();
}

void Staff_Controller::DeliverWheels() {
    fetchingTires_ = false;
    // Loaded on the way to a fuel car: it keeps the tyres and goes on with the fuel.
    if (const Vexa_TowableObject* car = currentCustomer.Get(); car && car->type != ServiceTypes::Wheels) return;
    movingRoutine.Stop();
    movingRoutine = StartRoutine(TakeWheelsService());
}

void Staff_Controller::DeliverFuel() {
    Vexa_TowableObject* car = currentCustomer.Get();
    if (car && !car->isStaffTaskCompleted) {
        fetchingTires_ = false;
        movingRoutine.Stop();
        movingRoutine = StartRoutine(DeliverFuelService());
        return;
    }
    currentCustomer = nullptr;
    isTaskComplete = true;
}

void Staff_Controller::FinishPump() {
    currentHoldingPump = nullptr;
    isTaskComplete = true;
}

// ---- carry stack ------------------------------------------------------------------------------

bool Staff_Controller::CanCarryItem() const { return currentCarryCount < maxCarryCapacity; }

void Staff_Controller::GetItemToCarry(Service_Collectible* item) {
    if (!item) return;
    Transform* t = item->transform();
    if (item->itemType == ServiceTypes::Fuel) {
        if (currentHoldingPump) return;
        t->SetParent(pumpHoldPoint ? pumpHoldPoint->transform() : transform());
        t->SetLocalPosition(Vec3(0));
        t->SetLocalEuler(Vec3(0));
        currentHoldingPump = item;
    } else if (item->itemType == ServiceTypes::Wheels) {
        carryingWheels.emplace_back(item);
        t->SetParent(wheelHoldPoint ? wheelHoldPoint->transform() : transform());
        t->SetLocalPosition({0, carryYOffset, 0});
        UpdateCarryStack(true);
    }
}

void Staff_Controller::UpdateCarryStack(bool isIncrement) {
    currentCarryCount = static_cast<int>(carryingWheels.size());
    carryYOffset += isIncrement ? yOffsetValue : -yOffsetValue;
}

Service_Collectible* Staff_Controller::HasItem(ServiceTypes type) {
    if (currentCarryCount == 0) return nullptr;
    Service_Collectible* found = nullptr;
    for (const Ref<Service_Collectible>& item : carryingWheels) {
        Log::Debug(Cat("Carrying index - ", carryingWheels.size() - 1));
        if (item && item->itemType == type) found = item.Get();
    }
    if (!found) return nullptr;
    std::erase_if(carryingWheels, [found](const Ref<Service_Collectible>& w) { return w.Get() == found; });
    Destroy(found->sceneObject());
    UpdateCarryStack(false);
    return found;
}

// ---- walks --------------------------------------------------------------------------------------

// A walk ends when the worker is there, not on the frame the path is still being planned: the
// routines that wait for it go on to serve the car. A destination the worker cannot reach (no
// path, a path that stops short, or no headway for a while) ends the walk too, and the worker
// gives the task up and goes idle rather than holding the car and its station.
Routine Staff_Controller::GoToStation(Ref<SceneObject> target) {
    walkArrived_ = false;
    walkGivenUp_ = false;
    NavigationAgent* a = agent.Get();
    if (!a || !target) co_return;
    Vec3 position = target->transform()->position();
    if (!a->SetDestination(position)) {
        GiveUp(position, "no walkable ground near it");
        co_return;
    }
    float best = std::numeric_limits<float>::infinity();
    float sinceHeadway = 0;
    for (;;) {
        if (!currentCustomer) co_return;
        if (currentCustomer->isStaffTaskCompleted) {
            BecomeIdle();
            co_return;
        }
        // The target may move (a car still sliding into its station): the worker re-aims.
        if (const SceneObject* t = target.Get(); t && glm::length(t->transform()->position() - position) > kReaimDistance) {
            position = t->transform()->position();
            if (!a->SetDestination(position)) {
                GiveUp(position, "no walkable ground near it");
                co_return;
            }
            best = std::numeric_limits<float>::infinity();
            sinceHeadway = 0;
        }
        if (!a->pathPending()) {
            const NavigationMeshPathStatus status = a->pathStatus();
            const float remaining = a->remainingDistance();
            if (status == NavigationMeshPathStatus::PathInvalid ||
                (status == NavigationMeshPathStatus::PathPartial && remaining <= kArrivedDistance)) {
                GiveUp(position, status == NavigationMeshPathStatus::PathInvalid ? "no path" : "the path stops short");
                co_return;
            }
            if (remaining <= kArrivedDistance) {
                walkArrived_ = true;
                co_return;
            }
            if (remaining < best - kHeadway) {
                best = remaining;
                sinceHeadway = 0;
            } else if ((sinceHeadway += Time::step()) >= kStuckSeconds) {
                GiveUp(position, "no headway for 4 s");
                co_return;
            }
        }
        co_await WaitFrame{};
    }
}

void Staff_Controller::GiveUp(Vec3 position, const char* why) {
    Log::Warning(Cat("Staff_Controller on \"", sceneObject()->Path(), "\": cannot reach (", position.x, ", ", position.y,
                     ", ", position.z, "): ", why, "; the task is given up"));
    if (NavigationAgent* a = agent.Get(); a && a->isOnNavigationMesh()) a->ResetPath();
    // A nozzle carried off goes back to its pump, so the player (or the worker, later) can fetch it.
    if (Service_Collectible* nozzle = currentHoldingPump.Get()) {
        if (Service_Pump* pump = stationPump.Get(); pump && pump->pumpObj.Get() == nozzle->sceneObject()) {
            nozzle->transform()->SetParent(pump->transform());
            nozzle->transform()->SetLocalPosition(Vec3(0));
            nozzle->transform()->SetLocalEuler(Vec3(0));
            pump->inUse = false;
            currentHoldingPump = nullptr;
        }
    }
    givenUp_ = currentCustomer;
    givenUpAt_ = Time::time();
    walkGivenUp_ = true;
    BecomeIdle();
}

Routine Staff_Controller::HandleWheelsService(Ref<Vexa_TowableObject>) {
    // A tyre station that was not in the scene yet on the first frame (still hidden) is looked for again.
    if (!stationTire) stationTire = Engine::Current().FindFirst<Station_Tire>();
    Station_Tire* station = stationTire.Get();
    if (!station) {
        Log::Error(Cat("Staff_Controller on \"", sceneObject()->Path(), "\": no Station_Tire to fetch tyres from"));
        co_return;
    }
    co_await StartRoutine(GoToStation(station->sceneObject()));
}

Routine Staff_Controller::TakeWheelsService() {
    // The routine serves the car it started for; once the worker is on another car (or free) it
    // stops walking and leaves that car alone.
    const Ref<Vexa_TowableObject> car = currentCustomer;
    if (!car || car->type != ServiceTypes::Wheels) co_return;
    const std::vector<Ref<SceneObject>> slots = car->wheels;
    Log::Debug(Cat("Total Wheels: ", slots.size()));
    WaitSeconds retest(kSlotRetestSeconds);
    auto serving = [&] { return car && !car->isStaffTaskCompleted && currentCustomer.Get() == car.Get(); };
    for (const Ref<SceneObject>& slotObject : slots) {
        if (!serving()) break;
        Ref<Service_Wheel> slot = slotObject ? slotObject->GetBehaviour<Service_Wheel>() : nullptr;
        while (slot && !slot->isReplaced && serving()) {
            if (carryingWheels.empty()) {
                Log::Debug("Go Get Wheels");
                GetWheels();
                co_return;
            }
            co_await StartRoutine(GoToStation(slot->sceneObject()));
            if (walkGivenUp_) co_return;  // the worker is idle already and the car stays open
            if (walkArrived_) co_await retest;
            Log::Debug("Wheel replaced");
        }
    }
    Log::Debug("Task is done");
    if (!currentCustomer || currentCustomer.Get() == car.Get()) {
        if (Vexa_TowableObject* c = car.Get()) c->isStaffTaskCompleted = true;
        BecomeIdle();
    }
}

Routine Staff_Controller::HandleFuelService() {
    const Vexa_TowableObject* car = currentCustomer.Get();
    SceneObject* station = car ? car->dockedStation.Get() : nullptr;
    stationPump = station ? station->GetBehaviourInDescendants<Service_Pump>() : nullptr;
    Service_Pump* pump = stationPump.Get();
    if (!pump) co_return;
    // Only a station that is busy with the car has a nozzle to fetch.
    const Service_Type* marker = pump->GetBehaviourInAncestors<Service_Type>();
    if (!marker || !marker->inUse) co_return;
    co_await StartRoutine(GoToStation(pump->sceneObject()));
}

Routine Staff_Controller::DeliverFuelService() {
    const Vexa_TowableObject* car = currentCustomer.Get();
    const Service_GasTank* tank = car ? car->GetBehaviourInDescendants<Service_GasTank>() : nullptr;
    if (!tank && car) tank = car->gasTank.Get();
    if (!tank) co_return;
    co_await StartRoutine(GoToStation(tank->sceneObject()));
    // Only a worker that got there has served the car (the tank's volume normally did it already).
    if (!walkArrived_) co_return;
    if (Vexa_TowableObject* c = currentCustomer.Get()) {
        c->isStaffTaskCompleted = true;
        currentCustomer = nullptr;
    }
}

Routine Staff_Controller::_Roam() {
    const Collider* area = roamingArea.Get();
    NavigationAgent* a = agent.Get();
    if (area && a) {
        const Bounds b = area->bounds();
        const Vec3 pick{Random::Range(b.min().x, b.max().x), transform()->position().y,
                        Random::Range(b.min().z, b.max().z)};
        NavigationHit hit;
        a->SetDestination(NavigationMesh::NearestPoint(pick, roamSampleRadius, hit, NavigationMesh::AllAreas) ? hit.position
                                                                                                  : Vec3(0));
    }
    float t = 0;
    for (;;) {
        if (t >= roamSeconds) {
            roamingRoutine.Reset();
            co_return;
        }
        if (!isTaskComplete) co_return;
        t += Time::step();
        co_await WaitFrame{};
    }
}

RS_REGISTER_TYPE(Staff_Controller)
RS_REGISTER_METHOD(Staff_Controller, GetWheels)
RS_REGISTER_METHOD(Staff_Controller, DeliverWheels)
RS_REGISTER_METHOD(Staff_Controller, DeliverFuel)
RS_REGISTER_METHOD(Staff_Controller, FinishPump)
