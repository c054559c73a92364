// Scene data the stations cannot work without is refused at load, naming the object and field.
#include <gmock/gmock.h>

#include "StationsFixture.h"

namespace stations_test {
namespace {

// One broken "components" array and the fragments its load error has to contain; the test supplies
// the rest of the scene.
struct BadData {
    const char* name;
    const char* components;  // of the object "Garage/Station" (id 2); object 3 is a plain child
    std::vector<const char*> mustMention;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const BadData& c, std::ostream* os) { *os << c.name; }

class StationSceneData : public ::testing::TestWithParam<BadData> {};

TEST_P(StationSceneData, IsRefusedWithTheObjectAndTheField) {
    const BadData& c = GetParam();
    Engine engine;
    // The components text is spliced in unquoted, so each case must be a complete JSON array.
    // Object 3 and template 9 exist in every case, so a reference to them resolves and is refused
    // for what it points at.
    const std::string scene = std::string(R"({"objects": [{"id": 1, "name": "Garage", "children": [
        {"id": 2, "name": "Station", "components": )") + c.components + R"(,
         "children": [{"id": 3, "name": "Part", "components": [{"type": "BoxCollider"}]}]}]}],
      "templates": [{"id": 9, "name": "Crate"}]})";
    try {
        SceneLoader::LoadText(engine, scene, "garage.json");
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        // Each fragment is looked for separately, so their order in the message does not matter.
        for (const char* m : c.mustMention) EXPECT_THAT(e.what(), ::testing::HasSubstr(m));
    }
}

// Case names become test name suffixes, so they must be unique and purely alphanumeric. In the
// pump case "col" names object 3, which does have a BoxCollider but is not the pump's own object
// 2.
INSTANTIATE_TEST_SUITE_P(
    Stations, StationSceneData,
    ::testing::Values(
        BadData{"TyreStationWithoutTemplate", R"([{"type": "Station_Tire", "fields": {"spawnPoint": 3}}])",
                {"\"Garage/Station\"", "Station_Tire", "\"tireTemplate\": not set"}},
        BadData{"TyreTemplateThatIsNoTyre", R"([{"type": "Station_Tire", "fields": {"tireTemplate": 9, "spawnPoint": 3}}])",
                {"\"tireTemplate\"", "\"Crate\"", "Service_Collectible of type Wheels"}},
        BadData{"PumpVolumeOnAnotherObject",
                R"([{"type": "BoxCollider"}, {"type": "Service_Collectible", "fields": {"itemType": "Fuel"}},
                    {"type": "Service_Pump", "fields": {"pumpObj": 2, "col": 3}}])",
                {"\"Garage/Station\"", "Service_Pump", "\"col\"", "\"Part\""}},
        BadData{"WorkerWithoutHoldPoint", R"([{"type": "Staff_Controller", "fields": {"pumpHoldPoint": 3}}])",
                {"Staff_Controller", "\"wheelHoldPoint\": not set"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace stations_test
