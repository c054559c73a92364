#include "autoplay/GaragePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "autoplay/Screen.h"
#include "economy/Collectible.h"
#include "economy/CollectionPoint.h"
#include "economy/Player_Stats.h"
#include "economy/SequenceManager.h"
#include "economy/Unlockable.h"
#include "economy/UnlockableUpgrades.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Input.h"
#include "platform/navigation/NavigationMesh.h"
#include "platform/ui/UiRect.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/Vexa_TowHook.h"
#include "service/Vexa_TowableObject.h"
#include "stations/Service_Pump.h"
#include "stations/Station_Fuel.h"
#include "stations/Station_Tire.h"

namespace rs {

namespace {
// Every wait and limit is in seconds of game time, so the player plays the same at any frame step.
constexpr float kLegSeconds = 20;      // a single drive gives up after this long
constexpr float kStuckSeconds = 0.67f;  // no progress for this long: back off sideways
constexpr float kBackOffSeconds = 0.58f;
// A truck held against something solid (a tree, a hedge, a car) hardly moves however the stick is
// held: this little for this long, with the car it is after still ahead, and it tries another way.
constexpr float kWedgedSeconds = 1.0f;
constexpr float kWedgedDistance = 0.3f;
constexpr float kReverseSeconds = 0.8f;
// After this many misses in a row on one car, it is left alone for a while and other work done.
constexpr int kMissesBeforeOtherWork = 3;
constexpr float kLeaveAloneSeconds = 90;
// The ways past a broken-down car that sweep the hook over it: the side the truck passes on and
// the way it drives. The first is the usual one, east of the car and up the lot; the others are
// for when something solid stands in its way.
struct Approach {
    Vec3 side, along;
};
constexpr Approach kApproaches[] = {{{3.9f, 0, 0}, {0, 0, 1}},
                                    {{-3.9f, 0, 0}, {0, 0, 1}},
                                    {{0, 0, 3.9f}, {1, 0, 0}},
                                    {{0, 0, -3.9f}, {1, 0, 0}}};
// Where the truck waits with nothing to do: on the grass west of the lot, between the fuel and the
// wheels lay-bys, where no worker has anything to fetch or bring and no car drives.
const Vec3 kWaitingSpot{-6.5f, 0, 8.0f};
constexpr int kCashWorthTheDrive = 3;  // bundles on the counter's stack

Vec3 Flat(Vec3 v) {
    v.y = 0;
    return v;
}
Vec3 PositionOf(const SceneObject* g) { return g->transform()->position(); }
// Built outside the routines: GCC 12 cannot put a braced list's array in a coroutine frame.
template <class... P>
std::vector<Vec3> Points(P... p) {
    std::vector<Vec3> out;
    (out.push_back(p), ...);
    return out;
}
}  // namespace

// ---- what a person sees ----------------------------------------------------------------------

// The truck, hook and counter stay for the scene's life: looked up again only once gone (a new
// scene), not on every call — driving asks for the truck several times a frame. Hidden, they are
// not seen, as a lookup would not find them.
SceneObject* GaragePlayer::Truck() const {
    if (!truck_ && engine_) truck_ = engine_->FindFirstWithTag("Player");
    return truck_ && truck_->activeInTree() ? truck_.Get() : nullptr;
}
Vec3 GaragePlayer::TruckAt() const {
    const SceneObject* truck = Truck();
    return truck ? PositionOf(truck) : Vec3(0);
}
Vexa_TowHook* GaragePlayer::Hook() const {
    if (!hook_) hook_ = engine_->FindFirst<Vexa_TowHook>();
    return hook_ && hook_->sceneObject()->activeInTree() ? hook_.Get() : nullptr;
}
CollectionPoint* GaragePlayer::Counter() const {
    if (!counter_) counter_ = engine_->FindFirst<CollectionPoint>();
    return counter_ && counter_->sceneObject()->activeInTree() ? counter_.Get() : nullptr;
}
int GaragePlayer::Income() const { return Player_Stats::Instance ? Player_Stats::Instance->income : 0; }

std::vector<Vexa_TowableObject*> GaragePlayer::Cars(ServiceTypes kind, bool anyKind) const {
    std::vector<Vexa_TowableObject*> out;
    for (auto* c : engine_->FindAll<Vexa_TowableObject>())
        if (anyKind || c->type == kind) out.push_back(c);
    return out;
}

// A car waiting by the road shows its hook-area ring until it is on the hook.
bool GaragePlayer::BrokenDown(const Vexa_TowableObject* car) {
    return !car->isHooked && car->hookAreaIndicator && car->hookAreaIndicator->active();
}

bool GaragePlayer::Near(Vec3 p, float radius) const { return glm::length(Flat(p - TruckAt())) < radius; }

// The bays and the fuel stations on show, in the order the lot presents them.
SceneObject* GaragePlayer::FreeStation(ServiceTypes kind) const {
    auto free = [](SceneObject* g) {
        auto* t = g->GetBehaviour<Service_Type>();
        return g->activeInTree() && t && !t->inUse;
    };
    if (kind == ServiceTypes::Wheels) {
        for (auto* bay : engine_->FindAll<Vexa_RepairStation>())
            if (free(bay->sceneObject())) return bay->sceneObject();
    } else {
        for (auto* st : engine_->FindAll<Station_Fuel>())
            if (free(st->sceneObject())) return st->sceneObject();
    }
    return nullptr;
}

// The cheapest zone on show it can pay for, else a lift upgrade of an empty bay it can pay for.
SceneObject* GaragePlayer::AffordableZone() const {
    const int income = Income();
    SceneObject* best = nullptr;
    int bestPrice = 0;
    for (auto* u : engine_->FindAll<Unlockable>()) {
        if (u->unlockType != Unlockable::UnlockType::Income || u->isUnlocked || u->unlockValue > income) continue;
        if (!best || u->unlockValue < bestPrice) {
            best = u->sceneObject();
            bestPrice = u->unlockValue;
        }
    }
    if (best) return best;
    for (auto* up : engine_->FindAll<UnlockableUpgrades>()) {
        const size_t next = static_cast<size_t>(up->currentLevel + 1);
        if (next >= up->levelObjects.size()) continue;
        const int price = next < up->unlockValues.size() ? up->unlockValues[next] : 0;
        auto* bay = up->GetBehaviourInAncestors<Vexa_RepairStation>();
        if (price - up->amountSpentTowardsNextLevel <= income && bay && bay->serviceType && !bay->serviceType->inUse)
            return up->sceneObject();
    }
    return nullptr;
}

// Close enough to a station with a car in it to stand where someone serving that car must get to.
bool GaragePlayer::BesideBusyStation() const {
    for (auto* st : engine_->FindAll<Service_Type>())
        if (st->inUse && Near(PositionOf(st->sceneObject()), 9.0f)) return true;
    return false;
}

SceneObject* GaragePlayer::NearestTyreStation() const {
    SceneObject* best = nullptr;
    const Vec3 at = TruckAt();
    for (auto* st : engine_->FindAll<Station_Tire>())
        if (!best || glm::distance(PositionOf(st->sceneObject()), at) < glm::distance(PositionOf(best), at))
            best = st->sceneObject();
    return best;
}

int GaragePlayer::TipsLying() const {
    int n = 0;
    for (auto* c : engine_->FindAll<Collectible>())
        if (c->enabledInTree()) ++n;
    return n;
}

// The car on the hook that has not docked yet, if any.
Vexa_TowableObject* GaragePlayer::HeldCar() const {
    Vexa_TowHook* hook = Hook();
    if (!hook || !hook->isHooked || !hook->attachedObject) return nullptr;
    auto* car = hook->attachedObject->GetBehaviour<Vexa_TowableObject>();
    return car && !car->isDocked ? car : nullptr;
}

Vexa_TowableObject* GaragePlayer::RaisedCarNeedingTyres() const {
    for (auto* c : Cars(ServiceTypes::Wheels))
        if (c->isDocked && c->dockedStation && c->wheelsToReplaceCount > 0 &&
            c->wheelsReplacedCount < c->wheelsToReplaceCount)
            return c;
    return nullptr;
}

// A docked fuel car that waits for the nozzle: its pump armed and the nozzle free, or the nozzle on
// the truck.
Vexa_TowableObject* GaragePlayer::FuelCarToServe() const {
    auto* carrier = Vexa_PlayerServiceController::Instance.Get();
    for (auto* c : Cars(ServiceTypes::Fuel)) {
        if (!c->isDocked || c->isStaffTaskCompleted || !c->dockedStation) continue;
        auto* st = c->dockedStation->GetBehaviour<Station_Fuel>();
        if (!st || !st->pump) continue;
        if (carrier && carrier->currentHoldingPump && carrier->currentHoldingPump.Get() == st->Nozzle()) return c;
        if (st->pump->col && st->pump->col->enabled() && !st->pump->inUse) return c;
    }
    return nullptr;
}

Vexa_TowableObject* GaragePlayer::BrokenCarWithAStation() const {
    const bool leaveAlone = engine_->time().time < leaveAloneUntil_;
    for (auto* c : Cars(ServiceTypes::Wheels, true))
        if (BrokenDown(c) && FreeStation(c->type) && !(leaveAlone && c == missedCar_.Get())) return c;
    return nullptr;
}

// ---- the stick (the camera looks along +z, so the stick's axes are the ground's x and z) ---------

void GaragePlayer::SetStick(Vec2 v) {
    if (engine_) engine_->input().SetJoystickOverride(v == Vec2(0) ? std::nullopt : std::optional<Vec2>(v));
}

void GaragePlayer::Steer(Vec3 towards) {
    const Vec3 d = Flat(towards - TruckAt());
    const float len = glm::length(d);
    SetStick(len > 1e-4f ? Vec2(d.x / len, d.z / len) : Vec2(0));
}

void GaragePlayer::Abandon(Engine& engine) {
    engine_ = &engine;
    plan_.Stop();
    SetStick(Vec2(0));
}

// ---- each frame ----------------------------------------------------------------------------------

void GaragePlayer::Watch() {
    // The first frames load the save: where the progression stands then is where play began.
    constexpr int kSettleFrames = 3;
    SequenceManager* seq = SequenceManager::Instance.Get();
    if (seq && framesWatched_ <= kSettleFrames) {
        stepAtStart = stepReached = lastStep_ = seq->currentStepIndex;
        if (out_ && framesWatched_ == kSettleFrames) {
            char line[128];
            std::snprintf(line, sizeof line, "garage: playing from step %d at %.1f s, income $%d", lastStep_,
                          engine_->time().time, Income());
            *out_ << line << std::endl;
        }
    } else if (seq && seq->currentStepIndex != lastStep_) {
        lastStep_ = seq->currentStepIndex;
        if (lastStep_ > stepReached) {
            stepReached = lastStep_;
            stepReachedAt = engine_->time().time;
        }
        if (out_) {
            char line[128];
            std::snprintf(line, sizeof line, "garage: step %d reached at %.1f s, income $%d", lastStep_,
                          engine_->time().time, Income());
            *out_ << line << std::endl;
        }
    }
    const int income = Income();
    if (lastIncome_ >= 0 && income > lastIncome_ && framesWatched_ > kSettleFrames) incomeEarned += income - lastIncome_;
    lastIncome_ = income;
    if (CollectionPoint* counter = Counter()) {
        // The first frames restore the save and credit the time away onto the stack: no customers.
        if (counter->spawnedItemCount > lastStack_ && framesWatched_ > kSettleFrames)
            customersServed += counter->spawnedItemCount - lastStack_;
        lastStack_ = counter->spawnedItemCount;
    }
    ++framesWatched_;
}

void GaragePlayer::BeforeStep(Engine& engine) {
    engine_ = &engine;
    Watch();
    // A decision that ends without a frame's wait makes room for the next one, a few at most.
    for (int i = 0; i < 3; ++i) {
        if (!plan_.running()) {
            if (std::getenv("ROADSIDE_TRACE_DECISIONS") && engine_) {
                const Vec3 p = TruckAt();
                std::fprintf(stderr, "%.1f %s at (%.1f, %.1f)\n", engine_->time().time, lastDecision.c_str(), p.x, p.z);
            }
            ++decisions;
            plan_.Start(PlayOnce());
        }
        if (plan_.Advance()) return;
    }
}

bool GaragePlayer::Advance(Engine& engine) {
    engine_ = &engine;
    Watch();
    return plan_.Advance();
}

// ---- skills ----------------------------------------------------------------------------------------

int GaragePlayer::Frames(float seconds) const {
    const float step = engine_ && engine_->time().step > 0 ? engine_->time().step : 1.0f / 60;
    return std::max(1, static_cast<int>(std::lround(seconds / step)));
}

PlayerTask GaragePlayer::Wait(float seconds) {
    const int frames = Frames(seconds);
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    co_return true;
}

// Frames until `done` holds (checked after each); false after `seconds`.
PlayerTask GaragePlayer::WaitFor(std::function<bool()> done, float seconds) {
    const int limit = Frames(seconds);
    for (int i = 0; i < limit; ++i) {
        co_await NextFrame();
        if (done()) co_return true;
    }
    co_return false;
}

// Straight at `target` until within `radius` (ground plane); does not stop on arrival. A truck
// that stops getting closer (a docked car or the block under a raised car in the way) backs off
// sideways for a moment, as a player would.
PlayerTask GaragePlayer::DriveTo(Vec3 target, float radius, float seconds) {
    float best = 1e9f;
    int stuck = 0, side = 1;
    const int limit = Frames(seconds), stuckFrames = Frames(kStuckSeconds), backOffFrames = Frames(kBackOffSeconds);
    for (int i = 0; i < limit; ++i) {
        if (Near(target, radius)) co_return true;
        const Vec3 d = Flat(target - TruckAt());
        const float dist = glm::length(d);
        if (dist < best - 0.05f) {
            best = dist;
            stuck = 0;
        } else if (++stuck > stuckFrames) {
            const Vec3 away = TruckAt() + Vec3(-d.z, 0, d.x) * (side * 4.0f / dist) - d * (2.0f / dist);
            for (int k = 0; k < backOffFrames; ++k) {
                Steer(away);
                co_await NextFrame();
            }
            side = -side;
            stuck = 0;
            best = 1e9f;
        }
        Steer(target);
        co_await NextFrame();
    }
    co_return Near(target, radius);
}

// Through a list of points, then lets go of the stick.
PlayerTask GaragePlayer::DrivePath(std::vector<Vec3> points, float radius) {
    bool ok = true;
    for (const Vec3& p : points)
        if (!co_await DriveTo(p, radius, kLegSeconds)) {
            ok = false;
            break;
        }
    SetStick(Vec2(0));
    co_await Wait(0.033f);
    co_return ok;
}

// Holds the stick towards `towards` until `until` holds or `seconds` pass.
PlayerTask GaragePlayer::DriveStraightOn(Vec3 towards, std::function<bool()> until, float seconds) {
    const int limit = Frames(seconds);
    for (int i = 0; i < limit && !until(); ++i) {
        Steer(towards);
        co_await NextFrame();
    }
    co_return until();
}

// To `target` the way a player would go: across the row of bays (z 10..22) through the gaps beside
// them rather than through a bay whose car is up, and round whatever stands in the way on the
// navigation mesh.
PlayerTask GaragePlayer::GoTo(Vec3 target, float radius) {
    const Vec3 at = TruckAt();
    const bool crosses = (at.z > 21.5f && target.z < 21.5f) || (at.z < 10 && target.z > 10);
    std::vector<Vec3> legs;
    if (crosses) {
        float lane = -5.0f;
        for (float x : {8.6f, 24.5f})
            if (std::abs(x - (at.x + target.x) / 2) < std::abs(lane - (at.x + target.x) / 2)) lane = x;
        legs.push_back(Vec3(lane, 0, at.z > 21.5f ? 24.5f : 7.5f));
        legs.push_back(Vec3(lane, 0, at.z > 21.5f ? 7.5f : 24.5f));
    }
    legs.push_back(target);
    bool ok = true;
    for (size_t i = 0; i < legs.size() && ok; ++i) {
        // A leg the navmesh bends round something goes by its corners; open ground is driven
        // straight. The mesh is cut for people on foot, so a long way round (through a gap too
        // narrow for the truck, or to a part of the lot it reaches another way) is not taken.
        std::vector<Vec3> via;
        const Vec3 from = TruckAt();
        if (NavigationMesh::CalculatePath(from, legs[i], corners_) && corners_.size() > 2 &&
            glm::length(Flat(corners_.back() - legs[i])) < 1.5f) {
            float length = 0;
            for (size_t k = 1; k < corners_.size(); ++k) length += glm::length(Flat(corners_[k] - corners_[k - 1]));
            const float straight = glm::length(Flat(legs[i] - from));
            if (length > 1.15f * straight + 1.0f && length < 1.6f * straight + 4.0f)
                via.assign(corners_.begin() + 1, corners_.end() - 1);
        }
        for (const Vec3& v : via)
            if (!co_await DriveTo(v, 1.5f, kLegSeconds)) ok = false;
        if (ok) ok = co_await DriveTo(legs[i], i + 1 == legs.size() ? radius : 1.5f, kLegSeconds);
    }
    SetStick(Vec2(0));
    co_await Wait(0.033f);
    co_return ok;
}

// Drives up past the car's east side so the hook sweeps over it, and waits for the grab to settle.
// Held up short of the car by something solid, it reverses a little and comes at the car along
// the next approach.
PlayerTask GaragePlayer::HookCar(Ref<Vexa_TowableObject> car) {
    if (!car) co_return false;
    // The hook takes any waiting car it passes, often a neighbour of this one on the way to the
    // lane: holding it, the hook cannot take this one, and the drive past is for nothing.
    auto another = [&] { return Hook() && (Hook()->isHooked || Hook()->IsAttaching()) && car && !car->isHooked; };
    for (const Approach& way : kApproaches) {
        if (!car || car->isHooked || another()) break;
        // Far enough out that the truck clears a car parked across its lay-by (cars are solid).
        const Vec3 lane = PositionOf(car->sceneObject()) + way.side;
        if (!co_await GoTo(lane - way.along * 9.0f, 0.8f)) co_return false;
        const Vec3 past = lane + way.along * 12.0f;
        const int limit = Frames(6), wedgedFrames = Frames(kWedgedSeconds);
        Vec3 still = TruckAt();
        int stillFrames = 0;
        bool wedged = false;
        for (int i = 0; i < limit && car && !car->isHooked && !another(); ++i) {
            if (glm::length(Flat(TruckAt() - still)) > kWedgedDistance) {
                still = TruckAt();
                stillFrames = 0;
            } else if (++stillFrames > wedgedFrames &&
                       glm::dot(Flat(PositionOf(car->sceneObject()) - TruckAt()), way.along) > -2.0f) {
                wedged = true;
                break;
            }
            Steer(past);
            co_await NextFrame();
        }
        if (wedged) {
            if (std::getenv("ROADSIDE_TRACE_DECISIONS")) {
                const Vec3 p = TruckAt();
                std::fprintf(stderr, "%.1f wedged at (%.1f, %.1f): backing off\n", engine_->time().time, p.x, p.z);
            }
            const Vec3 back = TruckAt() - way.along * 3.0f;
            for (int k = 0, n = Frames(kReverseSeconds); k < n; ++k) {
                Steer(back);
                co_await NextFrame();
            }
            continue;
        }
        // Keep going a little so the truck is clear of the lay-by (a hedge may stop it sooner),
        // then let the grab finish.
        const Vec3 clear = TruckAt() + way.along * 3.0f;
        co_await DriveStraightOn(clear, [&] { return Near(clear, 0.8f); }, 0.5f);
        break;
    }
    SetStick(Vec2(0));
    if ((!car || !car->isHooked) && !another()) co_return false;
    co_return co_await WaitFor([this] { return !Hook() || !Hook()->IsAttaching(); }, 3);
}

// Tows the hooked car through the zone of `station` from the south: it docks as the hook leaves.
PlayerTask GaragePlayer::TowTo(Ref<Vexa_TowableObject> car, Ref<SceneObject> station) {
    if (!car || !station) co_return false;
    const Vec3 at = PositionOf(station.Get());
    const Vec3 start = at + Vec3(0, 0, car->type == ServiceTypes::Fuel ? -9 : -11);
    co_await GoTo(Vec3(-5.0f, 0, start.z), 0.8f);
    co_await DrivePath(Points(start), 0.8f);
    co_await DriveStraightOn(at + Vec3(0, 0, 14), [&] { return !car || car->isDocked; }, 6);
    SetStick(Vec2(0));
    co_await Wait(0.033f);
    co_return car && car->isDocked;
}

// Into a tyre station's zone until the truck carries four tyres (or the stack ran dry).
PlayerTask GaragePlayer::LoadTyres(Ref<SceneObject> tyreStation) {
    auto* carrier = Vexa_PlayerServiceController::Instance.Get();
    if (!tyreStation || !carrier) co_return false;
    const Vec3 at = PositionOf(tyreStation.Get());
    co_await GoTo(at + Vec3(0, 0, -6), 0.8f);
    co_await DrivePath(Points(at + Vec3(0, 0, -1)), 0.6f);
    auto full = [] {
        auto* c = Vexa_PlayerServiceController::Instance.Get();
        return !c || !c->CanCarryItem();
    };
    co_await WaitFor(full, 2);
    const bool loaded = full();
    co_await DrivePath(Points(at + Vec3(0, 0, -7)), 0.8f);
    co_return loaded;
}

// Along both sides of the raised car on a bay's lift, from the bay's mouth and round its front.
PlayerTask GaragePlayer::FitTyres(Ref<SceneObject> bay) {
    if (!bay) co_return false;
    const Vec3 b = PositionOf(bay.Get());
    co_await GoTo(b + Vec3(-2.45f, 0, -8), 0.8f);
    co_return co_await DrivePath(Points(b + Vec3(-2.45f, 0, 3.2f), b + Vec3(-1.5f, 0, 5.6f), b + Vec3(1.5f, 0, 5.6f),
                                  b + Vec3(2.45f, 0, 3.2f), b + Vec3(2.45f, 0, -8)),
                                 0.7f);
}

// Takes the nozzle at the car's station (unless the truck holds it already) and brings it to the
// car's filler on the station's +x side.
PlayerTask GaragePlayer::ServeFuel(Ref<Vexa_TowableObject> car) {
    if (!car || !car->dockedStation) co_return false;
    const Vec3 st = PositionOf(car->dockedStation.Get());
    auto holding = [] {
        auto* c = Vexa_PlayerServiceController::Instance.Get();
        return c && c->currentHoldingPump.Get() != nullptr;
    };
    if (!holding()) {
        const Vec3 pump = st + Vec3(4.8f, 0, -1.5f);
        co_await GoTo(pump + Vec3(1.5f, 0, 7), 0.8f);
        co_await DrivePath(Points(pump), 0.6f);
        co_await WaitFor(holding, 0.5f);
    }
    co_await DrivePath(Points(st + Vec3(2.5f, 0, 3.3f)), 0.5f);
    co_await WaitFor([&] { return !car || car->isStaffTaskCompleted; }, 0.5f);
    co_await DrivePath(Points(st + Vec3(6, 0, 7)), 0.8f);
    co_return car && car->isStaffTaskCompleted;
}

// Over every tip lying on the ground within `radius` of `around`, nearest first.
PlayerTask GaragePlayer::CollectTips(Vec3 around, float radius) {
    int taken = 0;
    for (int guard = 0; guard < 40; ++guard) {
        Collectible* next = nullptr;
        float best = radius;
        for (auto* c : engine_->FindAll<Collectible>()) {
            if (!c->enabledInTree()) continue;
            const float d = glm::distance(PositionOf(c->sceneObject()), around);
            if (d < best) {
                best = d;
                next = c;
            }
        }
        if (!next) break;
        Ref<SceneObject> tip = next->sceneObject();
        co_await GoTo(PositionOf(tip.Get()), 0.6f);
        co_await WaitFor([&] { return !tip || !tip->activeInTree(); }, 0.33f);
        if (!tip || !tip->activeInTree()) ++taken;
    }
    SetStick(Vec2(0));
    co_await Wait(0.033f);
    co_return taken > 0;
}

// Parks on the counter's cash mat until the stack is gone, then drives off it.
PlayerTask GaragePlayer::CollectCash() {
    CollectionPoint* counter = Counter();
    if (!counter) co_return false;
    const SceneObject* mat = counter->sceneObject()->transform()->Find("Mat")
                                ? counter->sceneObject()->transform()->Find("Mat")->sceneObject()
                                : counter->sceneObject();
    const Vec3 at = Flat(PositionOf(mat));
    co_await GoTo(at + Vec3(0, 0, 6), 0.8f);
    co_await DrivePath(Points(at), 0.8f);
    const bool taken = co_await WaitFor(
        [this] {
            CollectionPoint* c = Counter();
            return !c || c->spawnedItemCount == 0;
        },
        3);
    co_await DrivePath(Points(at + Vec3(0, 0, 7)), 0.8f);
    co_return taken;
}

// Stands in a zone until it is paid for (the money drained into it), then steps out.
PlayerTask GaragePlayer::Buy(Ref<SceneObject> zone) {
    if (!zone) co_return false;
    const Vec3 at = PositionOf(zone.Get());
    co_await GoTo(at, 0.5f);
    const int before = Income();
    co_await WaitFor([&] { return Income() == 0 || !zone || !zone->activeInTree() || Income() < before - 2000; },
                       12);
    co_await Wait(0.05f);
    co_await DrivePath(Points(at + Vec3(0, 0, -5)), 0.8f);
    co_return Income() < before;
}

// Taps a button on show, as a finger would: down, a frame, up.
PlayerTask GaragePlayer::Press(Vec2 at) {
    engine_->input().PointerPress(at);
    co_await NextFrame();
    engine_->input().PointerRelease(at);
    co_await Wait(0.17f);
    co_return true;
}

// One thing to do, the most pressing first.
PlayerTask GaragePlayer::PlayOnce() {
    // The title's PLAY button first, as a person would.
    if (UiRect* play = VisibleButton(*engine_, "PLAY")) {
        lastDecision = "play";
        co_return co_await Press(play->GetScreenRect().center());
    }
    auto* carrier = Vexa_PlayerServiceController::Instance.Get();
    if (!Truck() || !carrier || !Hook()) {
        lastDecision = "wait";
        co_return co_await Wait(0.5f);
    }
    Ref<Vexa_TowableObject> held = HeldCar();
    if (held) {
        if (SceneObject* station = FreeStation(held->type)) {
            const bool docked = co_await TowTo(held, station);
            lastDecision = docked ? "tow" : "tow failed";
            co_return docked;
        }
    }
    if (Vexa_TowableObject* car = RaisedCarNeedingTyres()) {
        Ref<SceneObject> bay = car->dockedStation.Get();
        const int missing = car->wheelsToReplaceCount - car->wheelsReplacedCount;
        if (carrier->currentCarryCount < missing) {
            co_await LoadTyres(NearestTyreStation());
            if (!Vexa_PlayerServiceController::Instance || Vexa_PlayerServiceController::Instance->currentCarryCount == 0) {
                lastDecision = "wait";
                co_return false;
            }
        }
        lastDecision = "tyres";
        co_return co_await FitTyres(bay);
    }
    if (Vexa_TowableObject* car = FuelCarToServe()) {
        lastDecision = "fuel";
        co_return co_await ServeFuel(car);
    }
    if (TipsLying() >= 3) {
        lastDecision = "tips";
        co_return co_await CollectTips(TruckAt(), 60);
    }
    if (SceneObject* zone = AffordableZone()) {
        lastDecision = "buy";
        co_return co_await Buy(zone);
    }
    // A stack of a few bundles is worth the drive before the next car: with customers coming as
    // fast as they are hooked, it would otherwise wait for a quiet moment that rarely comes.
    if (CollectionPoint* counter = Counter(); counter && counter->spawnedItemCount >= kCashWorthTheDrive) {
        lastDecision = "cash";
        co_return co_await CollectCash();
    }
    if (!held && !Hook()->IsAttaching())
        if (Vexa_TowableObject* car = BrokenCarWithAStation()) {
            Ref<Vexa_TowableObject> target = car;
            const bool hooked = co_await HookCar(target);
            lastDecision = hooked ? "hook" : "missed";
            // The same car missed again and again: something keeps the truck from it, so other
            // work comes first for a while rather than the same drive for ever.
            if (hooked || target.Get() != missedCar_.Get()) misses_ = 0;
            missedCar_ = hooked ? Ref<Vexa_TowableObject>() : target;
            if (!hooked && ++misses_ >= kMissesBeforeOtherWork) {
                misses_ = 0;
                leaveAloneUntil_ = engine_->time().time + kLeaveAloneSeconds;
            }
            co_return hooked;
        }
    if (CollectionPoint* counter = Counter(); counter && counter->spawnedItemCount > 0) {
        lastDecision = "cash";
        co_return co_await CollectCash();
    }
    if (TipsLying() > 0) {
        lastDecision = "tips";
        co_return co_await CollectTips(TruckAt(), 60);
    }
    // Nothing to do: first pull over, out of the way of whoever serves a docked car. Left where the
    // last errand ended, the truck can stand on that car's filler point or wheel slots; the worker
    // bringing the nozzle or tyres then stops at its side until it moves, and with a car on the
    // hook that waits for this very station, it never would.
    lastDecision = "wait";
    if (BesideBusyStation()) co_await GoTo(kWaitingSpot, 1.0f);
    co_return co_await Wait(0.5f);
}

}  // namespace rs
