#pragma once
// Keeps the job under way across a quit: the car on the hook, the tyres the truck carries, for each
// repair bay the wheels car on its lift with the wheels already fitted, and for each fuel station
// its waiting car. What stands is written into the preference
// store as it changes (it reaches the file with the game's next save, a pause or the quit) and is
// put back on the next start, once the progression has shown its steps. A saved entry that does not
// match the scene (a bay that is not there or not shown, a count out of range) is ignored with a
// warning.
//
// Keys: "ServiceCarriedTyres" (0..the carrier's capacity), "ServiceBay_<bay object id>" (the
// wheels fitted on the docked car, 0..3; absent when the bay is free) and "ServiceFuel_<station
// object id>" (1 while a fuel car waits there), "ServiceHooked" (the service kind of the car on
// the hook, as a number).
#include <map>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Routine.h"

class Station_Fuel;
class Vexa_RepairStation;
class Vexa_TowableObject;

class ServiceRestore : public rs::Behaviour {
public:
    static constexpr const char* kCarriedTyresKey = "ServiceCarriedTyres";
    static constexpr const char* kHookedKey = "ServiceHooked";  // the kind of the car on the hook
    static std::string BayKey(int64_t bayId) { return "ServiceBay_" + std::to_string(bayId); }

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;
    // Both come before the store is written to the file, so the file holds the job as it stands.
    void OnPause(bool paused) override;
    void OnQuit() override;

private:
    rs::Routine Restore();
    rs::Routine RefitWheels(rs::Ref<Vexa_TowableObject> car, int fitted);
    void RestoreTyres();
    void RestoreBay(Vexa_RepairStation& bay, int fitted);
    void RestoreFuel(Station_Fuel& station);
    void RestoreHooked();
    void Keep();
    void KeepInt(const std::string& key, int value);  // -1 deletes the key

    bool restored_ = false;             // the saved job is back (or there was none)
    std::map<std::string, int> kept_;   // what was last put in the store
    float keepTimer_ = 0;
};
