#pragma once
// The built-in player of the garage. It plays like a person who knows the game: it looks at the
// lot (where the truck, the cars with their hook-area rings, the stations, tips, the cash stack and
// the zones are, what money it has), makes one decision at a time — tow a waiting car to a free
// station of its kind, fit tyres on a raised car, bring the nozzle to a fuel car, pick up tips,
// buy the next zone it can afford, take the counter's stack — and carries it out with the stick
// alone (the scripted joystick), steering along the navigation mesh. It never calls a game
// operation or writes game state. Like a person, it does not push on for ever: held against
// something solid short of a car it means to hook, it reverses and comes past the car another way,
// and a car it has missed three times running is left alone for a while.
//
// Each skill is a routine over many frames, so tests can run one at a time; BeforeStep runs
// whatever routine is current, and with none it starts the next decision. Its waits and limits
// are seconds of game time, so it plays the same at any frame step. With ROADSIDE_TRACE_DECISIONS
// set, each decision ends with a line on stderr: game time, what it was, where the truck stands.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "autoplay/PlayerTask.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "service/Service_Type.h"

class Vexa_TowableObject;
class Vexa_TowHook;
class Vexa_PlayerServiceController;
class CollectionPoint;

namespace rs {

class Engine;
class SceneObject;

class GaragePlayer {
public:
    // `out` gets a line per progression step reached; null for none.
    explicit GaragePlayer(std::ostream* out = nullptr) : out_(out) {}

    // Looks at the scene and gives this frame's stick input; call before every engine step.
    void BeforeStep(Engine& engine);

    // ---- one skill at a time (for tests): Start it, then BeforeStep + step until !busy() --------
    void Start(PlayerTask routine) { plan_.Start(std::move(routine)); }
    // Runs the routine under way up to its next frame's wait; false once it has ended.
    bool Advance(Engine& engine);
    bool busy() const { return plan_.running(); }
    bool lastResult() const { return plan_.result(); }
    // Lets go of the stick and forgets the routine under way.
    void Abandon(Engine& engine);

    // Each needs the engine bound (BeforeStep once, or Bind).
    void Bind(Engine& engine) { engine_ = &engine; }
    PlayerTask PlayOnce();                       // one decision, carried out
    PlayerTask HookCar(Ref<Vexa_TowableObject> car);  // past the car so the hook sweeps over it
    PlayerTask TowTo(Ref<Vexa_TowableObject> car, Ref<SceneObject> station);
    PlayerTask LoadTyres(Ref<SceneObject> tyreStation);  // until four tyres are carried
    PlayerTask FitTyres(Ref<SceneObject> bay);       // along both sides of the raised car
    PlayerTask ServeFuel(Ref<Vexa_TowableObject> car);
    PlayerTask CollectTips(Vec3 around, float radius);
    PlayerTask CollectCash();
    PlayerTask Buy(Ref<SceneObject> zone);
    PlayerTask GoTo(Vec3 target, float radius);
    PlayerTask Wait(float seconds);  // of game time
    PlayerTask Press(Vec2 screenAt);

    // What the player has seen so far.
    std::string lastDecision;
    int stepAtStart = -1;           // the step the save was at when play began
    int stepReached = -1;
    double stepReachedAt = 0;       // simulated seconds
    int customersServed = 0;        // bundles the counter's stack gained
    int64_t incomeEarned = 0;       // every rise of the money
    int decisions = 0;

    // The objects a person sees; null when the scene has none.
    SceneObject* Truck() const;
    Vexa_TowHook* Hook() const;
    CollectionPoint* Counter() const;
    std::vector<Vexa_TowableObject*> Cars(ServiceTypes kind, bool anyKind = false) const;
    SceneObject* FreeStation(ServiceTypes kind) const;
    SceneObject* AffordableZone() const;
    SceneObject* NearestTyreStation() const;
    static bool BrokenDown(const Vexa_TowableObject* car);

private:
    Plan::FrameWait NextFrame() { return plan_.NextFrame(); }
    PlayerTask WaitFor(std::function<bool()> done, float seconds);
    // Frames at the current frame step that make up `seconds` (at least one).
    int Frames(float seconds) const;
    PlayerTask DriveTo(Vec3 target, float radius, float seconds);
    PlayerTask DrivePath(std::vector<Vec3> points, float radius);
    PlayerTask DriveStraightOn(Vec3 towards, std::function<bool()> until, float seconds);
    void Watch();

    Vec3 TruckAt() const;
    bool Near(Vec3 p, float radius) const;
    void Steer(Vec3 towards);
    void SetStick(Vec2 v);
    int Income() const;
    int TipsLying() const;
    Vexa_TowableObject* HeldCar() const;
    Vexa_TowableObject* RaisedCarNeedingTyres() const;
    Vexa_TowableObject* FuelCarToServe() const;
    Vexa_TowableObject* BrokenCarWithAStation() const;
    bool BesideBusyStation() const;

    std::ostream* out_;
    Engine* engine_ = nullptr;
    Plan plan_;
    bool autoplay_ = false;  // started decisions itself (not driven by a test)
    int lastStep_ = -1;
    int lastIncome_ = -1;
    int lastStack_ = 0;
    int framesWatched_ = 0;
    std::vector<Vec3> corners_;  // reused navmesh path
    Ref<Vexa_TowableObject> missedCar_;  // the car the last hook decision missed
    int misses_ = 0;                      // in a row on it
    double leaveAloneUntil_ = -1;         // game time; it is not tried again before then
    mutable Ref<SceneObject> truck_;
    mutable Ref<Vexa_TowHook> hook_;
    mutable Ref<CollectionPoint> counter_;
};

}  // namespace rs
