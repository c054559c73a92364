#pragma once
// What the player carries, and the hub of the service events. It sits on the player's truck (the
// object tagged "Player"): a stack of up to four tyres under the wheel hold point, 0.4 apart and
// last in first out, and the fuel pump's nozzle apart at the pump hold point. Stations hand items
// to it and wheel slots take tyres from it. Its event lists tell the hook, the cars and the
// stations what happens: a car hooked, a towed car docked, the nozzle taken.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/fx/ParticleEffect.h"
#include "service/ServiceTypes.h"
#include "service/Service_Collectible.h"

class CollectionPoint;

class Vexa_PlayerServiceController : public rs::Behaviour {
public:
    using ServiceTypes = ::ServiceTypes;

    static rs::Ref<Vexa_PlayerServiceController> Instance;  // set on creation

    // Fixed values.
    static constexpr int maxCarryCapacity = 4;      // tyres carried at once
    static constexpr float yOffsetValue = 0.4f;     // m, height of one tyre in the stack
    static constexpr int incomeRate = 10;           // income per money item handed over at the counter

    // Scene data.
    rs::Ref<rs::SceneObject> wheelHoldPoint;  // parent of the carried tyres
    rs::Ref<rs::SceneObject> pumpHoldPoint;   // parent of the carried nozzle
    rs::Ref<rs::ParticleEffect> moneyFX;     // optional; played whenever income is earned

    rs::Ref<Service_Collectible> currentHoldingPump;  // the nozzle while held; the fuel station clears it

    rs::Event<ServiceTypes> onHook;             // a car was grabbed by the tow hook (its kind)
    rs::Event<ServiceTypes> onHookRelease;      // a towed car docked at a station (its kind)
    rs::Event<ServiceTypes> onCompleteService;  // nothing raises it; 20 income per raise
    rs::Event<ServiceTypes> onPumpTaken;        // the player took the nozzle

    // Run-time state.
    int currentCarryCount = 0;   // tyres carried
    float carryYOffset = 0;      // m, local height of the next tyre
    std::vector<rs::Ref<Service_Collectible>> carryingWheels;  // bottom first
    rs::Ref<CollectionPoint> moneyCollectionPoint;  // the counter, found on creation

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;

    // Takes an item from a station: a tyre onto the stack (capacity is the station's to check), or
    // the nozzle unless one is already held.
    void GetItemToCarry(Service_Collectible* item);
    bool CanCarryItem() const;
    // Uses up the topmost carried item of `type` (destroyed at the end of the frame) and returns
    // it; none when nothing of that kind is carried.
    Service_Collectible* HasItem(ServiceTypes type);

private:
    void UpdateCarryStack(bool isIncrement);
    void GiveItem(Service_Collectible* item);
    void OnCompleteService(ServiceTypes type);
    void CollectMoney();
    void PlayCollectMoneyFX();
    void DropDestroyedWheels();

    bool listening_ = false;  // the run-time listeners are added once, however often it is enabled
};
