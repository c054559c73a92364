#pragma once
// A small garage written as a scene file, on the real physics and navigation: a 80 m lot with a
// navmesh, a tyre station, a repair bay with one (still) lift, a fuel station (optionally a second
// one), the player's truck parked out of the way, a staff worker (optional), the "PlayArea", the
// cashier and exit, and the customer, tyre and money templates. Frames are 0.02 s with one physics
// step each, so routine steps can be counted in frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/RadialSegmentedMeter.h"
#include "service/Service_Type.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/Vexa_TowableObject.h"
#include "stations/Service_GasTank.h"
#include "stations/Service_Pump.h"
#include "stations/Service_Wheel.h"
#include "stations/Staff_Controller.h"
#include "stations/Station_Fuel.h"
#include "stations/Station_Tire.h"
#include "support/TestSupport.h"

namespace stations_test {

using namespace rs;

constexpr float kFrame = 0.02f;  // s; one physics step per frame

inline const Vec3 kTireStation{-10, 0, 0};
inline const Vec3 kBay{10, 0, 0};
inline const Vec3 kFuelStation{0, 0, 15};
inline const Vec3 kFuelStation2{0, 0, -15};
inline const Vec3 kPumpOffset{3, 0, 0};  // the pump, beside its station
// A pump right beside the filler point of the car docked at its station: a carrier standing at
// the pump reaches into the filler's trigger volume.
inline const Vec3 kPumpBesideFiller{-1.8f, 0, 2.5f};
inline const Vec3 kWorkerHome{-5, 0, -5};
inline const Vec3 kTruckPark{-30, 0, -30};
inline const Vec3 kCarParkSpot{-20, 0, 20};  // where cars are cloned before they dock
inline const Vec3 kCashier{25, 0, -25};
inline const Vec3 kFinish{30, 0, -30};

inline std::string V(Vec3 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

// A customer: root with agent (off), body, box and the car behaviour; four wheel slots at
// (±1, 0.4, ±1.3) (front pair first), a gas tank with its marker on the left rear, two meters.
inline std::string CarTemplate(int id, const char* kind, const char* name) {
    auto I = [id](int k) { return std::to_string(id + k); };
    const float corners[4][2] = {{-1, 1.3f}, {1, 1.3f}, {-1, -1.3f}, {1, -1.3f}};
    std::string wheels;
    for (int w = 0; w < 4; ++w)
        wheels += std::string(w ? "," : "") + R"({"id": )" + I(3 + w) + R"(, "name": "Wheel)" + std::to_string(w) +
                  R"(", "transform": {"position": )" + V({corners[w][0], 0.4f, corners[w][1]}) + R"(},
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [0.4, 0.8, 0.8]}},
                           {"type": "MeshRenderer", "fields": {"materials": ["paint"]}},
                           {"type": "Service_Wheel"}]})";
    return R"({"id": )" + I(0) + R"(, "name": ")" + name + R"(",
      "components": [
        {"type": "NavigationAgent", "enabled": false,
         "fields": {"speed": 12, "acceleration": 40, "angularSpeed": 720, "stoppingDistance": 0.5, "radius": 1}},
        {"type": "RigidBody", "fields": {"mass": 1000}},
        {"type": "BoxCollider", "fields": {"size": [2, 1.2, 4], "center": [0, 0.6, 0]}},
        {"type": "Vexa_TowableObject", "fields": {"type": ")" + kind + R"(", "bodyMesh": )" + I(1) + R"(,
          "wheelsHolder": )" + I(2) + R"(, "gasTank": )" + I(7) + R"(, "fuelMeter": )" + I(9) + R"(,
          "wheelsMeter": )" + I(10) + R"(, "requirementPrompt": )" + I(11) + R"(, "repairLevel": 1}}],
      "children": [
        {"id": )" + I(1) + R"(, "name": "Body",
         "components": [{"type": "BoxCollider", "fields": {"size": [1.8, 1, 3.8], "center": [0, 0.7, 0]}}]},
        {"id": )" + I(2) + R"(, "name": "Wheels", "children": [)" + wheels + R"(]},
        {"id": )" + I(7) + R"(, "name": "GasTank", "transform": {"position": [1.1, 0.8, -1]},
         "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1.2, 2, 1.2], "center": [0, -0.3, 0]}},
                        {"type": "Service_GasTank", "fields": {"indicator": )" + I(8) + R"(}}],
         "children": [{"id": )" + I(8) + R"(, "name": "TankMarker", "active": false}]},
        {"id": )" + I(9) + R"(, "name": "FuelMeter", "active": false,
         "components": [{"type": "RadialSegmentedMeter", "fields": {"segments": 8, "removedSegments": 1}}]},
        {"id": )" + I(10) + R"(, "name": "WheelsMeter", "active": false,
         "components": [{"type": "RadialSegmentedMeter", "fields": {"segments": 8, "removedSegments": 1}}]},
        {"id": )" + I(11) + R"(, "name": "Prompt", "active": false}
      ]})";
}

// A fuel station with its pump beside it: nozzle at rest under the pump, pop-up and area markers.
inline std::string FuelStationObject(int id, const char* name, Vec3 at, Vec3 pumpOffset = kPumpOffset) {
    auto I = [id](int k) { return std::to_string(id + k); };
    return R"({"id": )" + I(0) + R"(, "name": ")" + name + R"(", "transform": {"position": )" + V(at) + R"(},
      "components": [{"type": "Service_Type", "fields": {"type": "Fuel"}}, {"type": "Station_Fuel"}],
      "children": [
        {"id": )" + I(1) + R"(, "name": "Pump", "transform": {"position": )" + V(pumpOffset) + R"(},
         "components": [
           {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 3, 2], "center": [0, 1.5, 0]}},
           {"type": "Service_Pump", "fields": {"pumpObj": )" + I(2) + R"(, "indicatorPopUp": )" + I(3) + R"(,
             "triggerAreaIndicator": )" + I(4) + R"(, "col": )" + I(1) + R"(}}],
         "children": [
           {"id": )" + I(2) + R"(, "name": "Nozzle", "components": [{"type": "Service_Collectible", "fields": {"itemType": "Fuel"}}]},
           {"id": )" + I(3) + R"(, "name": "PopUp", "active": false}]},
        {"id": )" + I(4) + R"(, "name": "DockArea", "active": false}
      ]})";
}

struct GarageOptions {
    bool worker = true;
    bool secondFuelStation = false;
    Vec3 pumpOffset = kPumpOffset;  // of the first fuel station
};

inline std::string GarageScene(GarageOptions o = {}) {
    // The bay's lift holder is turned so that a car docked on it (local (-11, 0, 0), Euler
    // (0, 90, 90)) stands upright at the bay's centre, facing +z.
    const Quat holderRotation = math::Inverse(math::Euler(0, 90, 90));
    const Vec3 holderPosition = holderRotation * Vec3(11, 0, 0);
    std::string s = R"({
  "name": "Garage",
  "assets": [{"id": "paint", "type": "Material", "fields": {"color": [1, 1, 1]}}],
  "objects": [
    {"id": 1, "name": "Lot", "transform": {"position": [0, -0.1, 0]},
     "components": [{"type": "BoxCollider", "fields": {"size": [80, 0.2, 80]}}, {"type": "WalkableSurface"}]},
    {"id": 2, "name": "PlayArea", "tag": "PlayArea",
     "components": [{"type": "MeshCollider", "enabled": false,
       "fields": {"vertices": [[-20, 0, -20], [20, 0, -20], [20, 0, 20], [-20, 0, 20]], "triangles": [0, 1, 2, 0, 2, 3]}}]},
    {"id": 3, "name": "Dispatcher", "components": [{"type": "Vexa_GameController", "fields": {"collectibleMoneyTemplate": 300}}]},
    {"id": 4, "name": "Cashier", "tag": "Cashier", "transform": {"position": )" + V(kCashier) + R"(}},
    {"id": 5, "name": "Finish", "tag": "Finish", "transform": {"position": )" + V(kFinish) + R"(}},
    {"id": 20, "name": "Truck", "tag": "Player", "transform": {"position": )" + V(kTruckPark) + R"(},
     "components": [
       {"type": "RigidBody", "fields": {"isKinematic": true}},
       {"type": "BoxCollider", "fields": {"size": [2, 1.2, 4], "center": [0, 0.6, 0]}},
       {"type": "Vexa_PlayerServiceController", "fields": {"wheelHoldPoint": 21, "pumpHoldPoint": 22}}],
     "children": [
       {"id": 21, "name": "WheelHold", "transform": {"position": [0, 1.5, 1]}},
       {"id": 22, "name": "PumpHold", "transform": {"position": [1.2, 1, 0]}}]},
    {"id": 30, "name": "TireStation", "transform": {"position": )" + V(kTireStation) + R"(},
     "components": [
       {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 3, 4], "center": [0, 1.5, 0]}},
       {"type": "Station_Tire", "fields": {"tireTemplate": 500, "spawnPoint": 31, "indicator": 32}}],
     "children": [
       {"id": 31, "name": "Stack", "transform": {"position": [-0.8, 0, 1.2]}},
       {"id": 32, "name": "Indicator", "active": false}]},
    {"id": 40, "name": "Bay", "transform": {"position": )" + V(kBay) + R"(},
     "components": [
       {"type": "Service_Type", "fields": {"type": "Wheels"}},
       {"type": "Vexa_RepairStation", "fields": {"indicatorPopup": 43, "col": 44}}],
     "children": [
       {"id": 41, "name": "Lift", "components": [{"type": "Service_Lift", "fields": {"liftHolder": 42}}],
        "children": [{"id": 42, "name": "Holder", "transform": {"position": )" + V(holderPosition) +
                   R"(, "rotation": )" + V(math::EulerOf(holderRotation)) + R"(}}]},
       {"id": 43, "name": "BayIndicator", "active": false},
       {"id": 44, "name": "Barrier", "transform": {"position": [0, 0.5, 4]},
        "components": [{"type": "BoxCollider", "enabled": false, "fields": {"size": [6, 1, 0.5]}}]}]},
    )" + FuelStationObject(50, "FuelStation", kFuelStation, o.pumpOffset);
    if (o.secondFuelStation) s += ",\n    " + FuelStationObject(60, "FuelStation2", kFuelStation2);
    if (o.worker)
        s += R"(,
    {"id": 70, "name": "Worker", "tag": "Staff", "transform": {"position": )" + V(kWorkerHome) + R"(},
     "components": [
       {"type": "NavigationAgent", "fields": {"speed": 6, "acceleration": 40, "angularSpeed": 720, "radius": 0.4}},
       {"type": "RigidBody", "fields": {"isKinematic": true}},
       {"type": "BoxCollider", "fields": {"size": [0.8, 1.8, 0.8], "center": [0, 0.9, 0]}},
       {"type": "Staff_Controller", "fields": {"wheelHoldPoint": 71, "pumpHoldPoint": 72}}],
     "children": [
       {"id": 71, "name": "WheelHold", "transform": {"position": [0, 1, 0.5]}},
       {"id": 72, "name": "PumpHold", "transform": {"position": [0.5, 1, 0]}}]})";
    s += R"(
  ],
  "templates": [
    )" + CarTemplate(100, "Wheels", "WheelsCar") + R"(,
    )" + CarTemplate(200, "Fuel", "FuelCar") + R"(,
    {"id": 300, "name": "Money",
     "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [0.6, 0.2, 0.6]}}]},
    {"id": 500, "name": "Tire", "components": [{"type": "Service_Collectible", "fields": {"itemType": "Wheels"}}]}
  ]
})";
    return s;
}

// The pump's trigger volume is on from EnablePump until the nozzle is back.
inline bool Armed(const Service_Pump* p) { return p->col->enabled(); }

class GarageTest : public ::testing::Test {
protected:
    GarageTest() { engine.time().physicsStep = kFrame; }

    void Load(GarageOptions o = {}) {
        SceneLoader::LoadText(engine, GarageScene(o), "garage");
        Frames(1);  // every first-frame hook: the stack fills, the pump is disarmed
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // Runs frames until `done` holds (checked after each frame); false after `limit` frames.
    template <class Pred>
    bool RunUntil(Pred done, int limit) {
        for (int i = 0; i < limit; ++i) {
            engine.Step(kFrame);
            if (done()) return true;
        }
        return false;
    }
    double Now() { return engine.time().time; }

    Station_Tire* Tires() { return engine.FindFirst<Station_Tire>(); }
    Station_Fuel* Fuel(const char* name = "FuelStation") { return engine.Find(name)->GetBehaviour<Station_Fuel>(); }
    Service_Pump* Pump(const char* name = "FuelStation") { return Fuel(name)->pump.Get(); }
    Service_Collectible* Nozzle(const char* name = "FuelStation") { return Fuel(name)->Nozzle(); }
    Vexa_RepairStation* Bay() { return engine.Find("Bay")->GetBehaviour<Vexa_RepairStation>(); }
    Vexa_PlayerServiceController* Carrier() { return Vexa_PlayerServiceController::Instance; }
    SceneObject* Truck() { return engine.Find("Truck"); }
    Staff_Controller* Worker() { return engine.FindFirst<Staff_Controller>(); }

    // The truck (or any carrier) put at `at` at once; triggers see it on the next physics step.
    void MoveTruck(Vec3 at) { Truck()->transform()->SetPosition(at); }
    void ParkTruck() { MoveTruck(kTruckPark); }

    // A customer cloned on the lot and given its first frame.
    Vexa_TowableObject* SpawnCar(ServiceTypes kind, Vec3 at = kCarParkSpot) {
        SceneObject* templ = engine.FindById(kind == ServiceTypes::Fuel ? 200 : 100);
        SceneObject* car = Clone(templ, at, math::Identity());
        Frames(1);
        return car->GetBehaviour<Vexa_TowableObject>();
    }
    // As the tow hook hands a car over: the car docks at the station and slides into place.
    void Dock(Vexa_TowableObject* car, const char* station) { car->DockAtStation(engine.Find(station)->transform()); }
    Vexa_TowableObject* DockedCar(ServiceTypes kind, const char* station) {
        Vexa_TowableObject* car = SpawnCar(kind);
        Dock(car, station);
        return car;
    }
    // Runs until the bay has raised a wheels car's lift and the car has thrown off its wheels.
    bool WaitForWheelsOff(Vexa_TowableObject* car) {
        return RunUntil([&] { return car->wheelsToReplaceCount == 4; }, 60 * 50);
    }
    static Service_Wheel* Slot(Vexa_TowableObject* car, int i) {
        return car->wheels[static_cast<size_t>(i)]->GetBehaviour<Service_Wheel>();
    }
    // A car is on its way out once it is back at the scene root with its agent driving.
    static bool Left(const Vexa_TowableObject* car) {
        return car->transform()->parent() == nullptr && car->agent && car->agent->enabled();
    }
    // The worker on a wheels car with a long fetch ahead (the tyre stack emptied) while a fuel car
    // docks and its pump arms; a failure is recorded when it does not come to that.
    struct BusyOnWheels {
        Staff_Controller* worker = nullptr;
        Vexa_TowableObject* wheelsCar = nullptr;
        Vexa_TowableObject* fuelCar = nullptr;
    };
    BusyOnWheels WorkerOnWheelsWhileAPumpArms() {
        BusyOnWheels out{Worker()};
        Station_Tire* tires = Tires();
        while (tires->spawnedTireCount > 0) Destroy(tires->GiveTire()->sceneObject());
        out.wheelsCar = DockedCar(ServiceTypes::Wheels, "Bay");
        Frames(1);
        EXPECT_EQ(out.worker->currentCustomer.Get(), out.wheelsCar);
        out.fuelCar = DockedCar(ServiceTypes::Fuel, "FuelStation");
        EXPECT_TRUE(RunUntil([&] { return Armed(Pump()); }, 40)) << "the pump never armed";
        return out;
    }
    // Gives `n` tyres from the station straight to the carrier, as a hand-over would.
    template <class Carrier>
    void GiveTires(Carrier* c, int n) {
        for (int i = 0; i < n; ++i) c->GetItemToCarry(Tires()->GiveTire());
    }

    Engine engine;
    rs::testing::LogCapture log;
};

inline Vec3 PumpAt(Vec3 station) { return station + kPumpOffset; }

inline int CountLines(const rs::testing::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace stations_test
