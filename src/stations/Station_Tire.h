#pragma once
// The stack of spare tyres beside a repair bay. A player (tag "Player") or a staff worker (tag
// "Staff") that walks into the station's trigger volume is handed tyres one at a time, 0.2 s
// apart, until it is full or the stack is empty; a worker is then sent off to fit them. Taken
// tyres come back one every 2 s until the stack is full again. The indicator over the station
// draws the player to it whenever a car that needs wheels has docked.
//
// The stack is laid out under `spawnPoint`: tyre k sits at local
// (xOffsetValue × (k div tiresPerStack), yOffsetValue × (k mod tiresPerStack), 0), so a full
// station shows columns of 5, 5 and 2. Tyres are added and taken at the end of the list, so the
// place of a taken tyre is the first to be refilled.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "service/ServiceTypes.h"
#include "service/Service_Collectible.h"

namespace rs {
class Collider;
}
class Staff_Controller;
class Vexa_PlayerServiceController;

class Station_Tire : public rs::Behaviour {
public:
    // Fixed values.
    static constexpr float yOffsetValue = 0.4f;  // m, height of one tyre within a column
    static constexpr float xOffsetValue = 0.8f;  // m, distance between two columns along local x
    static constexpr int maxSpawnCount = 12;     // capacity of the station
    static constexpr int tiresPerStack = 5;      // tyres per column

    // Scene data.
    rs::Ref<rs::SceneObject> tireTemplate;  // the tyre cloned into the stack; carries a Wheels Service_Collectible
    rs::Ref<rs::SceneObject> spawnPoint;    // parent of every stacked tyre
    rs::Ref<rs::SceneObject> indicator;     // optional attention marker over the station

    // Run-time state.
    float yOffset = 0;         // m, local height of the next tyre to be placed, 0..1.6
    float xOffset = 0;         // m, local x of the next tyre's column, 0..1.6
    int spawnedTireCount = 0;  // tyres in the stack, 0..maxSpawnCount
    std::vector<rs::Ref<Service_Collectible>> spawnedTireObjects;  // in placing order; the last is on top

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(rs::Collider* other) override;
    void OnTriggerStay(rs::Collider* other) override;
    void OnTriggerLeave(rs::Collider* other) override;

    // Places one tyre on the stack; nothing on a full station.
    void SpawnTire();
    // Takes the top tyre off the stack (still under spawnPoint; the receiver re-parents it). Only
    // called on a non-empty stack.
    Service_Collectible* GiveTire();
    // Shows the indicator when a car that needs wheels has docked.
    void EnableIndicator(ServiceTypes type);

    rs::Routine GivePlayerTires(rs::Ref<Vexa_PlayerServiceController> player);
    rs::Routine GiveStaffTires(rs::Ref<Staff_Controller> staff);
    rs::Routine RespawnTires();

    // The routines' handles: the player's hand-over (kept so that leaving can stop it) and the
    // restocking routine (empty when none runs; at most one runs).
    rs::RoutineHandle _takingTiresRoutine;
    rs::RoutineHandle _respawnTiresRoutine;

private:
    void UpdateOffsets();
    void SetIndicator(bool shown) const;
};
