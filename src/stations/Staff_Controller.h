#pragma once
// A hired worker (tag "Staff") that walks the navmesh and serves docked cars on its own: it
// fetches tyres from the tyre station and walks them to the car's empty wheel slots, or fetches
// the fuel pump's nozzle and takes it to the car's filler point. Its routines only choose where to
// walk; the hand-overs happen in the trigger volumes of the stations and the car, which call back
// GetWheels, DeliverWheels, DeliverFuel and FinishPump. While idle (isTaskComplete) it looks for
// work every frame and otherwise wanders to a random point of the "PlayArea" every 5 s.
//
// Carry stack as the player's: tyres under wheelHoldPoint, 0.4 m apart upward, last in first out,
// at most two; the nozzle apart at pumpHoldPoint.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/navigation/NavigationAgent.h"
#include "platform/physics/Collider.h"
#include "service/ServiceTypes.h"
#include "service/Service_Collectible.h"

class Service_Pump;
class Station_Tire;
class Vexa_TowableObject;

class Staff_Controller : public rs::Behaviour {
public:
    // Fixed values.
    static constexpr int maxCarryCapacity = 2;     // tyres carried at once
    static constexpr float yOffsetValue = 0.4f;    // m, height of one carried tyre
    static constexpr float roamSeconds = 5.0f;     // s of game time spent on one wandering point
    static constexpr float roamSampleRadius = 15;  // m, how far from a random point the navmesh may be

    // Scene data.
    rs::Ref<rs::SceneObject> wheelHoldPoint;  // parent of the carried tyres
    rs::Ref<rs::SceneObject> pumpHoldPoint;   // parent of the carried nozzle

    // Run-time state.
    rs::Ref<rs::NavigationAgent> agent;    // its own agent, found on the first frame
    rs::Ref<Station_Tire> stationTire;  // the scene's (first) tyre station, found on the first frame
    rs::Ref<Service_Pump> stationPump;  // the pump of the current fuel car's station
    bool isTaskComplete = true;         // idle
    int currentCarryCount = 0;          // tyres carried, 0..maxCarryCapacity
    float carryYOffset = 0;             // m, local height of the next carried tyre
    std::vector<rs::Ref<Service_Collectible>> carryingWheels;  // bottom first
    rs::Ref<Service_Collectible> currentHoldingPump;           // the nozzle while carried
    rs::Ref<Vexa_TowableObject> currentCustomer;               // the car being served; none while idle
    rs::Ref<rs::Collider> roamingArea;  // collider of the object tagged "PlayArea"; its bounds limit wandering

    rs::RoutineHandle movingRoutine;   // tyre fetching, tyre delivering or nozzle delivering
    rs::RoutineHandle roamingRoutine;  // wandering while idle; empty when none runs

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    bool CanCarryItem() const;
    // Takes a tyre onto the stack (the station checks the capacity) or the nozzle, unless one is
    // already held.
    void GetItemToCarry(Service_Collectible* item);
    // Uses up the topmost carried item of `type` (destroyed at the end of the frame) and returns it;
    // none when nothing of that kind is carried.
    Service_Collectible* HasItem(ServiceTypes type);
    // Go and fetch tyres for the current car.
    void GetWheels();
    // Take the carried tyres to the current car (a worker without a wheels task keeps them).
    void DeliverWheels();
    // Take the nozzle just received to the current car.
    void DeliverFuel();
    // The nozzle went into the filler point: drop it and be idle.
    void FinishPump();

    // Sent for tyres for an unfinished wheels car and carrying none: the tyre station serves such
    // a worker even without a fresh entry.
    bool IsWaitingForTires() const;
    // On its way to `pump` for the nozzle of the car it serves there.
    bool IsFetchingNozzleFrom(const Service_Pump* pump) const;

private:
    void ScanForTasks();
    void PerformTask(Vexa_TowableObject* car);
    void UpdateCarryStack(bool isIncrement);
    void BecomeIdle();
    bool ServesWheelsCar() const;

    rs::Routine GoToStation(rs::Ref<rs::SceneObject> target);  // walks to the target where it stands
    rs::Routine HandleWheelsService(rs::Ref<Vexa_TowableObject> car);
    rs::Routine TakeWheelsService();
    rs::Routine HandleFuelService();
    rs::Routine DeliverFuelService();
    rs::Routine _Roam();

    // The worker cannot get there: the task is dropped (a carried nozzle goes back to its pump).
    void GiveUp(rs::Vec3 position, const char* why);

    bool fetchingTires_ = false;  // sent to the tyre station for the current car
    bool walkArrived_ = false;    // the last walk ended at its destination
    bool walkGivenUp_ = false;    // the last walk found its destination out of reach
    rs::Ref<Vexa_TowableObject> givenUp_;  // the car last given up, left alone for a while
    float givenUpAt_ = 0;
};
