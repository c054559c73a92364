#pragma once
// The real garage scene (build index 1, from assets/) as the benchmarks measure it: a saved game
// at the last step with every zone bought (both bays with their lifts upgraded, both tyre stacks,
// both fuel stations, both workers), on the real physics and navigation, headless.
//
// The title's PLAY is pressed at once. A stand-in for the player keeps the service loop turning between frames, outside the measured
// step: a broken-down car is towed straight to a free station of its kind (the same calls the tow
// hook makes when it leaves a station's volume, without the drive), tips are picked up and the
// counter's stack is taken now and then. The workers do the servicing themselves. So at any time
// the lay-bys hold their five waiting customers, the stations are busy and the workers have work.
//
// The stress variant grows the same scene in code: more customer cars on an open field beside the
// lot (half broken down and smoking, half driving about), and more workers.
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

class Vexa_TowableObject;

namespace rs {

class LateGarage {
public:
    explicit LateGarage(Engine& engine) : engine_(engine) {}

    // Seeds the in-memory preference store with the late save and loads the garage.
    void Load();
    // Runs `frames` frames with the stand-in player, so the loop has settled.
    void Settle(int frames);
    // The stand-in player's turn; call before every measured step.
    void BeforeStep();

    // ---- stress variant ---------------------------------------------------------------------
    // Adds walkable ground east of the lot, 40 m² a car (rebuilding the navmesh), and `cars`
    // customer cars on it, of both kinds: half break down where they are sent, half keep driving
    // to new places. Call after Load, once.
    void AddCustomers(int cars);
    // Keeps `workers` workers: the scene's own, then copies of the first (at least 1).
    void SetWorkers(int workers);
    // Whether the stand-in tows waiting cars to the stations (the default). Without, no car is
    // ever docked: every worker stays idle and looks for work on every frame.
    void SetTowing(bool on) { towing_ = on; }

    // ---- what is going on ------------------------------------------------------------------------
    int CustomersAlive() const;  // customer cars in the scene (not the templates)
    int WorkersBusy() const;     // workers serving a car
    int Workers() const;
    int carsDocked() const { return docked_; }  // by the stand-in player so far

    static constexpr float kFrame = 1.0f / 60.0f;  // s, as in the game

private:
    void DockWaitingCars();
    void PickUpMoney();
    void KeepDriversGoing();
    Vec3 FieldPoint();

    Engine& engine_;
    uint64_t turns_ = 0;
    bool towing_ = true;
    std::vector<Ref<SceneObject>> stations_;        // bays and fuel stations, found once
    std::vector<Ref<Vexa_TowableObject>> waiting_; // broken-down cars, looked for now and then
    int docked_ = 0;
    std::vector<Ref<Vexa_TowableObject>> drivers_;  // stress cars that never break down
    Vec3 driveMin_{0}, driveMax_{0};                // world bounds of the drivers' half of the field (m)
    uint32_t seed_ = 0x9e3779b9u;                   // the stand-in's own draws (never the game's)
};

}  // namespace rs
