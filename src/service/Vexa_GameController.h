#pragma once
// The dispatcher of the roadside loop. It owns the breakdown points of both kinds of customer,
// keeps track of which are taken, and sends a new customer car to the lowest free point of its kind
// whenever it is asked to (on its first frame, whenever a car is hooked, and when the fuel station
// is unlocked). A point stays taken from the car's cloning until the tow hook grabs that car.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "service/ServiceTypes.h"

class Vexa_GameController : public rs::Behaviour {
public:
    static rs::Ref<Vexa_GameController> Instance;  // set on creation

    // Scene data.
    std::vector<rs::Ref<rs::SceneObject>> towableObjects;        // [0] wheels customer, [1] fuel customer (templates)
    std::vector<rs::Ref<rs::SceneObject>> breakdownPointsWheel;  // where wheels customers break down
    std::vector<rs::Ref<rs::SceneObject>> breakdownPointsFuel;   // where fuel customers break down
    rs::Ref<rs::SceneObject> spawnPointWheels;                   // where wheels customers appear
    rs::Ref<rs::SceneObject> spawnPointFuel;                     // where fuel customers appear
    rs::Ref<rs::SceneObject> collectibleMoneyTemplate;           // money pickup, cloned for tips and the counter stack
    bool fuelUnlocked = false;  // set by the fuel station's unlock zone; fuel customers come only once it is

    // Run-time state: one flag per point, true while the car sent there has not been hooked.
    std::vector<bool> occupiedWheelBreakdownPoints;
    std::vector<bool> occupiedFuelBreakdownPoints;
    bool allWheelBreakdownPointsOccupied = false;
    bool allFuelBreakdownPointsOccupied = false;

    void Reflect(rs::Fields& f) override;
    // Each kind with breakdown points needs its spawn point and a template of that kind.
    std::string ValidateFields() const override;
    void OnCreate() override;
    void OnFirstFrame() override;

    // Sends at most one wheels customer and at most one fuel customer.
    void SpawnObject();
    // Frees point `index` of `type` (a car was hooked) and sends new customers at once.
    void ReleasePoint(ServiceTypes type, int index);

private:
    void UpdateWheelBreakdownPointsAvailability(int index);
    void UpdateFuelBreakdownPointsAvailability(int index);
    // Clones the template at the spawn point and sends it to the lowest free point; false when the
    // kind has nothing to send (no free point, no template).
    bool Dispatch(size_t templateIndex, const rs::Ref<rs::SceneObject>& spawnPoint,
                  const std::vector<rs::Ref<rs::SceneObject>>& points, std::vector<bool>& occupied, int& sentIndex);
};
