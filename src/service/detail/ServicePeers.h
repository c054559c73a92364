#pragma once
// The service loop's calls into the stations (fuel station, wheel slots, gas tank) and the economy
// (player stats, counter, upgrade zones, progression sequence), kept in one place so the service
// headers need only forward declarations of the classes built on top of them.
#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

class CollectionPoint;
class Service_GasTank;
class UnlockableUpgrades;
class Vexa_TowableObject;

namespace peers {

// Scene-file fields of a peer's type (reflected only once the type exists).
void ReflectGasTank(rs::Fields& f, const char* name, rs::Ref<Service_GasTank>& field);
void ReflectUpgradeZone(rs::Fields& f, const char* name, rs::Ref<UnlockableUpgrades>& field);

// Progression sequence: the current step (-1 without a sequence), completing one, and framing an
// object in the highlight of the step at a list position.
int CurrentSequenceStep();
void CompleteSequenceStep(int step);
void AddToSequenceStepAt(int listPosition, rs::SceneObject* object);

// Fuel station on `station`.
bool IsFuelStation(const rs::SceneObject* station);
void FuelStationDocked(rs::SceneObject* station);
void FuelStationEnablePump(rs::SceneObject* station, Vexa_TowableObject* car);

// Wheel slots: empty the slot on `wheel`; make a tossed copy of a wheel plain debris.
void RemoveWheel(rs::SceneObject* wheel, int index);
void StripWheelSlot(rs::SceneObject* looseWheel);

// Player stats and the counter.
void EarnIncome(int amount);
void ListenToMoneyCollected(const rs::Behaviour* owner, std::function<void()> listener);
void FindCounter(rs::Ref<CollectionPoint>& out);
void ListenToCounter(const rs::Ref<CollectionPoint>& counter, const rs::Behaviour* owner,
                     std::function<void()> listener);

// Upgrade zones: current level index (0 without a zone), the current level's object (none without
// a zone) and the zone's OnUpgrade.
int UpgradeLevel(const rs::Ref<UnlockableUpgrades>& zone);
rs::SceneObject* UpgradeCurrentObject(const rs::Ref<UnlockableUpgrades>& zone);
bool ListenToUpgrade(const rs::Ref<UnlockableUpgrades>& zone, const rs::Behaviour* owner,
                     std::function<void()> listener);

}  // namespace peers
