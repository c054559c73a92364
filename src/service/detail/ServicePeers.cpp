// The other end of the service loop's calls into the stations and the economy: a library of its
// own, the only code that sees both sides. It fills in the service's call table as the program
// starts (linked whole, as every library with registrations is).
#include "service/detail/ServicePeers.h"

#include "platform/core/Engine.h"
#include "service/Vexa_TowableObject.h"

#include "stations/Station_Fuel.h"
#include "stations/Service_Wheel.h"
#include "stations/Service_GasTank.h"
#include "economy/Player_Stats.h"
#include "economy/CollectionPoint.h"
#include "economy/Unlockable.h"
#include "economy/UnlockableUpgrades.h"
#include "economy/SequenceManager.h"

using namespace rs;

namespace peers {
namespace {

// The field can be reflected here because Service_GasTank is a complete type in this file; the
// service side only forward-declares it.
void ReflectGasTankField(Fields& f, const char* name, Ref<Service_GasTank>& field) { f(name, field); }

void ReflectUpgradeZoneField(Fields& f, const char* name, Ref<UnlockableUpgrades>& field) { f(name, field); }

// Answers -1 without a sequence, the same value CurrentSequenceStep gives while the table is
// empty, so callers have one "none" to test for.
int SequenceStep() {
    if (SequenceManager* s = SequenceManager::Instance) return s->currentStepIndex;
    return -1;
}

void CompleteStep(int step) {
    if (SequenceManager* s = SequenceManager::Instance) s->CompleteSequenceStep(step);
}

// listPosition indexes sequenceSteps directly: with three steps 0 to 2 are accepted, while -1 and
// 3 are ignored. A null object is turned away too, so no empty entry reaches the step's list.
void AddToStepAt(int listPosition, SceneObject* object) {
    SequenceManager* s = SequenceManager::Instance;
    if (!s || !object || listPosition < 0 || static_cast<size_t>(listPosition) >= s->sequenceSteps.size()) return;
    s->sequenceSteps[static_cast<size_t>(listPosition)].objects.push_back(object);
}

// The empty optional keeps "there is no sequence" apart from "the sequence is not revealing
// anything", which a plain bool would merge.
std::optional<bool> Revealing() {
    if (const SequenceManager* s = SequenceManager::Instance.Get()) return s->isRoutineRunning;
    return std::nullopt;
}

bool FuelStationOn(const SceneObject* station) { return station && station->GetBehaviour<Station_Fuel>(); }

// A null station, or one without a Station_Fuel, is passed over, so the caller need not check the
// kind of station first.
void Docked(SceneObject* station) {
    if (Station_Fuel* s = station ? station->GetBehaviour<Station_Fuel>() : nullptr) s->StationDocked();
}

void EnablePump(SceneObject* station, Vexa_TowableObject* car) {
    if (Station_Fuel* s = station ? station->GetBehaviour<Station_Fuel>() : nullptr) s->EnablePump(car);
}

void EmptySlot(SceneObject* wheel, int index) {
    if (Service_Wheel* w = wheel ? wheel->GetBehaviour<Service_Wheel>() : nullptr) w->RemoveWheel(index);
}

// Only the Service_Wheel behaviour is destroyed; the loose wheel object itself stays in the scene.
void StripSlot(SceneObject* looseWheel) {
    // A tossed wheel is debris: it must not take tyres from whoever touches it.
    if (Service_Wheel* w = looseWheel ? looseWheel->GetBehaviour<Service_Wheel>() : nullptr) Destroy(w);
}

void Earn(int amount) {
    if (Player_Stats* p = Player_Stats::Instance) p->EarnIncome(amount);
}

// Without a Player_Stats instance the listener is dropped and not kept for later, so registering
// has an effect only once the instance exists.
void OnMoneyCollected(const Behaviour* owner, std::function<void()> listener) {
    if (Player_Stats* p = Player_Stats::Instance) p->OnMoneyCollected.AddListener(owner, std::move(listener));
}

// Returns a copy of the values at this moment, so a watcher has to call again to see a change. The
// braces fill Stats by position: loaded, income, level.
std::optional<Stats> ReadStats() {
    const Player_Stats* p = Player_Stats::Instance.Get();
    if (!p) return std::nullopt;
    return Stats{p->isInitialized, p->income, p->level};
}

void Counter(Ref<CollectionPoint>& out) { out = Engine::Current().FindFirst<CollectionPoint>(); }

void OnCollected(const Ref<CollectionPoint>& counter, const Behaviour* owner, std::function<void()> listener) {
    if (CollectionPoint* c = counter.Get()) c->OnCollected.AddListener(owner, std::move(listener));
}

// Appends without clearing, so passing the same vectors twice would list each zone twice. The true
// argument brings in hidden zones as well.
void Zones(std::vector<Ref<Unlockable>>& unlocks, std::vector<Ref<UnlockableUpgrades>>& upgrades) {
    for (Unlockable* z : Engine::Current().FindAll<Unlockable>(true)) unlocks.push_back(z);
    for (UnlockableUpgrades* u : Engine::Current().FindAll<UnlockableUpgrades>(true)) upgrades.push_back(u);
}

// When the zone is gone, out keeps whatever it held before; only a true result makes its contents
// current.
bool UnlockZoneNow(const Ref<Unlockable>& zone, UnlockZone& out) {
    const Unlockable* z = zone.Get();
    if (!z) return false;
    out = {z->sceneObject()->id(), z->isUnlocked, z->unlockValue};
    return true;
}

bool UpgradeZoneNow(const Ref<UnlockableUpgrades>& zone, UpgradeZone& out) {
    const UnlockableUpgrades* u = zone.Get();
    if (!u) return false;
    out = {u->sceneObject()->id(), u->currentLevel, u->amountSpentTowardsNextLevel};
    return true;
}

// A result of 0 can mean level index 0 or no zone at all; UpgradeZoneNow's return value tells the
// two apart.
int Level(const Ref<UnlockableUpgrades>& zone) {
    if (UnlockableUpgrades* z = zone.Get()) return z->GetCurrentLevel();
    return 0;
}

SceneObject* LevelObject(const Ref<UnlockableUpgrades>& zone) {
    if (UnlockableUpgrades* z = zone.Get()) return z->GetCurrentObject();
    return nullptr;
}

// Unlike the other two listener calls, this one reports whether the listener was taken, so a
// caller can tell that a zone was missing.
bool OnUpgrade(const Ref<UnlockableUpgrades>& zone, const Behaviour* owner, std::function<void()> listener) {
    if (UnlockableUpgrades* z = zone.Get()) {
        z->OnUpgrade.AddListener(owner, std::move(listener));
        return true;
    }
    return false;
}

// The constant exists for its initialiser, which runs during static initialisation and fills the
// table. That is sound in any order among source files because calls is constant-initialised: no
// later initialiser can reset these pointers to null. An entry left out here would raise no error;
// its wrapper would quietly go on giving the "none" answer.
const bool kFilled = [] {
    calls.reflectGasTank = ReflectGasTankField;
    calls.reflectUpgradeZone = ReflectUpgradeZoneField;
    calls.currentSequenceStep = SequenceStep;
    calls.completeSequenceStep = CompleteStep;
    calls.addToSequenceStepAt = AddToStepAt;
    calls.sequenceRevealing = Revealing;
    calls.isFuelStation = FuelStationOn;
    calls.fuelStationDocked = Docked;
    calls.fuelStationEnablePump = EnablePump;
    calls.removeWheel = EmptySlot;
    calls.stripWheelSlot = StripSlot;
    calls.earnIncome = Earn;
    calls.listenToMoneyCollected = OnMoneyCollected;
    calls.playerStats = ReadStats;
    calls.findCounter = Counter;
    calls.listenToCounter = OnCollected;
    calls.findZones = Zones;
    calls.readUnlockZone = UnlockZoneNow;
    calls.readUpgradeZone = UpgradeZoneNow;
    calls.upgradeLevel = Level;
    calls.upgradeCurrentObject = LevelObject;
    calls.listenToUpgrade = OnUpgrade;
    return true;
}();

}  // namespace
}  // namespace peers
