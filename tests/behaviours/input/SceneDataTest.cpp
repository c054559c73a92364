// What scene files see of the input and effect behaviours: every type by name, every field by its
// name with its default, and bad values reported with the object and the field.
#include <string>

#include "BehaviourFixture.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

namespace rs::testing {
namespace {

// Pins down how behaviours look from a scene file. One suite looks each type up in the registry,
// builds a bare instance and compares its saved fields with the JSON written in the case. The
// other loads a scene holding one bad value and reads the error text. Renaming a field, adding one
// or changing a default therefore needs the matching case changed as well.
struct DefaultsCase {
    const char* type;
    const char* fields;  // every reflected field with its default, in declared order
};

void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.type; }

class Defaults : public ::testing::TestWithParam<DefaultsCase> {};

// The instance is made without a scene or an owning object, so constructing and reflecting it must
// not rely on either. The fields are compared as a whole, so a missing or an extra one fails just
// like a wrong default.
TEST_P(Defaults, EveryFieldByNameInOrder) {
    const DefaultsCase& c = GetParam();
    const TypeInfo* info = TypeRegistry::Get().Find(c.type);
    // Fatal, because the pointer is dereferenced on the next line.
    ASSERT_NE(info, nullptr) << c.type << " is not registered";
    ASSERT_TRUE(info->makeBehaviour);
    auto b = info->makeBehaviour();
    Fields f;
    b->Reflect(f);
    EXPECT_EQ(SaveRecordFields(f), Json::parse(c.fields)) << c.type;
}

// Float defaults are written as the double that the float widens to: 0.05f becomes
// 0.05000000074505806, and a plain 0.05 would not compare equal. An empty object states that the
// type exposes no fields at all.
INSTANTIATE_TEST_SUITE_P(
    Input, Defaults,
    ::testing::Values(
        DefaultsCase{"DragMouseToMove", R"({"xAxis": true, "yAxis": false, "zAxis": true, "sensitivity": 1.0,
            "hasMinDragThreshold": 0.0, "minDragThreshold": 0.0, "xClampMin": 0.0, "yClampMin": 0.0, "zClampMin": 0.0,
            "xClampMax": 0.0, "yClampMax": 0.0, "zClampMax": 0.0, "isDragged": false, "initialPos": [0.0, 0.0, 0.0],
            "initialSensitivity": 0.0, "curSensitivity": 0.0, "canLookAt": false, "canMove": true, "rb": null,
            "mOffset": [0.0, 0.0, 0.0], "mZCoord": 0.0, "velo": [0.0, 0.0, 0.0], "smoothTime": 0.05000000074505806})"},
        DefaultsCase{"GrabObjectToMove", R"({"xAxis": true, "yAxis": false, "zAxis": true, "sensitivity": 1.0,
            "isDragged": false, "target": null, "rb": null, "mOffset": [0.0, 0.0, 0.0], "mZCoord": 0.0,
            "clampXPos": false, "clampYPos": false, "clampZPos": false, "clampXMin": 0.0, "clampYMin": 0.0,
            "clampZMin": 0.0, "clampXMax": 0.0, "clampYMax": 0.0, "clampZMax": 0.0, "scaleColliderOnDrag": false,
            "initialColliderScale": [0.0, 0.0, 0.0], "col": null, "onDragColliderScale": [0.0, 0.0, 0.0],
            "flickHoldThreshold": 0.20000000298023224, "flickdistanceThreshold": 150.0, "onFlick": [],
            "mouseStartPos": [0.0, 0.0, 0.0], "mouseCurPos": [0.0, 0.0, 0.0], "objectStartPos": [0.0, 0.0, 0.0],
            "touchDuration": 0.0})"},
        DefaultsCase{"FourAxisSwipe", R"({"firstPressPos": [0.0, 0.0], "secondPressPos": [0.0, 0.0],
            "currentSwipe": [0.0, 0.0], "swipeAngle": 0.0})"},
        DefaultsCase{"DragMouseToRotate", "{}"}, DefaultsCase{"RotateClickedObject", "{}"},
        DefaultsCase{"ObjectToMousePosition", "{}"}, DefaultsCase{"CursorScript", "{}"},
        DefaultsCase{"movex", R"({"speed": 1.0, "yspeed": 1.0, "oldY": 0.0})"},
        DefaultsCase{"Waypoints", R"({"waypoints": [], "speed": 1.0, "objectTemplate": null, "numberOfObjects": 5,
            "objects": []})"},
        DefaultsCase{"ClothHandler", R"({"cloth": null, "initialPoints": []})"},
        DefaultsCase{"AddForce", R"({"force": [0.0, 0.0, 0.0]})"}, DefaultsCase{"DestroyScript", "{}"},
        DefaultsCase{"DontDestroy", "{}"}, DefaultsCase{"EulerToNegative", "{}"},
        DefaultsCase{"PlayParticle", R"({"ps": null})"},
        DefaultsCase{"PlayParticleOnTrigger", R"({"objectTag": "Player", "ps": null})"},
        DefaultsCase{"Ragdoll", R"({"root": null})"},
        DefaultsCase{"RandomColor", R"({"colors": []})"},
        DefaultsCase{"RotateAroundPoint", R"({"turnRate": 1.0, "dir": [0.0, 1.0, 0.0], "point": null})"},
        DefaultsCase{"SpawnRope", R"({"partTemplate": null, "parentObject": null, "length": 1,
            "partDistance": 0.20999999344348907, "reset": false, "spawn": false, "snapFirt": false, "snapLast": false})"},
        DefaultsCase{"TextureOffsetter", R"({"scrollX": 0.0, "scrollY": 0.0})"}),
    [](const auto& p) { return std::string(p.param.type); });

struct BadCase {
    const char* name;
    // Pasted as raw JSON into the component list, so it has to be one complete object.
    const char* component;  // one behaviour entry on object 10
    const char* mentions;   // the field the error names
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadValues : public BehaviourScene, public ::testing::WithParamInterface<BadCase> {};

// The message must contain both the object's name, Toy, and the field, so that whoever edits a
// scene can find the entry. Only SceneError is caught; any other exception escapes the handler and
// fails the test.
TEST_P(BadValues, AreReportedWithTheObjectAndTheField) {
    const BadCase& c = GetParam();
    try {
        Load(std::string(R"({"id": 10, "name": "Toy", "components": [)") + c.component + "]}");
        // Reached only when the load accepts the bad value. FAIL records the failure and returns
        // from the test.
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Toy"), std::string::npos) << what;
        EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
    }
}

// Each case is refused for a single reason: a negative time or count, a part distance of zero, a
// length that is too large, or a key that no field declares. The last one shows that unknown keys
// are reported rather than skipped; the declared key is snapFirt, and the error has to quote the
// key as the scene wrote it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadValues,
    ::testing::Values(
        BadCase{"NegativeSmoothTime", R"({"type": "DragMouseToMove", "fields": {"smoothTime": -1}})", "smoothTime"},
        BadCase{"NegativeFlickTime", R"({"type": "GrabObjectToMove", "fields": {"flickHoldThreshold": -0.1}})",
                "flickHoldThreshold"},
        BadCase{"NegativeCount", R"({"type": "Waypoints", "fields": {"numberOfObjects": -1}})", "numberOfObjects"},
        BadCase{"ZeroPartDistance", R"({"type": "SpawnRope", "fields": {"partDistance": 0}})", "partDistance"},
        BadCase{"RopeTooLong", R"({"type": "SpawnRope", "fields": {"length": 1001}})", "length"},
        BadCase{"MisspeltField", R"({"type": "SpawnRope", "fields": {"snapFirst": true}})", "snapFirst"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rs::testing
