// Two engines alive at once, each with its own camera, sun, scene lighting and drawn objects: each
// engine's frame is drawn from its own camera and lit by its own sun, with only its own objects,
// whichever engine is current; the static helpers game code calls answer for the current engine;
// and when one engine goes, the other's frame holds nothing of it.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderList.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneLighting.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"

namespace rs {
namespace {

constexpr float kFrame = 1 / 60.f;

// One engine's little scene; everything in it is told apart from the other's by position or colour.
struct World {
    explicit World(int which) : mesh(ProceduralMesh::Box()), engine(std::make_unique<Engine>()) {
        Engine& e = *engine;
        const float x = which == 0 ? -5.f : 5.f;
        const Color tint = which == 0 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
        render = &e.GetSystem<RenderSystem>();
        SceneObject* c = e.CreateSceneObject("Camera");
        camera = c->AddBehaviour<Camera>();
        camera->main = true;
        c->transform()->SetPosition({x, 1, -10});
        SceneObject* sun = e.CreateSceneObject("Sun");
        light = sun->AddBehaviour<Light>();
        light->color = tint;
        lighting = sun->AddBehaviour<SceneLighting>();
        lighting->environment.fogColor = tint;
        SceneObject* box = e.CreateSceneObject("Box");
        box->transform()->SetPosition({x, 0, 0});
        renderer = box->AddBehaviour<MeshRenderer>();
        renderer->mesh = mesh.get();
        text = box->AddBehaviour<WorldText>();
        text->text = which == 0 ? "first" : "second";
        sprite = box->AddBehaviour<SpriteRenderer>();
        sprite->color = tint;
    }
    Vec3 at() const { return renderer->transform()->position(); }

    std::unique_ptr<Mesh> mesh;  // outlives the engine whose renderer draws it
    std::unique_ptr<Engine> engine;
    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
    SceneLighting* lighting = nullptr;
    MeshRenderer* renderer = nullptr;
    WorldText* text = nullptr;
    SpriteRenderer* sprite = nullptr;
};

// What `w`'s render system collects is `w`'s scene and nothing else.
void ExpectDrawsOnlyOwn(World& w) {
    RenderList list;
    w.render->CollectDraws(list);
    EXPECT_EQ(list.camera.position, w.camera->transform()->position());
    ASSERT_TRUE(list.hasLight);
    EXPECT_EQ(list.light.color, w.light->color);
    EXPECT_EQ(list.environment.fogColor, w.lighting->environment.fogColor);
    ASSERT_EQ(list.meshes.size(), 1u);
    EXPECT_EQ(list.meshes[0].mesh, w.mesh.get());
    EXPECT_EQ(Vec3(list.meshes[0].localToWorld[3]), w.at());
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.texts[0].text, w.text->text);
    ASSERT_EQ(list.sprites.size(), 1u);
    EXPECT_EQ(list.sprites[0].color, w.sprite->color);

    Engine& e = *w.engine;
    EXPECT_EQ(Camera::Main(e), w.camera);
    EXPECT_EQ(Light::Main(e), w.light);
    EXPECT_EQ(SceneLighting::Current(e), w.lighting);
}

// The helpers without an engine answer for the current one.
void ExpectStaticHelpersFollow(World& current) {
    ASSERT_EQ(&Engine::Current(), current.engine.get());
    EXPECT_EQ(Camera::Main(), current.camera);
    EXPECT_EQ(Light::Main(), current.light);
    EXPECT_EQ(SceneLighting::Current(), current.lighting);
    EXPECT_EQ(MeshRenderer::Enabled(), std::vector<MeshRenderer*>{current.renderer});
    EXPECT_EQ(WorldText::Enabled(), std::vector<WorldText*>{current.text});
    EXPECT_EQ(SpriteRenderer::Enabled(), std::vector<SpriteRenderer*>{current.sprite});
}

TEST(TwoEnginesRender, EachDrawsAndLightsWithItsOwnWhicheverIsCurrent) {
    std::array<World, 2> worlds{World(0), World(1)};
    for (int current : {0, 1}) {
        SCOPED_TRACE(current == 0 ? "first engine current" : "second engine current");
        worlds[current].engine->Step(kFrame);
        ExpectStaticHelpersFollow(worlds[current]);
        for (World& w : worlds) ExpectDrawsOnlyOwn(w);
    }
    // Turning one engine's objects off while the other is current takes them out of the first's
    // frame alone.
    worlds[1].engine->Step(kFrame);
    worlds[0].camera->SetEnabled(false);
    worlds[0].light->sceneObject()->SetActive(false);
    worlds[0].renderer->SetEnabled(false);
    RenderList list;
    worlds[0].render->CollectDraws(list);
    EXPECT_FALSE(list.hasLight);
    EXPECT_TRUE(list.meshes.empty());
    EXPECT_EQ(Camera::Main(*worlds[0].engine), nullptr);
    ExpectDrawsOnlyOwn(worlds[1]);
}

// Either engine may go first; the one left must hold nothing of it (under the sanitizers a
// pointer kept into the gone engine's scene shows here).
class TwoEnginesRenderAfterOneGoes : public ::testing::TestWithParam<int> {};

TEST_P(TwoEnginesRenderAfterOneGoes, TheOtherDrawsOnlyItsOwn) {
    const int gone = GetParam(), kept = 1 - gone;
    std::array<World, 2> worlds{World(0), World(1)};
    worlds[gone].engine->Step(kFrame);  // the one to go is current as it goes
    ExpectDrawsOnlyOwn(worlds[kept]);
    worlds[gone].engine.reset();
    worlds[kept].engine->Step(kFrame);
    ExpectStaticHelpersFollow(worlds[kept]);
    ExpectDrawsOnlyOwn(worlds[kept]);
    // A frame of its own collects the same; nothing of the gone engine is read on the way.
    for (int i = 0; i < 3; ++i) worlds[kept].engine->Step(kFrame);
    ExpectDrawsOnlyOwn(worlds[kept]);
}

INSTANTIATE_TEST_SUITE_P(EitherFirst, TwoEnginesRenderAfterOneGoes, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == 0 ? std::string("FirstGoes") : std::string("SecondGoes");
                         });

}  // namespace
}  // namespace rs
