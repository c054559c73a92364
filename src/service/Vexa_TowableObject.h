#pragma once
// One customer car, from dispatch to departure. It drives to the breakdown point it was given and
// breaks down there; the tow hook grabs it and the player tows it to a station of its kind, where
// it docks and slides into place; it is serviced (wheels at the repair bay, fuel at the fuel
// station), drops tips, drives to the counter to pay and on to the exit, where it disappears.
// The car decides when it breaks down, when it is ready for service, when its wheels are all
// replaced, where it drives when it leaves, and when it is removed; the hook, the stations and
// the counter drive the other steps by calling it.
//
// Its root object carries a navigation agent, a rigid body, an animator and a box collider (a
// trigger once broken down, so the hook's zone can find it); the body child has its own box.
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/navigation/NavigationAgent.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/RadialSegmentedMeter.h"
#include "service/ServiceTypes.h"

class Service_GasTank;

class Vexa_TowableObject : public rs::Behaviour {
public:
    // ---- scene data and state other classes read ---------------------------------------------
    ServiceTypes type = ServiceTypes::Wheels;      // what the customer needs
    rs::Ref<rs::SceneObject> targetPoint;           // where the tow hook takes hold
    bool isHooked = false;                         // set by the hook at the grab; never cleared
    rs::Ref<rs::SceneObject> bodyMesh;              // the body, whose box is a trigger while the car is grabbed
    rs::Ref<rs::SceneObject> dockedStation;         // the station it docked at
    bool isDocked = false;                         // from docking on; never cleared
    bool isStaffTaskCompleted = false;             // the service is done: pays at the counter on the way out
    bool hasPaid = false;                          // paid at the counter; heading for the exit
    std::vector<rs::Ref<rs::Texture>> colorPalettes;    // paint variants; one is drawn per car
    std::vector<rs::Ref<rs::MeshRenderer>> carParts;    // painted parts (material slots 0 and 1)
    int repairLevel = 1;                           // tips = 3 × repairLevel; the bay's level + 1 on docking there
    rs::Ref<rs::SceneObject> requirementPrompt;     // bubble over the car
    rs::Ref<rs::SpriteRenderer> requirementIconRenderer;  // icon in the bubble
    rs::Ref<rs::Texture> happyIcon;                // shown in the bubble as the car leaves
    rs::Ref<rs::SceneObject> hookAreaIndicator;     // marks where the hook can grab the car
    rs::Ref<rs::SceneObject> wheelsHolder;          // its children are the wheel slots
    std::vector<rs::Ref<rs::SceneObject>> wheels;   // children of wheelsHolder, built on the first frame
    std::vector<rs::Ref<rs::SceneObject>> wheelsPrompts;  // [i] marks wheel i as missing; may be none
    rs::Ref<rs::RadialSegmentedMeter> wheelsMeter; // shown while the bay's lift moves
    rs::Ref<Service_GasTank> gasTank;              // the fuel filler point
    rs::Ref<rs::RadialSegmentedMeter> fuelMeter;   // filled while fuel is pumped
    rs::Ref<rs::ParticleEffect> smoke;             // while broken down
    rs::Ref<rs::ParticleEffect> smokeTrail;        // stopped on docking

    // ---- run-time state ------------------------------------------------------------------------
    bool canBreakdown = false;      // sent to a breakdown point and not yet broken down there
    int breakdownSlotIndex = -1;    // the dispatcher's point index; -1 when the car holds none
    rs::Vec3 destination{0};        // the navigation destination last given (world, m)
    int wheelsToReplaceCount = 0;   // wheels taken off
    int wheelsReplacedCount = 0;    // wheels fitted
    rs::Ref<rs::RigidBody> rb;      // removed while towed, added again on leaving
    rs::Ref<rs::NavigationAgent> agent;
    rs::Ref<rs::Animator> anim;

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Sends the car to `point` (remembering `pointIndex` as its breakdown slot) or, with no point,
    // to the cashier when its service is done and to the exit otherwise.
    void ActivateAgent(rs::SceneObject* point, int pointIndex);
    // Broken down at its breakdown point and not yet grabbed: what the tow hook may take.
    bool WaitsForTheHook() const;
    // A car put straight into the hook's zone (the one that hung on the hook when the game was
    // left) waits there for the hook as a broken-down car does, without prompt or smoke.
    void WaitForTheHook();
    rs::RigidBody* GetRB() const;
    // The rigid body, added again (1000 kg) if it was removed.
    rs::RigidBody* SetRB();
    // End of the grab's first phase: the car stops being a customer at a breakdown point.
    void GetHooked();
    void DockAtStation(rs::Transform* station);
    void DeactivateAgent();
    void ToggleBodyTrigger(bool toggle);
    // The lift is up: a wheels car throws off its wheels.
    void InitiateService();
    // A new wheel was fitted into slot i.
    void ReplaceWheel(int i);
    void WalkAway();
    void PayAtCounter();

private:
    void Initialize();
    rs::Routine MoveTo(rs::Vec3 endPosition, rs::Vec3 endEuler);
    void SetReadyToService();
    void ToggleTrigger(bool toggle);
    void Breakdown();
    void Vanish();
    void TossWheels();
    rs::Routine _HappyEnding();
    void SpawnTip();
    void SetShown(const rs::Ref<rs::SceneObject>& g, bool shown) const;
    rs::SceneObject* Tagged(const char* tag) const;
};
