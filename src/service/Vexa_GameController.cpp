/*
 * Sends customer cars to breakdown points and keeps count of the points in use. A request to spawn
 * goes through Dispatch once per kind, which picks a point, clones the template and activates the
 * car; only after that succeeds is the point marked as taken. Releasing a point clears its mark
 * and spawns again straight away, so the loop feeds itself. For each kind, a list of flags says
 * which points are taken, and a single "all taken" flag lets a spawn skip a full kind without
 * searching.
 */
#include "service/Vexa_GameController.h"

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "service/Vexa_TowableObject.h"

using namespace rs;

Ref<Vexa_GameController> Vexa_GameController::Instance;

void Vexa_GameController::Reflect(Fields& f) {
    f("towableObjects", towableObjects)("breakdownPointsWheel", breakdownPointsWheel)(
        "breakdownPointsFuel", breakdownPointsFuel)("spawnPointWheels", spawnPointWheels)(
        "spawnPointFuel", spawnPointFuel)("fuelUnlocked", fuelUnlocked)(
        "collectibleMoneyTemplate", collectibleMoneyTemplate);
}

// Stops at the first problem found and returns its description, checking wheels before fuel. A
// kind with no points is passed over whole, so its spawn point and template may stay unset.
std::string Vexa_GameController::ValidateFields() const {
    struct Kind {
        const char* name;
        ServiceTypes type;
        const std::vector<Ref<SceneObject>>& points;
        const char* pointsField;
        const Ref<SceneObject>& spawn;
        const char* spawnField;
    };
    // The order matters: the row number is also the element of towableObjects checked for that
    // kind, and SpawnObject passes the same 0 and 1 to Dispatch. The rows hold references to the
    // fields, so no list is copied.
    const Kind kinds[] = {{"wheels", ServiceTypes::Wheels, breakdownPointsWheel, "breakdownPointsWheel",
                           spawnPointWheels, "spawnPointWheels"},
                          {"fuel", ServiceTypes::Fuel, breakdownPointsFuel, "breakdownPointsFuel", spawnPointFuel,
                           "spawnPointFuel"}};
    for (size_t k = 0; k < 2; ++k) {
        const Kind& kind = kinds[k];
        if (kind.points.empty()) continue;  // that kind is never sent
        for (size_t i = 0; i < kind.points.size(); ++i)
            if (!kind.points[i]) return Cat("field \"", kind.pointsField, "\": point ", i, " is not set");
        if (!kind.spawn) return Cat("field \"", kind.spawnField, "\": not set, but there are ", kind.name, " points");
        const SceneObject* templ = k < towableObjects.size() ? towableObjects[k].Get() : nullptr;
        if (!templ) return Cat("field \"towableObjects\": element ", k, " (the ", kind.name, " customer) is not set");
        const auto* car = templ->GetBehaviour<Vexa_TowableObject>();
        // The type is compared as well as the behaviour's presence, because swapped templates
        // would send cars of one kind to the other kind's points.
        if (!car || car->type != kind.type)
            return Cat("field \"towableObjects\": element ", k, " (\"", templ->name(), "\") needs a Vexa_TowableObject of type ",
                       EnumNames<ServiceTypes>::names[static_cast<size_t>(kind.type)]);
    }
    return {};
}

void Vexa_GameController::OnCreate() {
    // Sized here, before the first frame spawns anything, with every point free.
    occupiedWheelBreakdownPoints.assign(breakdownPointsWheel.size(), false);
    occupiedFuelBreakdownPoints.assign(breakdownPointsFuel.size(), false);
    Instance = this;
}

void Vexa_GameController::OnFirstFrame() { SpawnObject(); }

void Vexa_GameController::SpawnObject() {
    int index = -1;
    // The && order is relied on: Dispatch runs only when a point may be free, and index is read
    // only after Dispatch has returned true and set it. The fuel test below reuses index safely
    // for the same reason.
    if (!allWheelBreakdownPointsOccupied &&
        Dispatch(0, spawnPointWheels, breakdownPointsWheel, occupiedWheelBreakdownPoints, index))
        UpdateWheelBreakdownPointsAvailability(index);
    if (fuelUnlocked && !allFuelBreakdownPointsOccupied &&
        Dispatch(1, spawnPointFuel, breakdownPointsFuel, occupiedFuelBreakdownPoints, index))
        UpdateFuelBreakdownPointsAvailability(index);
}

bool Vexa_GameController::Dispatch(size_t templateIndex, const Ref<SceneObject>& spawnPoint,
                                   const std::vector<Ref<SceneObject>>& points, std::vector<bool>& occupied,
                                   int& sentIndex) {
    // The flags follow the point list; a list changed after creation keeps its old flags in step.
    if (occupied.size() != points.size()) occupied.resize(points.size(), false);
    // Finds the lowest free point: flags {taken, free, free} give 1, and {taken, taken} give 2,
    // which equals the size and means none.
    size_t i = 0;
    while (i < occupied.size() && occupied[i]) ++i;
    // A kind without points (or with every point taken) has nowhere to send a car.
    if (i == occupied.size()) return false;
    SceneObject* templ = templateIndex < towableObjects.size() ? towableObjects[templateIndex].Get() : nullptr;
    SceneObject* point = points[i].Get();
    if (!templ || !point || !spawnPoint) {
        Log::Error(Cat("Vexa_GameController on \"", sceneObject()->Path(), "\": towableObjects[", templateIndex,
                       "], its spawn point and breakdown point ", i, " must be set"));
        return false;
    }
    SceneObject* car = Clone(templ, spawnPoint->transform()->position(), math::Identity());
    Vexa_TowableObject* towable = car ? car->GetBehaviour<Vexa_TowableObject>() : nullptr;
    if (!towable) {
        Log::Error(Cat("Vexa_GameController on \"", sceneObject()->Path(), "\": towableObjects[", templateIndex,
                       "] has no Vexa_TowableObject"));
        // The clone already exists at this point, so it is removed rather than left standing at
        // the spawn point. The point's flag has not been set yet and needs no undoing.
        if (car) Destroy(car);
        return false;
    }
    // The car is given its point's index along with the point, the same number that ReleasePoint
    // expects to free it.
    towable->ActivateAgent(point, static_cast<int>(i));
    sentIndex = static_cast<int>(i);
    return true;
}

void Vexa_GameController::ReleasePoint(ServiceTypes type, int index) {
    // A car placed by hand (never dispatched) holds no point: index -1.
    auto release = [index](std::vector<bool>& occupied, bool& all) {
        if (index >= 0 && static_cast<size_t>(index) < occupied.size()) occupied[static_cast<size_t>(index)] = false;
        // Cleared even when the index is out of range. That costs one more search at most, since
        // Dispatch looks through the flags itself and still sends nothing when they are all taken.
        all = false;
    };
    if (type == ServiceTypes::Fuel)
        release(occupiedFuelBreakdownPoints, allFuelBreakdownPointsOccupied);
    else if (type == ServiceTypes::Wheels)
        release(occupiedWheelBreakdownPoints, allWheelBreakdownPointsOccupied);
    // Runs after the flags are cleared, so the point just freed can be filled in this same call.
    // Both kinds are tried, whichever one was released.
    SpawnObject();
}

namespace {
// Expects an index inside the list, as Dispatch supplies. With {taken, free, taken}, marking 1
// leaves no free point and sets the "all" flag; with three free points, marking 0 returns early at
// point 1 and leaves it alone.
void MarkTaken(std::vector<bool>& occupied, int index, bool& all) {
    occupied[static_cast<size_t>(index)] = true;
    for (bool taken : occupied)
        if (!taken) return;
    all = true;
}
}  // namespace

void Vexa_GameController::UpdateWheelBreakdownPointsAvailability(int index) {
    MarkTaken(occupiedWheelBreakdownPoints, index, allWheelBreakdownPointsOccupied);
}

void Vexa_GameController::UpdateFuelBreakdownPointsAvailability(int index) {
    MarkTaken(occupiedFuelBreakdownPoints, index, allFuelBreakdownPointsOccupied);
}

RS_REGISTER_TYPE(Vexa_GameController)
RS_REGISTER_METHOD(Vexa_GameController, SpawnObject)
