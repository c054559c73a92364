// Shared data assets: one instance per asset shared by every holder, the resets on load, and
// FloatReference reading and writing either its constant or the shared variable.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "shell/AnimationArray.h"
#include "shell/BoolVariable.h"
#include "shell/ENUMLanes.h"
#include "shell/FloatReference.h"
#include "shell/FloatVariable.h"
#include "shell/IntVariable.h"
#include "shell/ListVariable.h"

namespace rs::testing {

// A behaviour holding a FloatReference, as a game class would.
class SpeedHolder : public Behaviour {
public:
    FloatReference speed;
    void Reflect(Fields& f) override { f("speed", speed); }
};
// Lets the scene texts below create the class by its name, as in {"type": "SpeedHolder"}; the
// "speed" object in their fields then reaches the member through Reflect.
RS_REGISTER_TYPE(SpeedHolder)

namespace {

TEST(DataAssets, FlagAndLaneResetOnLoadOtherValuesKeepTheirData) {
    ShellScene s(R"({ "assets": [
        {"id": "f", "type": "FloatVariable", "fields": {"Value": 2.5}},
        {"id": "i", "type": "IntVariable", "fields": {"Value": -7}},
        {"id": "b", "type": "BoolVariable", "fields": {"Value": true}},
        {"id": "lane", "type": "ENUMLanes", "fields": {"CurrentLane": "RIGHT"}},
        {"id": "notes", "type": "ListVariable", "fields": {"Notes": [1, 2]}},
        {"id": "wave", "type": "AnimationClip", "fields": {"length": 1}},
        {"id": "clips", "type": "AnimationArray", "fields": {"Clips": ["wave", "wave"]}} ],
      "objects": [ {"id": 1, "name": "A"}, {"id": 2, "name": "B"} ] })");
    EXPECT_FLOAT_EQ(s.AssetOf<FloatVariable>("f")->Value, 2.5f);
    EXPECT_EQ(s.AssetOf<IntVariable>("i")->Value, -7);
    // The file says true and RIGHT, so false and CENTER can only come from the resets. The 2.5 and
    // -7 read just above show that fields from the file do reach the assets.
    EXPECT_FALSE(s.AssetOf<BoolVariable>("b")->Value);
    EXPECT_EQ(s.AssetOf<ENUMLanes>("lane")->CurrentLane, ENUMLanes::Lanes::CENTER);
    auto* notes = s.AssetOf<ListVariable>("notes");
    ASSERT_EQ(notes->Notes.size(), 2u);
    // The asset names objects by id, and [1, 2] makes index 1 object 2, which is destroyed next to
    // test the weak entry.
    EXPECT_EQ(notes->Notes[1].Get(), s.Obj(2));
    s.engine.DestroyNow(s.Obj(2));
    EXPECT_FALSE(notes->Notes[1]);  // weak: a destroyed entry reads as none
    auto* clips = s.AssetOf<AnimationArray>("clips");
    ASSERT_EQ(clips->Clips.size(), 2u);
    // Naming one clip twice keeps both slots, and the second points to the asset itself, not to a
    // copy.
    EXPECT_EQ(clips->Clips[1].Get(), s.AssetOf<AnimationClip>("wave"));
}

TEST(DataAssets, FloatReferenceSharesItsVariableWithEveryHolderIncludingClones) {
    ShellScene s(R"({ "assets": [ {"id": "shared", "type": "FloatVariable", "fields": {"Value": 1.5}} ],
      "objects": [
        {"id": 1, "name": "A", "components": [ {"type": "SpeedHolder",
            "fields": {"speed": {"useConstant": false, "Variable": "shared"}}} ]},
        {"id": 2, "name": "B", "components": [ {"type": "SpeedHolder",
            "fields": {"speed": {"useConstant": false, "Variable": "shared"}}} ]},
        {"id": 3, "name": "C", "components": [ {"type": "SpeedHolder",
            "fields": {"speed": {"ConstantValue": 7, "Variable": "shared"}}} ]} ] })");
    auto* a = s.Obj(1)->GetBehaviour<SpeedHolder>();
    auto* b = s.Obj(2)->GetBehaviour<SpeedHolder>();
    auto* c = s.Obj(3)->GetBehaviour<SpeedHolder>();
    // Cloned while the variable still holds 1.5, so the 3 expected of it below shows that the
    // clone refers to the same variable and did not copy its value.
    auto* clone = s.engine.Clone(s.Obj(2))->GetBehaviour<SpeedHolder>();
    EXPECT_FLOAT_EQ(b->speed.Value(), 1.5f);

    a->speed.SetValue(3);
    for (SpeedHolder* h : {a, b, clone}) EXPECT_FLOAT_EQ(h->speed.Value(), 3.0f);
    EXPECT_FLOAT_EQ(s.AssetOf<FloatVariable>("shared")->Value, 3.0f);
    EXPECT_FLOAT_EQ(c->speed.Value(), 7.0f);  // a constant ignores the variable it names

    // On a constant holder SetValue changes its own ConstantValue, 7 to 9; the shared variable
    // stays at 3, which A still reads.
    c->speed.SetValue(9);
    EXPECT_FLOAT_EQ(c->speed.ConstantValue, 9.0f);
    EXPECT_FLOAT_EQ(a->speed.Value(), 3.0f);
}

TEST(DataAssets, FloatReferenceWithoutItsVariableReportsAndFallsBackToTheConstant) {
    LogCapture log;
    FloatReference r;
    r.useConstant = false;
    r.ConstantValue = 4;
    EXPECT_FLOAT_EQ(r.Value(), 4.0f);
    r.SetValue(5);
    EXPECT_FLOAT_EQ(r.ConstantValue, 5.0f);
    // One error from the read and one from the write. Neither call fails outright: reading gives
    // ConstantValue, 4, and writing stores 5 there, so a reference without its variable goes on
    // working as a constant.
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_NE(log.errors()[0].find("no Variable"), std::string::npos);
}

}  // namespace
}  // namespace rs::testing
