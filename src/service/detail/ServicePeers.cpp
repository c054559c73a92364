#include "service/detail/ServicePeers.h"

#include "platform/core/Engine.h"
#include "service/Vexa_TowableObject.h"

#include "stations/Station_Fuel.h"
#include "stations/Service_Wheel.h"
#include "stations/Service_GasTank.h"
#include "economy/Player_Stats.h"
#include "economy/CollectionPoint.h"
#include "economy/UnlockableUpgrades.h"
#include "economy/SequenceManager.h"

using namespace rs;

namespace peers {

void ReflectGasTank(Fields& f, const char* name,
                    Ref<Service_GasTank>& field) {
    f(name, field);
}

void ReflectUpgradeZone(Fields& f, const char* name,
                        Ref<UnlockableUpgrades>& field) {
    f(name, field);
}

int CurrentSequenceStep() {
    if (SequenceManager* s = SequenceManager::Instance) return s->currentStepIndex;
    return -1;
}

void CompleteSequenceStep(int step) {
    if (SequenceManager* s = SequenceManager::Instance) s->CompleteSequenceStep(step);
}

void AddToSequenceStepAt(int listPosition, SceneObject* object) {
    SequenceManager* s = SequenceManager::Instance;
    if (!s || !object || listPosition < 0 || static_cast<size_t>(listPosition) >= s->sequenceSteps.size()) return;
    s->sequenceSteps[static_cast<size_t>(listPosition)].objects.push_back(object);
}

bool IsFuelStation(const SceneObject* station) {
    return station && station->GetBehaviour<Station_Fuel>();
}

void FuelStationDocked(SceneObject* station) {
    if (Station_Fuel* s = station ? station->GetBehaviour<Station_Fuel>() : nullptr) s->StationDocked();
}

void FuelStationEnablePump(SceneObject* station, Vexa_TowableObject* car) {
    if (Station_Fuel* s = station ? station->GetBehaviour<Station_Fuel>() : nullptr) s->EnablePump(car);
}

void RemoveWheel(SceneObject* wheel, int index) {
    if (Service_Wheel* w = wheel ? wheel->GetBehaviour<Service_Wheel>() : nullptr) w->RemoveWheel(index);
}

void StripWheelSlot(SceneObject* looseWheel) {
    // A tossed wheel is debris: it must not take tyres from whoever touches it.
    if (Service_Wheel* w = looseWheel ? looseWheel->GetBehaviour<Service_Wheel>() : nullptr)
        Destroy(w);
}

void EarnIncome(int amount) {
    if (Player_Stats* p = Player_Stats::Instance) p->EarnIncome(amount);
}

void ListenToMoneyCollected(const Behaviour* owner, std::function<void()> listener) {
    if (Player_Stats* p = Player_Stats::Instance) p->OnMoneyCollected.AddListener(owner, std::move(listener));
}

void FindCounter(Ref<CollectionPoint>& out) {
    out = Engine::Current().FindFirst<CollectionPoint>();
}

void ListenToCounter(const Ref<CollectionPoint>& counter, const Behaviour* owner,
                     std::function<void()> listener) {
    if (CollectionPoint* c = counter.Get()) c->OnCollected.AddListener(owner, std::move(listener));
}

int UpgradeLevel(const Ref<UnlockableUpgrades>& zone) {
    if (UnlockableUpgrades* z = zone.Get()) return z->GetCurrentLevel();
    return 0;
}

SceneObject* UpgradeCurrentObject(const Ref<UnlockableUpgrades>& zone) {
    if (UnlockableUpgrades* z = zone.Get()) return z->GetCurrentObject();
    return nullptr;
}

bool ListenToUpgrade(const Ref<UnlockableUpgrades>& zone, const Behaviour* owner,
                     std::function<void()> listener) {
    if (UnlockableUpgrades* z = zone.Get()) {
        z->OnUpgrade.AddListener(owner, std::move(listener));
        return true;
    }
    return false;
}

}  // namespace peers
