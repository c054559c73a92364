/*
 * Builds scene text from small string functions and runs it in a test engine one fixed frame at a
 * time. Each builder returns one JSON object whose ids count up from a base number, and fields
 * link objects by those ids, so a base and its offsets must stay free of clashes across the whole
 * scene. RoadsideScene joins the pieces, and RoadsideTest loads the result, steps it and finds
 * cars, truck, hook and bays in it. Values the scene reads at start, such as a saved upgrade
 * level, have to be set before Load. The helpers that wait for an event count frames, so their
 * limits depend on the frame length.
 */
#pragma once
// A small roadside written as a scene file: an 80 m lot with a navmesh, the dispatcher with two
// wheels points and one fuel point, the player's truck (carrier, joystick mover, tow hook on a
// joint with the rope drawn beside it), a repair bay, a fuel station and a second bay that is busy,
// cashier and exit, and the customer and money templates. Frames are 0.02 s, one physics step
// each, so a routine's steps can be counted in frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/PreferenceStore.h"
#include "service/Service_Type.h"
#include "service/Vexa_GameController.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/Vexa_TowHook.h"
#include "service/Vexa_TowableObject.h"
#include "support/TestSupport.h"

namespace service_test {

using namespace rs;

// Used both as the physics step and as the time passed to Engine::Step, which keeps the two in
// lockstep. Tests write durations as frame counts, with 50 frames to a second, so another value
// here would break those numbers.
constexpr float kFrame = 0.02f;  // s; one physics step per frame

// Where things stand.
inline const Vec3 kWheelPoint0{-12, 0, 12};
inline const Vec3 kWheelPoint1{-4, 0, 12};
inline const Vec3 kFuelPoint0{12, 0, 12};
// The lot is 80 m square round the origin, so its edges lie at ±40. Both spawn points, like every
// other place listed here, must stay inside that to stand on the walkable surface.
inline const Vec3 kWheelSpawn{-30, 0, 30};
inline const Vec3 kFuelSpawn{30, 0, 30};
inline const Vec3 kCashier{20, 0, -20};
inline const Vec3 kFinish{30, 0, -30};
inline const Vec3 kBay{0, 0, -10};
inline const Vec3 kFuelStation{15, 0, -10};
// Bay triggers are 6 m wide, so this one covers x from -18 to -12 and the main bay -3 to 3. The
// gap keeps a car at one bay from touching the other's zone.
inline const Vec3 kBusyBay{-15, 0, -10};
inline const Vec3 kTruckStart{0, 0, -30};
// HookAnchor in RoadsideScene repeats the -4.5 as a literal. Change both together, or the hook
// body no longer starts straight below the point its joint hangs from.
inline const Vec3 kHookOffset{0, 0, -4.5f};  // the hook assembly behind the truck, truck facing +z

// A customer template: root with agent, body, animator and box; body, wheel slots, prompts, meters
// and smoke below it. A slot's trigger reaches down to a truck under the raised car. Ids id..id+30.
inline std::string CarTemplate(int id, const char* kind, const char* name) {
    // Turns an offset into an id as text: with id 100, I(4) gives "104", the first wheel. The
    // offsets used run up to 26, so templates based at 100 and 200 do not collide.
    auto I = [id](int k) { return std::to_string(id + k); };
    std::string wheels, prompts;
    // The x and z of each wheel slot, front pair first. The index here is also the slot's number
    // in its name and the position of its prompt in wheelsPrompts.
    const float corners[4][2] = {{-1, 1.3f}, {1, 1.3f}, {-1, -1.3f}, {1, -1.3f}};
    // Wheel w gets offset 4 + w and its prompt 10 + w. The comma goes before each entry but the
    // first, as JSON allows none after the last. With the slot's scale applied, the trigger is 0.7
    // × 4.3 = 3.01 m high round y = 0.35, so on a car raised 2 m it starts near y = 0.85, below
    // the 1.2 m top of the truck's box.
    for (int w = 0; w < 4; ++w) {
        wheels += std::string(w ? "," : "") + R"({"id": )" + I(4 + w) + R"(, "name": "Wheel)" + std::to_string(w) +
                  R"(", "transform": {"position": [)" + std::to_string(corners[w][0]) + ", 0.35, " +
                  std::to_string(corners[w][1]) + R"(], "scale": [0.3, 0.7, 0.7]},
                    "components": [
                      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [5, 4.3, 2.1]}},
                      {"type": "MeshRenderer", "fields": {"materials": ["paint"]}},
                      {"type": "Service_Wheel"}]})";
        // Only the ids go into this list, for the wheelsPrompts field; the objects they refer to
        // are written by the next loop. Both must use the same offsets in the same order.
        prompts += std::string(w ? "," : "") + I(10 + w);
    }
    // Each entry starts with a comma, the first included, because the string is placed directly
    // after the "Wheels" child in the root's children.
    std::string promptObjects;
    for (int w = 0; w < 4; ++w)
        promptObjects += R"(,{"id": )" + I(10 + w) + R"(, "name": "WheelPrompt)" + std::to_string(w) +
                         R"(", "active": false})";
    // The agent starts disabled while the body is dynamic, and prompts, hook area and meters start
    // inactive, so a test that sees one of them on knows that the service code switched it. Both
    // meters start with removedSegments at 1, the value the wheels meter is also expected to hold
    // once a raise has ended.
    return R"({"id": )" + I(0) + R"(, "name": ")" + name + R"(",
      "components": [
        {"type": "NavigationAgent", "enabled": false,
         "fields": {"speed": 12, "acceleration": 40, "angularSpeed": 720, "stoppingDistance": 0.5, "radius": 1}},
        {"type": "RigidBody", "fields": {"mass": 1000}},
        {"type": "BoxCollider", "fields": {"size": [2, 1.2, 4], "center": [0, 0.6, 0]}},
        {"type": "Animator", "fields": {"states": [
          {"name": "Drive", "tracks": [{"path": "Body", "property": "localScale", "keys": [[0, 1, 1, 1]]}]},
          {"name": "Vexa_TowableObject_Happy", "length": 1,
           "tracks": [{"path": "Body", "property": "localScale.y", "keys": [[0, 1], [0.5, 1.2], [1, 1]]}]}]}},
        {"type": "Vexa_TowableObject", "fields": {
          "type": ")" + kind + R"(", "targetPoint": )" + I(1) + R"(, "bodyMesh": )" + I(2) + R"(,
          "wheelsHolder": )" + I(3) + R"(, "wheelsPrompts": [)" + prompts + R"(],
          "requirementPrompt": )" + I(20) + R"(, "requirementIconRenderer": )" + I(21) + R"(,
          "happyIcon": "happy", "hookAreaIndicator": )" + I(22) + R"(,
          "wheelsMeter": )" + I(23) + R"(, "fuelMeter": )" + I(24) + R"(,
          "smoke": )" + I(25) + R"(, "smokeTrail": )" + I(26) + R"(,
          "colorPalettes": ["red", "green", "blue"], "carParts": [)" + I(2) + R"(]}}],
      "children": [
        {"id": )" + I(1) + R"(, "name": "HookPoint", "transform": {"position": [0, 1.5, -1]}},
        {"id": )" + I(2) + R"(, "name": "Body", "components": [
          {"type": "BoxCollider", "fields": {"size": [1.8, 1, 3.8], "center": [0, 0.7, 0]}},
          {"type": "MeshRenderer", "fields": {"materials": ["paint", "paint"]}}]},
        {"id": )" + I(3) + R"(, "name": "Wheels", "children": [)" + wheels + R"(]})" + promptObjects + R"(,
        {"id": )" + I(20) + R"(, "name": "Prompt", "active": false, "transform": {"position": [0, 3, 0]},
         "children": [{"id": )" + I(21) + R"(, "name": "Icon", "components": [{"type": "SpriteRenderer"}]}]},
        {"id": )" + I(22) + R"(, "name": "HookArea", "active": false},
        {"id": )" + I(23) + R"(, "name": "WheelsMeter", "active": false,
         "components": [{"type": "RadialSegmentedMeter", "fields": {"segments": 8, "removedSegments": 1}}]},
        {"id": )" + I(24) + R"(, "name": "FuelMeter", "active": false,
         "components": [{"type": "RadialSegmentedMeter", "fields": {"segments": 8, "removedSegments": 1}}]},
        {"id": )" + I(25) + R"(, "name": "Smoke",
         "components": [{"type": "ParticleEffect", "fields": {"playOnCreate": false, "rateOverTime": 5}}]},
        {"id": )" + I(26) + R"(, "name": "Trail",
         "components": [{"type": "ParticleEffect", "fields": {"playOnCreate": true, "rateOverTime": 5}}]}
      ]})";
}

// std::to_string writes plain decimals with six places, never an exponent, so 0.3 becomes
// "0.300000", which is a valid JSON number.
inline std::string V(Vec3 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

// One lift model: its platform (where a docked car sits upright at the bay's centre) rises 2 m
// over "Lift_Up".
inline std::string LiftModel(int id, const std::string& name, bool active = true) {
    // A model takes two ids, its root and the platform after it, so neighbouring models must be at
    // least two apart.
    const std::string I0 = std::to_string(id), I1 = std::to_string(id + 1);
    // The platform stands 11 m to the side and is turned about x, so a docked car's local position
    // is (-11, 0, 0): the turn leaves the x axis alone and 11 - 11 puts the car back at the bay's
    // centre. The animation keys move y only, from 0 to 2, and leave that offset as it is.
    return R"({"id": )" + I0 + R"(, "name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(,
      "components": [
        {"type": "Animator", "fields": {"states": [
          {"name": "Lift_Idle", "tracks": [{"path": "Platform", "property": "localPosition.y", "keys": [[0, 0]]}]},
          {"name": "Lift_Up", "length": 1,
           "tracks": [{"path": "Platform", "property": "localPosition.y", "keys": [[0, 0], [1, 2]]}]}]}},
        {"type": "Service_Lift", "fields": {"liftHolder": )" + I1 + R"(, "anim": )" + I0 + R"(}}],
      "children": [{"id": )" + I1 + R"(, "name": "Platform",
                    "transform": {"position": [11, 0, 0], "rotation": [-90, 0, 0]}}]})";
}

// A repair bay: trigger zone, the barrier it raises during a repair, a marker, and either one
// lift model or, with `levels` > 0, an upgrade zone (id + 5) with one lift model per level
// (ids id + 10 + 2k).
inline std::string BayObject(int id, const char* name, Vec3 at, const char* kind, bool inUse, int levels = 0) {
    // Offsets 1 and 2 belong to the single lift, 3 to the indicator, 4 to the barrier, 5 to the
    // upgrade zone, and 10 onwards to the level models.
    auto I = [id](int k) { return std::to_string(id + k); };
    std::string lifts, levelIds;
    // `levels` must be 0 or more. Just one of the two layouts is written, so a bay without levels
    // has no object at id + 5 and its station gets no upgradeController field.
    if (levels == 0) {
        lifts = LiftModel(id + 1, "Lift");
    } else {
        // The order of levelIds makes the index in levelObjects the level number. For the bay at
        // 400, level 2 is model 414 with platform 415, and seven levels end at 423, well below the
        // fuel station's 500. Each model is written as active, so the text itself does not choose
        // the level shown.
        for (int k = 0; k < levels; ++k) {
            lifts += std::string(k ? ",\n" : "") + LiftModel(id + 10 + 2 * k, "LiftLevel" + std::to_string(k));
            levelIds += std::string(k ? ", " : "") + I(10 + 2 * k);
        }
        // The leading comma separates the upgrade zone from the last lift model, so at least one
        // model must come before it.
        lifts += R"(,
        {"id": )" + I(5) + R"(, "name": "LiftUpgrades",
         "components": [{"type": "UnlockableUpgrades", "fields": {"levelObjects": [)" + levelIds + R"(]}}]})";
    }
    // The barrier's collider starts disabled, and tests take its enabling as the sign that a
    // repair has begun. It stands 4 m in front of the bay's centre, beyond the trigger zone, which
    // ends at 3 m.
    return R"({"id": )" + I(0) + R"(, "name": ")" + name + R"(", "transform": {"position": )" + V(at) + R"(},
      "components": [
        {"type": "Service_Type", "fields": {"type": ")" + kind + R"(", "inUse": )" + (inUse ? "true" : "false") + R"(}},
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 4, 6], "center": [0, 2, 0]}},
        {"type": "Vexa_RepairStation", "fields": {"indicatorPopup": )" + I(3) + R"(, "col": )" + I(4) +
           (levels ? R"(, "upgradeController": )" + I(5) : std::string()) + R"(}}],
      "children": [
        )" + lifts + R"(,
        {"id": )" + I(3) + R"(, "name": "Indicator", "active": false},
        {"id": )" + I(4) + R"(, "name": "Barrier", "transform": {"position": [0, 0.5, 4]},
         "components": [{"type": "BoxCollider", "enabled": false, "fields": {"size": [6, 1, 0.5]}}]}
      ]})";
}

// A fuel station: trigger zone and a pump (armed by a docked car) holding the nozzle.
inline std::string FuelStationObject(int id, const char* name, Vec3 at) {
    // Uses the offsets 0 to 4. The pump's box spans x from 3 to 4 m beside the station, so it
    // begins where the station's own 6 m wide trigger ends.
    auto I = [id](int k) { return std::to_string(id + k); };
    return R"({"id": )" + I(0) + R"(, "name": ")" + name + R"(", "transform": {"position": )" + V(at) + R"(},
      "components": [
        {"type": "Service_Type", "fields": {"type": "Fuel"}},
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 4, 6], "center": [0, 2, 0]}},
        {"type": "Station_Fuel"}],
      "children": [
        {"id": )" + I(1) + R"(, "name": "Pump", "transform": {"position": [3.5, 0, 0]},
         "components": [
           {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 2, 1], "center": [0, 1, 0]}},
           {"type": "Service_Pump", "fields": {"pumpObj": )" + I(2) + R"(, "col": )" + I(1) + R"(,
                                              "triggerAreaIndicator": )" + I(3) + R"(, "indicatorPopUp": )" + I(4) + R"(}}],
         "children": [
           {"id": )" + I(2) + R"(, "name": "Nozzle", "components": [{"type": "Service_Collectible", "fields": {"itemType": "Fuel"}}]},
           {"id": )" + I(3) + R"(, "name": "DockArea", "active": false},
           {"id": )" + I(4) + R"(, "name": "PumpPopUp", "active": false}]}]})";
}

// The roadside. `dispatcher` may be left out for tests that place cars themselves; `bayLevels`
// gives the main bay an upgrade zone (id 405) with that many lift models.
inline std::string RoadsideScene(bool dispatcher = true, int bayLevels = 0) {
    // The lot's box is 0.2 m thick and centred at y = -0.1, which puts its top at y = 0, the
    // height of all the places above.
    std::string s = R"({
  "name": "Roadside",
  "assets": [
    {"id": "red", "type": "Texture", "fields": {"kind": "Solid", "colors": [[0.9, 0.2, 0.2]]}},
    {"id": "green", "type": "Texture", "fields": {"kind": "Solid", "colors": [[0.2, 0.8, 0.3]]}},
    {"id": "blue", "type": "Texture", "fields": {"kind": "Solid", "colors": [[0.2, 0.4, 0.9]]}},
    {"id": "happy", "type": "Texture", "fields": {"kind": "Solid", "colors": [[1, 0.9, 0.2]]}},
    {"id": "paint", "type": "Material", "fields": {"color": [1, 1, 1]}}
  ],
  "objects": [
    {"id": 1, "name": "Lot", "transform": {"position": [0, -0.1, 0]},
     "components": [{"type": "BoxCollider", "fields": {"size": [80, 0.2, 80]}}, {"type": "WalkableSurface"}]},
    {"id": 2, "name": "Camera", "transform": {"position": [0, 30, -45], "rotation": [45, 0, 0]},
     "components": [{"type": "Camera", "fields": {"main": true}}]},)";
    // The piece before this one ends with a comma and so does the dispatcher's, so the text stays
    // valid with or without it. Only the dispatcher's fields refer to the spawn points, the
    // breakdown points and the money template.
    if (dispatcher)
        s += R"(
    {"id": 3, "name": "Dispatcher", "components": [{"type": "Vexa_GameController", "fields": {
      "towableObjects": [100, 200], "breakdownPointsWheel": [10, 11], "breakdownPointsFuel": [12],
      "spawnPointWheels": 13, "spawnPointFuel": 14, "collectibleMoneyTemplate": 300}}]},)";
    // The hook body rests at (0, 1.5, -4.5) from the truck, and its joint anchor 1.5 m higher
    // meets HookAnchor at (0, 3, -4.5), so the joint starts unstretched. The hitch is 2.5 m from
    // the hook body against a rope length of 3.5, which leaves slack. The line starting with // is
    // part of the scene text, not C++, so the loader has to accept comments.
    s += R"(
    {"id": 10, "name": "WheelPoint0", "transform": {"position": )" + V(kWheelPoint0) + R"(}},
    {"id": 11, "name": "WheelPoint1", "transform": {"position": )" + V(kWheelPoint1) + R"(}},
    {"id": 12, "name": "FuelPoint0", "transform": {"position": )" + V(kFuelPoint0) + R"(}},
    {"id": 13, "name": "WheelSpawn", "transform": {"position": )" + V(kWheelSpawn) + R"(}},
    {"id": 14, "name": "FuelSpawn", "transform": {"position": )" + V(kFuelSpawn) + R"(}},
    {"id": 15, "name": "Cashier", "tag": "Cashier", "transform": {"position": )" + V(kCashier) + R"(}},
    {"id": 16, "name": "Finish", "tag": "Finish", "transform": {"position": )" + V(kFinish) + R"(}},
    {"id": 20, "name": "Truck", "tag": "Player", "transform": {"position": )" + V(kTruckStart) + R"(},
     "components": [
       {"type": "RigidBody", "fields": {"mass": 1500, "constraints": ["FreezeRotation"]}},
       {"type": "BoxCollider", "fields": {"size": [2, 1.2, 4], "center": [0, 0.6, 0]}},
       {"type": "Vexa_PlayerServiceController", "fields": {"wheelHoldPoint": 21, "pumpHoldPoint": 22}},
       {"type": "JoystickMovement", "fields": {"speed": 10}},
       {"type": "Vexa_Movement", "enabled": false}],
     "children": [
       {"id": 21, "name": "WheelHold", "transform": {"position": [0, 1.5, 1]}},
       {"id": 22, "name": "PumpHold", "transform": {"position": [1.2, 1, 0]}},
       {"id": 27, "name": "Hitch", "transform": {"position": [0, 1.5, -2]}},
       // The hook body hangs from this kinematic point on the truck by a joint; the rope is drawn.
       {"id": 30, "name": "HookAnchor", "transform": {"position": [0, 3, -4.5]},
        "components": [{"type": "RigidBody", "fields": {"isKinematic": true}}]},
       {"id": 23, "name": "HookAssembly", "transform": {"position": )" + V(kHookOffset) + R"(},
        "components": [
          {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 3, 4], "center": [0, 1.5, 0]}},
          {"type": "Vexa_TowHook", "fields": {"attachableHook": 24, "attachableMidPoint": 25, "alarmLight": 26}}],
        "children": [
          {"id": 24, "name": "HookBody", "transform": {"position": [0, 1.5, 0]},
           "components": [
             {"type": "RigidBody", "fields": {"mass": 50, "drag": 1, "angularDrag": 2}},
             {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}},
             {"type": "CharacterJoint", "fields": {"connectedBody": 30, "anchor": [0, 1.5, 0]}}]},
          {"id": 25, "name": "MidPoint", "transform": {"position": [0, 2.5, 1]}},
          {"id": 26, "name": "AlarmLight",
           "components": [{"type": "ParticleEffect", "fields": {"playOnCreate": false}}]}]},
       {"id": 28, "name": "TowRope", "components": [{"type": "Vexa_TowController", "fields": {"startPoint": 27, "endPoint": 24}}],
        "children": [{"id": 29, "name": "Rope", "components": [
          {"type": "Rope", "fields": {"startAttachment": 27, "endAttachment": 24, "restLength": 3.5, "segments": 8,
                                   "holdEndBody": false}},
          {"type": "RopeCursor"}]}]}]},
    )" + BayObject(400, "Bay", kBay, "Wheels", false, bayLevels) + R"(,
    )" + FuelStationObject(500, "FuelStation", kFuelStation) + R"(,
    )" + BayObject(600, "BusyBay", kBusyBay, "Wheels", true) + R"(
  ],
  "templates": [
    )" + CarTemplate(100, "Wheels", "WheelsCar") + R"(,
    )" + CarTemplate(200, "Fuel", "FuelCar") + R"(,
    {"id": 300, "name": "Money",
     "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [0.6, 0.2, 0.6]}}]}
  ]
})";
    return s;
}

// googletest makes a new fixture object for each test, so every test gets its own engine and
// starts with no scene until it calls Load or a helper that does.
class RoadsideTest : public ::testing::Test {
protected:
    // Runs before any Load, so a test can store a preference such as an upgrade level first and
    // have the scene start from it, without using the machine's saved settings.
    RoadsideTest() {
        engine.time().physicsStep = kFrame;
        Preferences::UseInMemory();
    }

    // Loads without running a frame; tests step at least once before they rely on what components
    // do at start.
    void Load(const std::string& text = RoadsideScene()) { SceneLoader::LoadText(engine, text, "roadside"); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // Runs frames until `done` holds (checked after each frame); false after `limit` frames.
    template <class Pred>
    bool RunUntil(Pred done, int limit) {
        // The condition is not tested before the first step, so one that already holds still costs
        // a frame. A limit of 600 is 12 s of scene time.
        for (int i = 0; i < limit; ++i) {
            engine.Step(kFrame);
            if (done()) return true;
        }
        return false;
    }

    // The engine owns the cars, so these pointers are only good while the car exists. The check
    // for exactly two cars in TwoBrokenDownCars relies on templates not being counted.
    std::vector<Vexa_TowableObject*> Cars() { return engine.FindAll<Vexa_TowableObject>(); }
    std::vector<Vexa_TowableObject*> CarsOf(ServiceTypes type) {
        std::vector<Vexa_TowableObject*> out;
        for (auto* c : Cars())
            if (c->type == type) out.push_back(c);
        return out;
    }
    // The car's hook-area marker shows once it has broken down.
    static bool BrokenDown(const Vexa_TowableObject* car) {
        // A car whose marker is unset counts as not broken down.
        return car->hookAreaIndicator && car->hookAreaIndicator->active();
    }
    SceneObject* Truck() { return engine.Find("Truck"); }
    Vexa_TowHook* Hook() { return engine.FindFirst<Vexa_TowHook>(); }
    Vexa_PlayerServiceController* Carrier() { return Vexa_PlayerServiceController::Instance; }
    // The name must be that of an object in the loaded scene, since the result of Find is used at
    // once.
    Vexa_RepairStation* BayNamed(const char* name) { return engine.Find(name)->GetBehaviour<Vexa_RepairStation>(); }

    // Puts the truck (facing +z) so that its hook assembly stands at `hook`.
    void PlaceHookAt(Vec3 hook) {
        // Subtracting the offset moves the truck ahead of the target: for a hook at z = 12 the
        // truck goes to z = 16.5. This holds only for a truck facing +z, hence the identity
        // rotation. The height of `hook` is ignored and the truck is put at y = 0.
        Truck()->transform()->SetPositionAndRotation({hook.x - kHookOffset.x, 0, hook.z - kHookOffset.z},
                                                      math::Identity());
    }
    // Moves the hook assembly from `from` to `to` in steps of `step` metres, one per frame.
    void SweepHook(Vec3 from, Vec3 to, float step = 0.25f) {
        const float length = glm::distance(from, to);
        // Rounding down and adding 1 keeps each move no longer than `step` and n at least 1, so
        // equal ends do not divide by zero. For 10 m at 0.25 m, n is 41 and the hook moves about
        // 0.244 m a frame. `step` must be above 0.
        const int n = static_cast<int>(length / step) + 1;
        // Includes both ends, so the sweep takes n + 1 frames and finishes exactly at `to`.
        for (int i = 0; i <= n; ++i) {
            PlaceHookAt(math::Lerp(from, to, static_cast<float>(i) / static_cast<float>(n)));
            Frames(1);
        }
    }
    // The first wheels customer broken down at its point, the truck parked away from it.
    Vexa_TowableObject* BrokenDownWheelsCar() {
        Load();
        Vexa_TowableObject* car = nullptr;
        // EXPECT is used because ASSERT can only return from a void function. After a timeout the
        // test goes on, and the result may be null or a car that has not broken down.
        EXPECT_TRUE(RunUntil(
            [&] {
                // Looked up again each frame, as the customer may not have been spawned yet.
                auto cars = CarsOf(ServiceTypes::Wheels);
                car = cars.empty() ? nullptr : cars.front();
                return car && BrokenDown(car);
            },
            600))
            << "the first customer never broke down";
        return car;
    }
    // The first two customers (a second one sent to point 1), both broken down; empty if they
    // never break down.
    std::vector<Vexa_TowableObject*> TwoBrokenDownCars() {
        Load();
        // Gives the dispatcher a frame to start before its Instance is used to send the second
        // customer.
        Frames(1);
        Vexa_GameController::Instance->SpawnObject();
        const bool both = RunUntil(
            [&] {
                // The size is tested first, which keeps the indexes 0 and 1 valid. It must be
                // exactly 2, so a third customer would make the wait fail.
                auto cars = Cars();
                return cars.size() == 2 && BrokenDown(cars[0]) && BrokenDown(cars[1]);
            },
            600);
        EXPECT_TRUE(both) << "the two customers never both broke down";
        // Callers should check for an empty result before they index it, since a failed EXPECT
        // does not end the test.
        return both ? Cars() : std::vector<Vexa_TowableObject*>{};
    }
    // Grabs `car` with the hook and waits for the grab's three phases (2 s) to end.
    void GrabAndSettle(Vexa_TowableObject* car) {
        // The two waits must keep this order: before the grab the hook may not be attaching yet,
        // and the second wait alone could end at once. It allows 200 frames, 4 s, twice the length
        // of the phases. A failed ASSERT leaves only this helper, and the calling test carries on
        // unless it checks for a fatal failure.
        PlaceHookAt(car->transform()->position());
        ASSERT_TRUE(RunUntil([&] { return car->isHooked; }, 5)) << "the hook did not grab the car";
        ASSERT_TRUE(RunUntil([&] { return !Hook()->IsAttaching(); }, 200));
    }

    // Declared before `log`, so the engine is built first and destroyed last.
    Engine engine;
    rs::testing::LogCapture log;
};

}  // namespace service_test
