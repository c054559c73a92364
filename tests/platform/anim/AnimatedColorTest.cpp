// Animated colours reach what draws the object: a mesh renderer's own material instance (not the
// shared material), and a UI graphic's colour, where only the animated channels change.
#include <gtest/gtest.h>

#include "platform/anim/AnimatedColor.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

AnimatorState ColourState(AnimatedProperty property, std::vector<Keyframe> keys) {
    AnimatorState s;
    s.name = "Fade";
    s.length = 1;
    AnimationTrack t;
    t.property = property;
    t.keys = std::move(keys);
    s.tracks.push_back(t);
    return s;
}

TEST(AnimatedColorAppliers, MeshRendererGetsTheColourOnItsOwnMaterialInstance) {
    Engine engine;
    Material shared(MaterialShader::Unlit, Color(1, 0, 0, 1));
    SceneObject* g = engine.CreateSceneObject("Sign");
    auto* renderer = g->AddBehaviour<MeshRenderer>();
    renderer->SetSharedMaterial(&shared);
    auto* anim = g->AddBehaviour<Animator>();
    anim->states.push_back(ColourState(AnimatedProperty::Color, {{0, {0, 0, 1, 1}}, {1, {0, 1, 0, 1}}}));
    ASSERT_TRUE(anim->Play("Fade", -1, 0.5f));
    RunFrames(engine, 1);
    EXPECT_EQ(renderer->material()->color(), Color(0, 0.5f, 0.5f, 1));
    EXPECT_EQ(shared.color(), Color(1, 0, 0, 1)) << "the shared material is untouched";
}

TEST(AnimatedColorAppliers, AlphaTrackFadesAUiTextAndKeepsTheColourCodeGaveIt) {
    Engine engine;
    SceneObject* g = engine.CreateSceneObject("Praise");
    auto* text = g->AddBehaviour<Text>();
    text->color = Color(0.2f, 0.4f, 1, 1);  // picked by game code when the pop-up spawns
    auto* anim = g->AddBehaviour<Animator>();
    anim->states.push_back(ColourState(AnimatedProperty::ColorA, {{0, {1}}, {1, {0}}}));
    ASSERT_TRUE(anim->Play("Fade", -1, 0.75f));
    RunFrames(engine, 1);
    EXPECT_EQ(text->color, Color(0.2f, 0.4f, 1, 0.25f));
    text->color.r = 0.9f;  // changed again by code mid-fade
    anim->Play("Fade", -1, 1);
    RunFrames(engine, 1);
    EXPECT_EQ(text->color, Color(0.9f, 0.4f, 1, 0));
}

}  // namespace
}  // namespace rs::testing
