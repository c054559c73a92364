#pragma once
// The service loop's calls into the stations (fuel station, wheel slots, gas tank) and the economy
// (player stats, counter, unlock and upgrade zones, progression sequence), kept in one place so
// the service headers need only forward declarations of the classes built on top of them.
//
// The service library holds only this table of calls; ServicePeers.cpp, a library of its own and
// the one piece of code that sees both sides, fills it in as the program starts. Without it (the
// service library linked on its own) each call does what it does when the peer is not in the
// scene: nothing, or the "none" answer written beside it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

class CollectionPoint;
class Service_GasTank;
class Unlockable;
class UnlockableUpgrades;
class Vexa_TowableObject;

namespace peers {

// The player's stats as the service's watchers read them.
struct Stats {
    bool loaded = false;  // the save has been read into them
    int income = 0;
    int level = 1;
};

// An unlock zone: its object's id, whether it is bought and the price still to pay.
struct UnlockZone {
    int64_t id = 0;
    bool unlocked = false;
    int priceLeft = 0;
};

// An upgrade zone: its object's id, its level and the money paid towards the next one.
struct UpgradeZone {
    int64_t id = 0;
    int level = 0;
    int spent = 0;
};

// The other ends. Plain function pointers, all null until ServicePeers.cpp sets them: the table is
// constant-initialised, so it is ready before any code that could set or read it runs.
struct Calls {
    void (*reflectGasTank)(rs::Fields&, const char*, rs::Ref<Service_GasTank>&) = nullptr;
    void (*reflectUpgradeZone)(rs::Fields&, const char*, rs::Ref<UnlockableUpgrades>&) = nullptr;
    int (*currentSequenceStep)() = nullptr;
    void (*completeSequenceStep)(int) = nullptr;
    void (*addToSequenceStepAt)(int, rs::SceneObject*) = nullptr;
    std::optional<bool> (*sequenceRevealing)() = nullptr;
    bool (*isFuelStation)(const rs::SceneObject*) = nullptr;
    void (*fuelStationDocked)(rs::SceneObject*) = nullptr;
    void (*fuelStationEnablePump)(rs::SceneObject*, Vexa_TowableObject*) = nullptr;
    void (*removeWheel)(rs::SceneObject*, int) = nullptr;
    void (*stripWheelSlot)(rs::SceneObject*) = nullptr;
    void (*earnIncome)(int) = nullptr;
    void (*listenToMoneyCollected)(const rs::Behaviour*, std::function<void()>) = nullptr;
    std::optional<Stats> (*playerStats)() = nullptr;
    void (*findCounter)(rs::Ref<CollectionPoint>&) = nullptr;
    void (*listenToCounter)(const rs::Ref<CollectionPoint>&, const rs::Behaviour*, std::function<void()>) = nullptr;
    void (*findZones)(std::vector<rs::Ref<Unlockable>>&, std::vector<rs::Ref<UnlockableUpgrades>>&) = nullptr;
    bool (*readUnlockZone)(const rs::Ref<Unlockable>&, UnlockZone&) = nullptr;
    bool (*readUpgradeZone)(const rs::Ref<UnlockableUpgrades>&, UpgradeZone&) = nullptr;
    int (*upgradeLevel)(const rs::Ref<UnlockableUpgrades>&) = nullptr;
    rs::SceneObject* (*upgradeCurrentObject)(const rs::Ref<UnlockableUpgrades>&) = nullptr;
    bool (*listenToUpgrade)(const rs::Ref<UnlockableUpgrades>&, const rs::Behaviour*, std::function<void()>) = nullptr;
};
inline constinit Calls calls{};

// Scene-file fields of a peer's type (reflected only once the type exists).
inline void ReflectGasTank(rs::Fields& f, const char* name, rs::Ref<Service_GasTank>& field) {
    if (calls.reflectGasTank) calls.reflectGasTank(f, name, field);
}
inline void ReflectUpgradeZone(rs::Fields& f, const char* name, rs::Ref<UnlockableUpgrades>& field) {
    if (calls.reflectUpgradeZone) calls.reflectUpgradeZone(f, name, field);
}

// Progression sequence: the current step (-1 without a sequence), completing one, framing an
// object in the highlight of the step at a list position, and whether the camera is sweeping over
// a newly opened area (none without a sequence).
inline int CurrentSequenceStep() { return calls.currentSequenceStep ? calls.currentSequenceStep() : -1; }
inline void CompleteSequenceStep(int step) {
    if (calls.completeSequenceStep) calls.completeSequenceStep(step);
}
inline void AddToSequenceStepAt(int listPosition, rs::SceneObject* object) {
    if (calls.addToSequenceStepAt) calls.addToSequenceStepAt(listPosition, object);
}
inline std::optional<bool> SequenceRevealing() {
    return calls.sequenceRevealing ? calls.sequenceRevealing() : std::nullopt;
}

// Fuel station on `station`.
inline bool IsFuelStation(const rs::SceneObject* station) {
    return calls.isFuelStation && calls.isFuelStation(station);
}
inline void FuelStationDocked(rs::SceneObject* station) {
    if (calls.fuelStationDocked) calls.fuelStationDocked(station);
}
inline void FuelStationEnablePump(rs::SceneObject* station, Vexa_TowableObject* car) {
    if (calls.fuelStationEnablePump) calls.fuelStationEnablePump(station, car);
}

// Wheel slots: empty the slot on `wheel`; make a tossed copy of a wheel plain debris.
inline void RemoveWheel(rs::SceneObject* wheel, int index) {
    if (calls.removeWheel) calls.removeWheel(wheel, index);
}
inline void StripWheelSlot(rs::SceneObject* looseWheel) {
    if (calls.stripWheelSlot) calls.stripWheelSlot(looseWheel);
}

// Player stats (none without them) and the counter.
inline void EarnIncome(int amount) {
    if (calls.earnIncome) calls.earnIncome(amount);
}
inline void ListenToMoneyCollected(const rs::Behaviour* owner, std::function<void()> listener) {
    if (calls.listenToMoneyCollected) calls.listenToMoneyCollected(owner, std::move(listener));
}
inline std::optional<Stats> PlayerStats() { return calls.playerStats ? calls.playerStats() : std::nullopt; }
inline void FindCounter(rs::Ref<CollectionPoint>& out) {
    if (calls.findCounter) calls.findCounter(out);
}
inline void ListenToCounter(const rs::Ref<CollectionPoint>& counter, const rs::Behaviour* owner,
                            std::function<void()> listener) {
    if (calls.listenToCounter) calls.listenToCounter(counter, owner, std::move(listener));
}

// Unlock and upgrade zones: every one of the scene's (shown or hidden), and what one stands at
// (false once it is gone).
inline void FindZones(std::vector<rs::Ref<Unlockable>>& unlocks, std::vector<rs::Ref<UnlockableUpgrades>>& upgrades) {
    if (calls.findZones) calls.findZones(unlocks, upgrades);
}
inline bool ReadUnlockZone(const rs::Ref<Unlockable>& zone, UnlockZone& out) {
    return calls.readUnlockZone && calls.readUnlockZone(zone, out);
}
inline bool ReadUpgradeZone(const rs::Ref<UnlockableUpgrades>& zone, UpgradeZone& out) {
    return calls.readUpgradeZone && calls.readUpgradeZone(zone, out);
}

// Upgrade zones: current level index (0 without a zone), the current level's object (none without
// a zone) and the zone's OnUpgrade.
inline int UpgradeLevel(const rs::Ref<UnlockableUpgrades>& zone) {
    return calls.upgradeLevel ? calls.upgradeLevel(zone) : 0;
}
inline rs::SceneObject* UpgradeCurrentObject(const rs::Ref<UnlockableUpgrades>& zone) {
    return calls.upgradeCurrentObject ? calls.upgradeCurrentObject(zone) : nullptr;
}
inline bool ListenToUpgrade(const rs::Ref<UnlockableUpgrades>& zone, const rs::Behaviour* owner,
                            std::function<void()> listener) {
    return calls.listenToUpgrade && calls.listenToUpgrade(zone, owner, std::move(listener));
}

}  // namespace peers
