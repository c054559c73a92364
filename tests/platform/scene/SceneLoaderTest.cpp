// Scene files: prefabs with overrides, ids, and errors that say where.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/Recorder.h"
#include "platform/core/SceneOrder.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/StateDump.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Feeds scene JSON to the loader in a fresh engine, then checks what came out: ids, resolved
// references, live lists, or the error text. Scenes are mostly inline strings, and the options
// returned here name the folder that their prefab paths are looked up in. Recorder is the probe
// behaviour: its label, count and reference fields show what was loaded, and its journal shows
// whether hooks ran. Malformed scenes share one parameterised test fed from a table. The build
// list tests install a list first and then load by index, either at once or at the end of a step,
// and the dump tests read a loaded scene back as JSON.
SceneLoadOptions Fixtures() { return {SourceDir() + "/tests/fixtures/prefabs"}; }

TEST(SceneLoader, PrefabInstancesGetDerivedIdsLocalReferencesAndOverrides) {
    Engine engine;
    // The hub refers to 7002, an id written nowhere in the text and belonging to an object listed
    // later, so references can be resolved only once all objects, prefab contents included, exist.
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 1, "name": "Hub", "components": [ {"type": "Recorder", "fields": {"label": "hub", "other": 7002}} ] },
      { "id": 7, "prefab": "zone.json", "name": "WheelsZone", "transform": {"position": [3, 0, 0]},
        "overrides": { "2": { "name": "Price", "components": { "Recorder": { "fields": { "count": 5, "other": 1 } } } } } },
      { "id": 8, "prefab": "zone.json", "active": false } ] })", "fixture", Fixtures());
    SceneObject* zone = engine.FindById(7);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->name(), "WheelsZone");
    EXPECT_EQ(zone->transform()->position(), Vec3(3, 0, 0));
    // An object inside a prefab gets an id made from the instance's and its own: 7 and local 2
    // give 7002, and 8 and local 2 give 8002, so two instances of one prefab do not collide.
    SceneObject* label = engine.FindById(7002);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->name(), "Price");
    // Inside the prefab, local id 2 meant this instance's label; the override's 1 means the scene's Hub.
    EXPECT_EQ(zone->GetBehaviour<Recorder>()->other.Get(), label);
    EXPECT_EQ(label->GetBehaviour<Recorder>()->other.Get(), engine.FindById(1));
    EXPECT_EQ(label->GetBehaviour<Recorder>()->count, 5);
    EXPECT_EQ(engine.FindById(1)->GetBehaviour<Recorder>()->other.Get(), label);
    EXPECT_FALSE(engine.FindById(8)->active());
    // The second instance has no overrides, so its label still points where the prefab says: at
    // the instance's root, which carries the instance's own id 8.
    EXPECT_EQ(engine.FindById(8002)->GetBehaviour<Recorder>()->other.Get(), engine.FindById(8));
}

// "A" stands before "B" in the file and must still get an id above 40, so the loader has to know
// the ids written in the file before it hands out new ones. Objects created after the load carry
// on from there.
TEST(SceneLoader, ObjectsWithoutIdsGetFreshOnesAboveTheFilesIds) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({ "objects": [ {"name": "A"}, {"id": 40, "name": "B"}, {"name": "C"} ] })");
    EXPECT_GT(engine.Find("A")->id(), 40);
    EXPECT_GT(engine.Find("C")->id(), 40);
    EXPECT_NE(engine.Find("A")->id(), engine.Find("C")->id());
    EXPECT_GT(engine.CreateSceneObject("D")->id(), engine.Find("C")->id());
}

// One malformed scene. The name becomes part of the test's name, so it must be unique and made of
// letters and digits. The mustMention strings must all occur in the error text, in whatever order.
struct BadCase {
    const char* name;
    const char* json;
    std::vector<const char*> mustMention;
};

class SceneErrors : public ::testing::TestWithParam<BadCase> {};

// A load that fails must throw SceneError, with the given file name at the start of its text, and
// must leave the engine as empty as it was. The last two checks run after the catch, so they cover
// every row of the table.
TEST_P(SceneErrors, NameTheFileTheObjectAndTheField) {
    Engine engine;
    // Emptied first, so that the check at the end speaks for this load alone.
    Journal().clear();
    const BadCase& c = GetParam();
    try {
        SceneLoader::LoadText(engine, c.json, "scenes/broken.json", Fixtures());
        // FAIL returns from the test, so a scene that loads after all is reported once, without
        // the checks below.
        FAIL() << "loaded a broken scene";
    } catch (const SceneError& e) {
        std::string what = e.what();
        EXPECT_THAT(what, ::testing::StartsWith("scenes/broken.json")) << what;
        for (const char* m : c.mustMention) EXPECT_THAT(what, ::testing::HasSubstr(m));
    }
    EXPECT_TRUE(Journal().empty()) << "no hook runs for a half-built scene";
    EXPECT_TRUE(engine.scene().roots().empty());
}

// Each row breaks one rule of the format and lists what the message needs for finding the spot:
// the object's path, the field, the bad value. In UnknownField the text "label" does not occur
// within the misspelt "lable", so the message must also name the field that does exist. In
// DuplicateId both holders of id 3 must be named.
const BadCase kBadCases[] = {
    {"BadJson", R"({ "objects": [ {"name": "A",} ] )", {"not valid JSON", "line 1"}},
    {"UnknownType", R"({ "objects": [ {"id": 1, "name": "Car", "components": [ {"type": "Nope"} ]} ] })",
     {"\"Car\"", "Nope", "unknown behaviour type"}},
    {"UnknownField",
     R"({ "objects": [ {"id": 1, "name": "Car", "children": [ {"id": 2, "name": "Wheel",
         "components": [ {"type": "Recorder", "fields": {"lable": "x"}} ]} ]} ] })",
     {"\"Car/Wheel\"", "(id 2)", "Recorder", "\"lable\"", "unknown field", "label"}},
    {"WrongValueType",
     R"({ "objects": [ {"id": 1, "name": "Car", "components": [ {"type": "Recorder", "fields": {"count": "three"}} ]} ] })",
     {"\"Car\"", "\"count\"", "expected a whole number, got a string"}},
    {"DanglingReference",
     R"({ "objects": [ {"id": 1, "name": "Car", "components": [ {"type": "Recorder", "fields": {"other": 99}} ]} ] })",
     {"\"Car\"", "\"other\"", "no object with id 99"}},
    {"ReferenceToObjectWithoutTheBehaviour",
     R"({ "objects": [ {"id": 1, "name": "Car", "components": [ {"type": "Recorder", "fields": {"peer": 2}} ]},
                       {"id": 2, "name": "Empty"} ] })",
     {"\"peer\"", "\"Empty\"", "has no behaviour"}},
    {"DuplicateId", R"({ "objects": [ {"id": 3, "name": "A"}, {"id": 3, "name": "B"} ] })", {"\"B\"", "id 3", "\"A\""}},
    {"UnknownObjectKey", R"({ "objects": [ {"id": 1, "name": "A", "colour": 3} ] })", {"\"colour\""}},
    {"BadTransform", R"({ "objects": [ {"id": 1, "name": "A", "transform": {"position": [1, 2]}} ] })",
     {"\"A\"", "transform", "[x, y, z]"}},
    {"BadListener",
     R"({ "objects": [ {"id": 1, "name": "A", "components": [ {"type": "Recorder", "fields": {
         "onPoke": [ {"target": 1, "type": "Recorder", "method": "Explode"} ]}} ]} ] })",
     {"\"onPoke\"", "Recorder.Explode"}},
    {"MissingPrefab", R"({ "objects": [ {"id": 1, "prefab": "nowhere.json"} ] })", {"nowhere.json", "not found"}},
    {"PrefabOutsideItsFolder", R"({ "objects": [ {"id": 1, "prefab": "../scenes/build.json"} ] })", {"inside the prefab folder"}},
    {"PrefabLoop", R"({ "objects": [ {"id": 1, "prefab": "loop.json"} ] })", {"contains itself"}},
    {"RejectedByTheBehavioursOwnCheck",
     R"({ "objects": [ {"id": 1, "name": "Car", "components": [ {"type": "Recorder", "fields": {"count": -1}} ]} ] })",
     {"\"Car\"", "Recorder", "\"count\": must not be negative"}},
    {"OverrideOfMissingObject", R"({ "objects": [ {"id": 1, "prefab": "zone.json", "overrides": {"9": {"name": "X"}}} ] })",
     {"overrides[\"9\"]", "no object with local id 9"}},
};

// Names each test after its row, so a failure reads as BadJson or PrefabLoop instead of a row
// number.
INSTANTIATE_TEST_SUITE_P(All, SceneErrors, ::testing::ValuesIn(kBadCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The build list over three fixture scenes of platform types only, so no game is needed.
TEST(BuildList, BuildListScenesLoadAndABrokenLoadKeepsTheCurrentScene) {
    Engine engine;
    BuildList::Install(engine, SourceDir() + "/tests/fixtures/buildlist");
    EXPECT_EQ(BuildList::sceneCount(), 3);
    // The loop ends with scene 2 loaded; the name check and the failed load below both rely on
    // that.
    for (int i = 0; i < 3; ++i) {
        BuildList::LoadSceneNow(engine, i);
        EXPECT_EQ(BuildList::activeSceneBuildIndex(), i);
    }
    EXPECT_EQ(BuildList::activeSceneName(), "puzzle");
    LogCapture log;
    // With three scenes the valid indices are 0 to 2. The request for 7 is followed by a step
    // because deferred loads are carried out there; the scene at index 2 must still be the active
    // one afterwards.
    BuildList::LoadScene(7);
    engine.Step(1 / 60.f);
    EXPECT_EQ(BuildList::activeSceneBuildIndex(), 2);
    EXPECT_TRUE(log.Contains("not in the build list"));
}

TEST(BuildList, DeferredLoadHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
    Engine engine;
    BuildList::Install(engine, SourceDir() + "/tests/fixtures/buildlist");
    BuildList::LoadSceneNow(engine, 1);
    SceneObject* keeper = engine.CreateSceneObject("Keeper");
    auto* rec = keeper->AddBehaviour<Recorder>();
    engine.KeepAcrossLoads(keeper);
    // A Ref turns false once its object is destroyed, so it can be tested after the load, when a
    // plain pointer to the old camera would dangle.
    Ref<SceneObject> sceneObject = engine.Find("Camera");
    BuildList::LoadScene(2);
    EXPECT_EQ(BuildList::activeSceneBuildIndex(), 1) << "not before the frame ends";
    engine.Step(1 / 60.f);
    EXPECT_EQ(BuildList::activeSceneBuildIndex(), 2);
    EXPECT_FALSE(sceneObject);
    // Compares addresses: the kept object must be the same one, not a copy made in the new scene.
    EXPECT_EQ(engine.Find("Keeper"), keeper);
    EXPECT_EQ(engine.FindFirst<Recorder>(), rec);
}

// The live list of a type over scene loads: file order for what loads active, nothing for
// templates, inactive objects' behaviours once they wake; a load drops the old scene's but for
// those kept across loads. And the engine's walk of a loaded scene is its scene order.
TEST(SceneLoader, LiveListsFollowLoadsAndTheWalkIsTheSceneOrder) {
    Engine engine;
    // Reads the live list afresh at each call, so the same helper shows the order before and after
    // every change.
    auto labels = [&] {
        std::vector<std::string> out;
        for (Recorder* r : engine.Live<Recorder>()) out.push_back(r->label);
        return out;
    };
    auto load = [&](const char* text) { SceneLoader::LoadText(engine, text, "fixture", Fixtures()); };
    load(R"({ "objects": [
      { "id": 1, "name": "A", "components": [ {"type": "Recorder", "fields": {"label": "a"}} ],
        "children": [ { "id": 2, "name": "A1", "active": false,
                        "components": [ {"type": "Recorder", "fields": {"label": "a1"}} ] },
                      { "id": 3, "name": "A2", "components": [ {"type": "Recorder", "fields": {"label": "a2"}} ] } ] },
      { "id": 4, "name": "B", "components": [ {"type": "Recorder", "fields": {"label": "b"}},
                                              {"type": "Recorder", "fields": {"label": "b'"}} ] } ],
      "templates": [ { "id": 9, "name": "T", "components": [ {"type": "Recorder", "fields": {"label": "t"}} ] } ] })");
    // "a1" is missing because its object is inactive, and "t" because it belongs to a template.
    EXPECT_THAT(labels(), ::testing::ElementsAre("a", "a2", "b", "b'"));
    engine.FindById(2)->SetActive(true);
    // The list goes by when a behaviour went live, not by place in the tree: "a1" joins at the end
    // although its object stands before that of "a2".
    EXPECT_THAT(labels(), ::testing::ElementsAre("a", "a2", "b", "b'", "a1"));

    engine.KeepAcrossLoads(engine.FindById(4));
    // Uses ids 1 and 2 again, which the dropped scene's objects held; the kept object has id 4, so
    // nothing clashes.
    load(R"({ "objects": [ { "id": 1, "name": "C", "components": [ {"type": "Recorder", "fields": {"label": "c"}} ],
      "children": [ { "id": 2, "name": "C1", "components": [ {"type": "Recorder", "fields": {"label": "c1"}} ] } ] } ] })");
    // The kept behaviours never left the list, so they stay ahead of the newly loaded ones.
    EXPECT_THAT(labels(), ::testing::ElementsAre("b", "b'", "c", "c1"));

    std::vector<SceneObject*> walk;
    engine.VisitAll(true, [&](SceneObject* g) {
        walk.push_back(g);
        return true;
    });
    // Sorted from the reverse of the walk, so that the sort has to do the ordering itself.
    std::vector<SceneObject*> sorted(walk.rbegin(), walk.rend());
    SortInSceneOrder(engine, sorted);
    EXPECT_EQ(sorted, walk);
    ASSERT_EQ(walk.size(), 3u);
    // The walk is C, C1, B, so this compares C1 with the kept B. Scene order puts the kept object
    // last, while the live list above has its behaviours first; the two orders must not be taken
    // for one another.
    EXPECT_TRUE(ComesBefore(engine, *walk[1], *walk[2])) << "the loaded scene's objects before the kept one";
}

TEST(StateDump, ListsEveryObjectWithPathPoseAndFields) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 1, "name": "Truck", "tag": "Player", "transform": {"position": [1, 0, 2], "rotation": [0, 90, 0]},
        "components": [ {"type": "Recorder", "fields": {"label": "t", "other": 2, "list": [2]}} ],
        "children": [ {"id": 2, "name": "Hook", "active": false} ] } ] })");
    Json d = DumpState(engine);
    // The dump is a flat list with the parent ahead of its child; the tree shows only in the
    // paths. The size is asserted because the lines below index into the list.
    ASSERT_EQ(d["objects"].size(), 2u);
    const Json& truck = d["objects"][0];
    EXPECT_EQ(truck["path"], "Truck");
    EXPECT_EQ(truck["tag"], "Player");
    // The angle has been through the transform's rotation and back, so it is compared with a
    // tolerance.
    EXPECT_NEAR(truck["euler"][1].get<float>(), 90, 1e-3);
    const Json& fields = truck["components"][0]["fields"];
    EXPECT_EQ(truck["components"][0]["type"], "Recorder");
    // References are dumped as the id of their target, and an unset one as null.
    EXPECT_EQ(fields["other"], 2);
    EXPECT_EQ(fields["peer"], nullptr);
    EXPECT_EQ(fields["list"], Json::array({2}));
    EXPECT_EQ(d["objects"][1]["path"], "Truck/Hook");
    EXPECT_EQ(d["objects"][1]["activeInTree"], false);
}

// Run-time state shows in the dump, marked, but a scene file cannot set it and a clone does not
// inherit it (it starts afresh, as the class's own constructor left it).
TEST(StateDump, PrivateFieldsAreDumpedMarkedAndNeitherLoadedNorCloned) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 1, "name": "Truck", "components": [ {"type": "Recorder", "fields": {"count": 3}} ] } ] })");
    auto* rec = engine.FindById(1)->GetBehaviour<Recorder>();
    // Set in code, since a scene file may not set this field; 4 differs from the 0 that a fresh
    // Recorder starts with, so the clone check below can tell a copied value from a new one.
    rec->pokes = 4;
    Json d = DumpState(engine);
    const Json& c = d["objects"][0]["components"][0];
    EXPECT_EQ(c["fields"]["pokes"], 4);
    EXPECT_EQ(c["fields"]["count"], 3);
    // The value stands among the ordinary fields, and this separate list of names is what marks it
    // as private.
    EXPECT_EQ(c["private"], Json::array({"pokes"}));

    SceneObject* copy = engine.Clone(engine.FindById(1));
    EXPECT_EQ(copy->GetBehaviour<Recorder>()->count, 3);
    EXPECT_EQ(copy->GetBehaviour<Recorder>()->pokes, 0);

    // A second engine keeps the refused load apart from the scene already loaded above.
    Engine other;
    try {
        SceneLoader::LoadText(other, R"({ "objects": [
          { "id": 1, "name": "Truck", "components": [ {"type": "Recorder", "fields": {"pokes": 3}} ] } ] })");
        FAIL() << "a private field was accepted from a file";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("pokes"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rs::testing
