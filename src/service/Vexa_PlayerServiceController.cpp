/*
 * Moves items between the stations and the truck and turns service events into income. Tyres are
 * kept in carryingWheels, bottom first, with currentCarryCount and carryYOffset following that
 * list; the nozzle is held apart in currentHoldingPump and never counts towards the stack. Both
 * ways into the tyre stack, taking one on and using one up, first clear out tyres that were
 * destroyed elsewhere. Money handling is wired up on the first enable through listeners that end
 * in EarnIncome or the particle effect.
 */
#include "service/Vexa_PlayerServiceController.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "service/detail/ServicePeers.h"

using namespace rs;

Ref<Vexa_PlayerServiceController> Vexa_PlayerServiceController::Instance;

namespace {
constexpr int kServiceReward = 20;
}

void Vexa_PlayerServiceController::Reflect(Fields& f) {
    f("wheelHoldPoint", wheelHoldPoint)("pumpHoldPoint", pumpHoldPoint)("currentHoldingPump", currentHoldingPump)(
        "onHook", onHook)("onHookRelease", onHookRelease)("onCompleteService", onCompleteService)(
        "onPumpTaken", onPumpTaken)("moneyFX", moneyFX);
}

void Vexa_PlayerServiceController::OnCreate() {
    Instance = this;
    peers::FindCounter(moneyCollectionPoint);
}

void Vexa_PlayerServiceController::OnEnable() {
    // Listeners added at run time are never removed, so a second enable must not add them again
    // (that would pay every counter item twice).
    if (listening_) return;
    listening_ = true;
    peers::ListenToCounter(moneyCollectionPoint, this, [this] { CollectMoney(); });
    onCompleteService.AddListener(this, &Vexa_PlayerServiceController::OnCompleteService);
    peers::ListenToMoneyCollected(this, [this] { PlayCollectMoneyFX(); });
}

void Vexa_PlayerServiceController::OnFirstFrame() { carryingWheels.clear(); }

// Parenting comes before the local position is set, since that position is measured from the new
// parent, the hold point. A second nozzle is refused without any change to the item.
void Vexa_PlayerServiceController::GetItemToCarry(Service_Collectible* item) {
    if (!item) return;
    if (item->itemType == ServiceTypes::Fuel) {
        if (currentHoldingPump) return;
        Transform* t = item->transform();
        t->SetParent(pumpHoldPoint ? pumpHoldPoint->transform() : nullptr);
        t->SetLocalPosition(Vec3(0));
        t->SetLocalEuler(Vec3(0));
        currentHoldingPump = item;
        onPumpTaken.Invoke(item->itemType);
    } else if (item->itemType == ServiceTypes::Wheels) {
        DropDestroyedWheels();
        carryingWheels.emplace_back(item);
        Transform* t = item->transform();
        t->SetParent(wheelHoldPoint ? wheelHoldPoint->transform() : nullptr);
        // The offset is used before UpdateCarryStack raises it, so tyres land at 0, 0.4, 0.8 and
        // 1.2 m.
        t->SetLocalPosition({0, carryYOffset, 0});
        UpdateCarryStack(true);
    }
}

bool Vexa_PlayerServiceController::CanCarryItem() const { return currentCarryCount < maxCarryCapacity; }

// Searches the tyre stack only; a held nozzle is not found here. The loop runs to the end on
// purpose, so the last match, the one highest in the stack, wins. The returned item has already
// left the stack and been passed to Destroy, so callers should not keep it.
Service_Collectible* Vexa_PlayerServiceController::HasItem(ServiceTypes type) {
    DropDestroyedWheels();
    if (currentCarryCount == 0) return nullptr;
    Service_Collectible* found = nullptr;
    for (const Ref<Service_Collectible>& w : carryingWheels)
        if (w->itemType == type) found = w.Get();
    if (found) GiveItem(found);
    return found;
}

// Call this after the list has changed, because the count is taken from its size. The offset moves
// by exactly one tyre, so each call must stand for one tyre added or removed.
void Vexa_PlayerServiceController::UpdateCarryStack(bool isIncrement) {
    currentCarryCount = static_cast<int>(carryingWheels.size());
    carryYOffset += isIncrement ? yOffsetValue : -yOffsetValue;
}

void Vexa_PlayerServiceController::GiveItem(Service_Collectible* item) {
    std::erase_if(carryingWheels, [item](const Ref<Service_Collectible>& w) { return w.Get() == item; });
    Destroy(item->sceneObject());
    UpdateCarryStack(false);
}

// A carried tyre destroyed by something else leaves the stack: the others close up, so the count
// and the height of the next tyre stay right.
void Vexa_PlayerServiceController::DropDestroyedWheels() {
    // Usually nothing is missing and the stack is left as it is.
    if (std::all_of(carryingWheels.begin(), carryingWheels.end(), [](const auto& w) { return bool(w); })) return;
    std::erase_if(carryingWheels, [](const Ref<Service_Collectible>& w) { return !w; });
    // Heights are rebuilt from the positions in the list: if the middle of three tyres is gone,
    // the one at 0.8 m drops to 0.4 m and the next tyre goes to 0.8 m.
    for (size_t k = 0; k < carryingWheels.size(); ++k)
        carryingWheels[k]->transform()->SetLocalPosition({0, yOffsetValue * static_cast<float>(k), 0});
    currentCarryCount = static_cast<int>(carryingWheels.size());
    carryYOffset = yOffsetValue * static_cast<float>(carryingWheels.size());
}

// The reward is the same for every kind of service, so the argument is left unnamed.
void Vexa_PlayerServiceController::OnCompleteService(ServiceTypes) { peers::EarnIncome(kServiceReward); }

void Vexa_PlayerServiceController::CollectMoney() { peers::EarnIncome(incomeRate); }

void Vexa_PlayerServiceController::PlayCollectMoneyFX() {
    if (ParticleEffect* fx = moneyFX.Get()) fx->Play();
}

RS_REGISTER_TYPE(Vexa_PlayerServiceController)
