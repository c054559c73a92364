#include "stations/ServiceRestore.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneOrder.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/PreferenceStore.h"
#include "service/Service_Collectible.h"
#include "service/Service_Type.h"
#include "service/Vexa_GameController.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/Vexa_TowHook.h"
#include "service/Vexa_TowableObject.h"
#include "stations/Service_Wheel.h"
#include "stations/Station_Fuel.h"
#include "stations/Station_Tire.h"

using namespace rs;

namespace {
constexpr int kWheels = 4;             // slots of a wheels car
constexpr int kSettleFrames = 3;       // the saved game loads and the progression shows its steps first
constexpr float kWheelsOffSeconds = 20;  // at most, for a restored car's lift to rise and drop its wheels
const std::string kBayPrefix = "ServiceBay_";
constexpr float kKeepSeconds = 0.5f;   // between two looks at what stands

const std::string kFuelPrefix = "ServiceFuel_";

// The cars docked at a station and still being served, in scene order: read off the engine's list
// of cars once for all the stations (with a crowded road a walk of the scene reads every object).
std::vector<const Vexa_TowableObject*> DockedCars(Engine& engine) {
    std::vector<const Vexa_TowableObject*> docked;
    for (const Vexa_TowableObject* car : engine.Live<Vexa_TowableObject>())
        if (car->sceneObject()->activeInTree() && car->isDocked && !car->isStaffTaskCompleted)
            docked.push_back(car);
    // At most one a station: a sort by comparison is cheap here.
    std::stable_sort(docked.begin(), docked.end(), [&](const Vexa_TowableObject* a, const Vexa_TowableObject* b) {
        return ComesBefore(engine, *a->sceneObject(), *b->sceneObject());
    });
    return docked;
}

// The live behaviours of type T on objects in the scene, as FindAll would list them (the order
// does not matter to the caller).
template <class T>
std::vector<const T*> InScene(Engine& engine) {
    std::vector<const T*> out;
    for (const T* b : engine.Live<T>())
        if (b->sceneObject()->activeInTree()) out.push_back(b);
    return out;
}

// The first in scene order of the live behaviours of type T on objects in the scene, as FindFirst
// finds it, without walking the scene.
template <class T>
const T* FirstInScene(Engine& engine) {
    const T* first = nullptr;
    for (const T* b : InScene<T>(engine))
        if (!first || ComesBefore(engine, *b->sceneObject(), *first->sceneObject())) first = b;
    return first;
}

// The car of `kind` being served at `station`, if any.
const Vexa_TowableObject* CarAt(const std::vector<const Vexa_TowableObject*>& docked, const SceneObject* station,
                                ServiceTypes kind) {
    for (const Vexa_TowableObject* car : docked)
        if (car->type == kind && car->dockedStation.Get() == station) return car;
    return nullptr;
}

// Saved entries "<prefix><object id>" = value, by id; malformed ones are reported and skipped.
std::map<int64_t, int> SavedById(const std::string& prefix) {
    std::map<int64_t, int> out;
    for (const auto& [key, value] : Preferences::Store().values()) {
        if (key.rfind(prefix, 0) != 0) continue;
        const int* n = std::get_if<int>(&value);
        char* end = nullptr;
        const long long id = std::strtoll(key.c_str() + prefix.size(), &end, 10);
        if (!n || !end || *end || id <= 0) {
            Log::Warning(Cat("ServiceRestore: the saved entry \"", key, "\" names no station; it is ignored"));
            continue;
        }
        out[id] = *n;
    }
    return out;
}
}  // namespace

void ServiceRestore::Reflect(Fields&) {}

void ServiceRestore::OnFirstFrame() { StartRoutine(Restore()); }

void ServiceRestore::OnFrame() {
    if (!restored_) return;
    keepTimer_ += Time::step();
    if (keepTimer_ < kKeepSeconds) return;
    keepTimer_ = 0;
    Keep();
}

void ServiceRestore::OnPause(bool paused) {
    if (paused && restored_) Keep();
}

void ServiceRestore::OnQuit() {
    if (restored_) Keep();
}

Routine ServiceRestore::Restore() {
    for (int i = 0; i < kSettleFrames; ++i) co_await WaitFrame{};
    RestoreTyres();
    // Stations by their saved keys; a key whose station is not in the scene (or not shown) is dropped.
    for (const auto& [id, fitted] : SavedById(kBayPrefix)) {
        SceneObject* object = Engine::Current().FindById(id);
        Vexa_RepairStation* bay = object ? object->GetBehaviour<Vexa_RepairStation>() : nullptr;
        if (!bay || !object->activeInTree()) {
            Log::Warning(Cat("ServiceRestore: the saved car of bay ", id, " has no shown bay in this scene; it is ignored"));
            continue;
        }
        RestoreBay(*bay, fitted);
    }
    for (const auto& [id, waiting] : SavedById(kFuelPrefix)) {
        SceneObject* object = Engine::Current().FindById(id);
        Station_Fuel* station = object ? object->GetBehaviour<Station_Fuel>() : nullptr;
        if (!station || !object->activeInTree() || waiting != 1) {
            Log::Warning(Cat("ServiceRestore: the saved car of fuel station ", id,
                             " has no shown fuel station in this scene; it is ignored"));
            continue;
        }
        RestoreFuel(*station);
    }
    RestoreHooked();
    restored_ = true;
    Keep();
}

// The car that hung on the hook is put where the hook sweeps, which takes it up again.
void ServiceRestore::RestoreHooked() {
    if (!Preferences::HasKey(kHookedKey)) return;
    const int kind = Preferences::GetInt(kHookedKey, -1);
    Vexa_TowHook* hook = Engine::Current().FindFirst<Vexa_TowHook>();
    const Vexa_GameController* dispatcher = Vexa_GameController::Instance.Get();
    const size_t index = static_cast<size_t>(kind == static_cast<int>(ServiceTypes::Fuel) ? 1 : 0);
    const bool known = kind == static_cast<int>(ServiceTypes::Wheels) || kind == static_cast<int>(ServiceTypes::Fuel);
    const SceneObject* templ =
        known && dispatcher && dispatcher->towableObjects.size() > index ? dispatcher->towableObjects[index].Get() : nullptr;
    if (!templ || !hook || hook->isHooked || hook->IsAttaching()) {
        Log::Warning(Cat("ServiceRestore: the saved car on the hook (", kind, ") does not fit this scene; it is ignored"));
        return;
    }
    SceneObject* car = Clone(templ, hook->transform()->position(), hook->transform()->rotation());
    if (Vexa_TowableObject* towable = car ? car->GetBehaviour<Vexa_TowableObject>() : nullptr) towable->WaitForTheHook();
}

void ServiceRestore::RestoreTyres() {
    if (!Preferences::HasKey(kCarriedTyresKey)) return;
    const int n = Preferences::GetInt(kCarriedTyresKey, 0);
    Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance.Get();
    if (n < 0 || n > Vexa_PlayerServiceController::maxCarryCapacity) {
        Log::Warning(Cat("ServiceRestore: ", n, " saved carried tyres is not 0 to ",
                         Vexa_PlayerServiceController::maxCarryCapacity, "; they are ignored"));
        return;
    }
    if (n == 0) return;
    Station_Tire* station = Engine::Current().FindFirst<Station_Tire>();
    SceneObject* templ = station ? station->tireTemplate.Get() : nullptr;
    if (!carrier || !templ) {
        Log::Warning("ServiceRestore: the saved carried tyres have no truck or tyre station in this scene; they are ignored");
        return;
    }
    for (int i = 0; i < n && carrier->currentCarryCount < Vexa_PlayerServiceController::maxCarryCapacity; ++i) {
        SceneObject* tyre = Clone(templ, carrier->transform()->position(), math::Identity());
        if (Service_Collectible* item = tyre ? tyre->GetBehaviour<Service_Collectible>() : nullptr)
            carrier->GetItemToCarry(item);
    }
}

void ServiceRestore::RestoreBay(Vexa_RepairStation& bay, int fitted) {
    const Service_Type* kind = bay.serviceType.Get();
    const Vexa_GameController* dispatcher = Vexa_GameController::Instance.Get();
    const SceneObject* templ = dispatcher && !dispatcher->towableObjects.empty() ? dispatcher->towableObjects[0].Get() : nullptr;
    if (fitted < 0 || fitted >= kWheels) {
        Log::Warning(Cat("ServiceRestore: ", fitted, " saved fitted wheels at bay ", bay.sceneObject()->id(),
                         " is not 0 to ", kWheels - 1, "; the car is not brought back"));
        return;
    }
    if (!templ || (kind && kind->inUse)) {
        Log::Warning(Cat("ServiceRestore: bay ", bay.sceneObject()->id(), " cannot take its saved car back (",
                         templ ? "the bay is busy" : "no wheels customer to clone", "); it is ignored"));
        return;
    }
    SceneObject* clone = Clone(templ, bay.transform()->position(), bay.transform()->rotation());
    Vexa_TowableObject* car = clone ? clone->GetBehaviour<Vexa_TowableObject>() : nullptr;
    if (!car) return;
    car->DockAtStation(bay.transform());
    StartRoutine(RefitWheels(car, fitted));
}

// A fuel car comes back waiting for the nozzle (one that was being filled waits again).
void ServiceRestore::RestoreFuel(Station_Fuel& station) {
    const Service_Type* kind = station.serviceType.Get();
    const Vexa_GameController* dispatcher = Vexa_GameController::Instance.Get();
    const SceneObject* templ =
        dispatcher && dispatcher->towableObjects.size() > 1 ? dispatcher->towableObjects[1].Get() : nullptr;
    if (!templ || (kind && kind->inUse)) {
        Log::Warning(Cat("ServiceRestore: fuel station ", station.sceneObject()->id(), " cannot take its saved car back (",
                         templ ? "the station is busy" : "no fuel customer to clone", "); it is ignored"));
        return;
    }
    SceneObject* clone = Clone(templ, station.transform()->position(), station.transform()->rotation());
    if (Vexa_TowableObject* car = clone ? clone->GetBehaviour<Vexa_TowableObject>() : nullptr)
        car->DockAtStation(station.transform());
}

// The restored car goes up on the lift and drops its old wheels as any docked car does; the wheels
// the player had fitted before the quit then go back on.
Routine ServiceRestore::RefitWheels(Ref<Vexa_TowableObject> car, int fitted) {
    for (float t = 0; car && car->wheelsToReplaceCount < kWheels; t += Time::step()) {
        if (t > kWheelsOffSeconds) {
            Log::Warning("ServiceRestore: a restored car's wheels never came off; its fitted wheels are not put back");
            co_return;
        }
        co_await WaitFrame{};
    }
    if (!car) co_return;
    for (int i = 0; i < fitted && i < static_cast<int>(car->wheels.size()); ++i)
        if (SceneObject* slot = car->wheels[static_cast<size_t>(i)].Get())
            if (Service_Wheel* wheel = slot->GetBehaviour<Service_Wheel>(); wheel && !wheel->isReplaced) wheel->ReplaceWheel();
}

void ServiceRestore::KeepInt(const std::string& key, int value) {
    auto it = kept_.find(key);
    if (it != kept_.end() && it->second == value) return;
    kept_[key] = value;
    if (value < 0)
        Preferences::DeleteKey(key);
    else
        Preferences::SetInt(key, value);
}

void ServiceRestore::Keep() {
    Engine& engine = this->engine();
    const Vexa_TowHook* hook = FirstInScene<Vexa_TowHook>(engine);
    const Vexa_TowableObject* hooked = hook && hook->isHooked && hook->attachedObject
                                           ? hook->attachedObject->GetBehaviour<Vexa_TowableObject>()
                                           : nullptr;
    KeepInt(kHookedKey, hooked && !hooked->isDocked ? static_cast<int>(hooked->type) : -1);
    const Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance.Get();
    KeepInt(kCarriedTyresKey, carrier ? static_cast<int>(carrier->carryingWheels.size()) : 0);
    const std::vector<const Vexa_TowableObject*> docked = DockedCars(engine);
    for (const Station_Fuel* station : InScene<Station_Fuel>(engine))
        KeepInt(kFuelPrefix + std::to_string(station->sceneObject()->id()),
                CarAt(docked, station->sceneObject(), ServiceTypes::Fuel) ? 1 : -1);
    for (const Vexa_RepairStation* bay : InScene<Vexa_RepairStation>(engine)) {
        const Vexa_TowableObject* car = CarAt(docked, bay->sceneObject(), ServiceTypes::Wheels);
        // A car with every wheel on is as good as gone: it leaves and pays, so it is not kept.
        const int fitted = car ? car->wheelsReplacedCount : -1;
        KeepInt(BayKey(bay->sceneObject()->id()), fitted >= 0 && fitted < kWheels ? fitted : -1);
    }
}

RS_REGISTER_TYPE(ServiceRestore)
