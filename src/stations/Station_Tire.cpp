/*
 * Keeps a stack of tyres and deals them out through routines. The trigger callbacks start a
 * hand-over for the player or a worker, which takes tyres with GiveTire at a fixed pace and starts
 * RespawnTires if it is not running. SpawnTire and GiveTire change the list and spawnedTireCount
 * together, and UpdateOffsets derives the next free place from the count. Hand-overs and
 * restocking overlap in time, so each looks at the count again after every wait.
 */
#include "stations/Station_Tire.h"

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "service/Vexa_PlayerServiceController.h"
#include "stations/Staff_Controller.h"

using namespace rs;

namespace {
constexpr float kHandOverSeconds = 0.2f;  // between two tyres handed to a carrier
constexpr float kRestockSeconds = 2.0f;   // between two restocked tyres
}  // namespace

void Station_Tire::Reflect(Fields& f) {
    f("tireTemplate", tireTemplate)("spawnPoint", spawnPoint)("yOffset", yOffset)("xOffset", xOffset)(
        "spawnedTireCount", spawnedTireCount)("spawnedTireObjects", spawnedTireObjects)("indicator", indicator);
}

// Returns the first problem found, or an empty string when the fields are usable. The template
// must carry the collectible itself, because SpawnTire lists that behaviour of each clone and
// GiveTire hands it on.
std::string Station_Tire::ValidateFields() const {
    if (!tireTemplate) return "field \"tireTemplate\": not set (the tyre the stack is filled with)";
    const Service_Collectible* item = tireTemplate->GetBehaviour<Service_Collectible>();
    if (!item || item->itemType != ServiceTypes::Wheels)
        return "field \"tireTemplate\": object \"" + tireTemplate->name() +
               "\" has no Service_Collectible of type Wheels";
    if (!spawnPoint) return "field \"spawnPoint\": not set (the parent of the stacked tyres)";
    return {};
}

void Station_Tire::OnFirstFrame() {
    spawnedTireObjects.clear();
    if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance)
        carrier->onHookRelease.AddListener(this, &Station_Tire::EnableIndicator);
    for (int i = 0; i < maxSpawnCount; ++i) SpawnTire();
}

void Station_Tire::OnFrame() {
    // Development shortcut: one more tyre.
    if (Input::KeyPressed(Key::V)) SpawnTire();
}

// The player's routine is kept in a handle and stopped on leaving. A worker's is not kept: it runs
// until the worker is full or gone, or the stack is empty, wherever the worker stands by then.
void Station_Tire::OnTriggerEnter(Collider* other) {
    if (!other) return;
    SceneObject* g = other->sceneObject();
    if (g->HasTag("Player")) {
        if (auto* player = g->GetBehaviour<Vexa_PlayerServiceController>()) {
            // Only one player hand-over at a time: coming back in starts afresh.
            _takingTiresRoutine.Stop();
            _takingTiresRoutine = StartRoutine(GivePlayerTires(player));
        }
    }
    if (g->HasTag("Staff"))
        if (auto* staff = g->GetBehaviour<Staff_Controller>()) StartRoutine(GiveStaffTires(staff));
}

void Station_Tire::OnTriggerStay(Collider* other) {
    // A worker sent for tyres while it still stands in an empty station gets no new entry; serve it
    // as soon as a restocked tyre is there instead of leaving it waiting for good.
    if (!other || spawnedTireCount <= 0 || !other->HasTag("Staff")) return;
    if (auto* staff = other->sceneObject()->GetBehaviour<Staff_Controller>(); staff && staff->IsWaitingForTires())
        StartRoutine(GiveStaffTires(staff));
}

void Station_Tire::OnTriggerLeave(Collider* other) {
    if (other && other->HasTag("Player")) _takingTiresRoutine.Stop();
}

// The offsets already describe the free place when this is called, so the clone is placed first
// and they are moved on afterwards. The early returns come before the list and the count are
// touched, which keeps the two in step.
void Station_Tire::SpawnTire() {
    if (spawnedTireCount >= maxSpawnCount) return;
    SceneObject* templ = tireTemplate.Get();
    SceneObject* parent = spawnPoint.Get();
    if (!templ || !parent) {
        Log::Error(Cat("Station_Tire on \"", sceneObject()->Path(), "\": tireTemplate and spawnPoint must be set"));
        return;
    }
    SceneObject* tire = Clone(templ, parent->transform());
    if (!tire) return;
    tire->transform()->SetLocalPosition({xOffset, yOffset, 0});
    spawnedTireObjects.emplace_back(tire->GetBehaviour<Service_Collectible>());
    ++spawnedTireCount;
    UpdateOffsets();
}

// The result can be none, when the list is empty or its last tyre has been destroyed. Taking one
// from a full station leaves a count of 11 and puts the offsets at x 1.6, y 0.4, the place just
// vacated.
Service_Collectible* Station_Tire::GiveTire() {
    Service_Collectible* tire = nullptr;
    if (!spawnedTireObjects.empty()) {
        tire = spawnedTireObjects.back().Get();
        spawnedTireObjects.pop_back();
    }
    if (spawnedTireCount > 0) {
        --spawnedTireCount;
        UpdateOffsets();
    }
    return tire;
}

// Must follow every change of the count. With 7 tyres, 7 % 5 = 2 gives y = 0.8 and 7 / 5 = 1 gives
// x = 0.8: third place in the second column. The integer division is done before the conversion to
// float, so x moves in whole columns.
void Station_Tire::UpdateOffsets() {
    yOffset = yOffsetValue * static_cast<float>(spawnedTireCount % tiresPerStack);
    xOffset = xOffsetValue * static_cast<float>(spawnedTireCount / tiresPerStack);
}

// Listens to onHookRelease and ignores service types other than Wheels. The marker goes out again
// when a hand-over to the player or a worker begins.
void Station_Tire::EnableIndicator(ServiceTypes type) {
    if (type == ServiceTypes::Wheels) SetIndicator(true);
}

void Station_Tire::SetIndicator(bool shown) const {
    if (SceneObject* g = indicator.Get()) g->SetActive(shown);
}

Routine Station_Tire::GivePlayerTires(Ref<Vexa_PlayerServiceController> player) {
    SetIndicator(false);
    WaitSeconds wait(kHandOverSeconds);
    for (;;) {
        // Stock, player and capacity are tested anew each round, since another carrier may have
        // emptied the stack or the player may have gone during the wait. The first tyre is given
        // without delay.
        Vexa_PlayerServiceController* p = player.Get();
        if (spawnedTireCount <= 0 || !p || !p->CanCarryItem()) co_return;
        p->GetItemToCarry(GiveTire());
        co_await wait;
        if (!_respawnTiresRoutine) _respawnTiresRoutine = StartRoutine(RespawnTires());
    }
}

Routine Station_Tire::GiveStaffTires(Ref<Staff_Controller> staff) {
    SetIndicator(false);
    WaitSeconds wait(kHandOverSeconds);
    for (;;) {
        Staff_Controller* s = staff.Get();
        if (!s) co_return;
        // Running out and being full end alike: the worker is sent off with what it has. With one
        // tyre in stock it gets that one, waits 0.2 s and leaves. This branch is also reached on
        // the first round, before it was given anything.
        if (spawnedTireCount <= 0 || !s->CanCarryItem()) {
            s->DeliverWheels();
            co_return;
        }
        s->GetItemToCarry(GiveTire());
        co_await wait;
        if (!_respawnTiresRoutine) _respawnTiresRoutine = StartRoutine(RespawnTires());
    }
}

// The wait precedes each tyre, so two tyres missing from a full stack return after 2 s and 4 s,
// and then the routine ends.
Routine Station_Tire::RespawnTires() {
    WaitSeconds wait(kRestockSeconds);
    for (;;) {
        if (spawnedTireCount >= maxSpawnCount) {
            // The hand-overs start restocking only while this handle is empty, so it is cleared
            // before the routine returns; the next tyre taken can then start it again.
            _respawnTiresRoutine.Reset();
            co_return;
        }
        co_await wait;
        SpawnTire();
    }
}

RS_REGISTER_TYPE(Station_Tire)
RS_REGISTER_METHOD(Station_Tire, SpawnTire)
RS_REGISTER_METHOD(Station_Tire, EnableIndicator)
