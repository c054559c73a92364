// The effects reach the renderer's frame: particles as billboard batches, ropes as tubes along
// their points, cloth as meshes in their object's space, and all of it shows in a real picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/fx/Cloth.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/Rope.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneLoader.h"
#include "support/Picture.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Loads one scene of fixed shapes and checks it at two depths: as the draw data CollectDraws fills
// in, and as pixels of a saved screenshot. Both tests find objects by the ids written in this
// text, and their expected positions, sizes and colours repeat its values, so change them
// together. Zero start speed keeps the particles in place, and the cloth has neither gravity nor a
// pinned edge. The picture test skips itself where offscreen rendering is unavailable.
constexpr const char* kEffects = R"({ "objects": [
  {"id": 1, "name": "Camera", "transform": {"position": [0, 0, -10]},
   "components": [ {"type": "Camera", "fields": {"main": true}} ]},
  {"id": 2, "name": "Sparkles", "transform": {"position": [-2, 2, 0]},
   "components": [ {"type": "ParticleEffect", "fields": {"startSpeed": 0, "rateOverTime": 0, "startSize": 0.6,
      "startLifetime": 5, "sprite": "Square", "additive": true, "startColor": [1, 1, 1, 1], "shape": "Point",
      "bursts": [{"count": 12}]}} ]},
  {"id": 3, "name": "PostA", "transform": {"position": [-3, -3, 0]}},
  {"id": 4, "name": "PostB", "transform": {"position": [3, -3, 0]}},
  {"id": 5, "name": "Rope", "components": [ {"type": "Rope", "fields": {"startAttachment": 3, "endAttachment": 4,
      "restLength": 7, "segments": 10, "thickness": 0.3}} ]},
  {"id": 6, "name": "Banner", "transform": {"position": [1.5, -1, 0]},
   "components": [ {"type": "Cloth", "fields": {"size": [3, 3], "columns": 6, "rows": 6, "pinnedEdge": "None",
      "useGravity": false, "color": [1, 0, 0, 1]}} ]} ] })";

TEST(FxRenderBridge, EffectsAddTheirShapesToTheFrame) {
    Engine engine;
    RenderSystem& render = engine.GetSystem<RenderSystem>();
    SceneLoader::LoadText(engine, kEffects);
    RunFrames(engine, 2);
    RenderList list;
    render.CollectDraws(list);

    ASSERT_EQ(list.billboards.size(), 1u);
    const BillboardBatch& b = list.billboards[0];
    EXPECT_EQ(b.items.size(), 12u);
    EXPECT_EQ(b.blend, BlendMode::Additive);
    EXPECT_EQ(b.texture, nullptr) << "square sprites are plain quads";
    // Exact equality works because a Point shape with zero start speed leaves the particle on its
    // emitter.
    EXPECT_EQ(b.items[0].position, Vec3(-2, 2, 0));
    EXPECT_EQ(b.items[0].size, Vec2(0.6f));

    const auto* rope = engine.FindById(5)->GetBehaviour<Rope>();
    const auto* cloth = engine.FindById(6)->GetBehaviour<Cloth>();
    const MeshDraw* tube = nullptr;
    const MeshDraw* sheet = nullptr;
    // Meshes carry no owner here, so vertex counts tell them apart. The 6 by 6 cloth has 36
    // vertices; a rope of 6 points would also have 6 * 6 = 36, so keep the two counts different
    // when editing the scene.
    for (const MeshDraw& m : list.meshes) {
        if (m.mesh->vertices().size() == rope->positions().size() * 6) tube = &m;
        if (m.mesh->vertices().size() == cloth->vertexCount()) sheet = &m;
    }
    ASSERT_NE(tube, nullptr);
    ASSERT_NE(sheet, nullptr);
    // Thickness is the full width: 0.3 puts the ring 0.15 from its point.
    EXPECT_NEAR(glm::length(tube->mesh->vertices()[0] - rope->positions()[0]), 0.15f, 1e-4f) << "a ring round each point";
    EXPECT_EQ(sheet->mesh->vertices(), cloth->vertices());
    EXPECT_EQ(sheet->mesh->triangles(), cloth->triangles());
    EXPECT_EQ(sheet->localToWorld, cloth->transform()->localToWorldMatrix());
    EXPECT_EQ(sheet->material->color(), Color(1, 0, 0, 1));

    // Gone effects leave the frame.
    engine.Destroy(engine.FindById(2));
    engine.Destroy(engine.FindById(5));
    RunFrames(engine, 1);
    // The same list is passed again, so the empty billboards below also show that CollectDraws
    // drops what the list held before.
    render.CollectDraws(list);
    EXPECT_TRUE(list.billboards.empty());
    EXPECT_EQ(list.meshes.size(), 1u);
}

TEST(FxRenderBridge, EffectsShowInARenderedPicture) {
    Engine engine(EngineConfig{1, 160, 160});
    RenderSystem& render = engine.GetSystem<RenderSystem>();
    if (const std::string why = OffscreenUnavailable(render, 160, 160); !why.empty()) GTEST_SKIP() << why;
    SceneLoader::LoadText(engine, kEffects);
    RunFrames(engine, 2);
    TempDir dir;
    const auto path = dir.path() / "fx.png";
    std::string error;
    ASSERT_TRUE(render.WriteScreenshot(path.string(), &error)) << error;
    const Picture pic = Picture::ReadPng(path);
    const Camera* cam = Camera::Main();
    auto at = [&](Vec3 world) { return pic.At(cam->WorldToScreenPoint(world)); };
    const Rgb spark = at(Vec3(-2, 2, 0)), banner = at(Vec3(1.5f, 0.5f, 0));
    const auto* rope = engine.FindById(5)->GetBehaviour<Rope>();
    // The posts stand at equal height, so the middle point is where the slack rope hangs lowest.
    const Rgb low = at(rope->positions()[rope->positions().size() / 2]);
    // Taking the smallest channel demands white: a bright but tinted pixel fails.
    EXPECT_GT(std::min({spark.r, spark.g, spark.b}), 230) << "the additive white sparkle";
    // The factor compares hue whatever the brightness, and the 20 rejects black, where 0 > 0 + 20
    // is false.
    EXPECT_GT(banner.r, 2 * banner.g + 20) << "the red banner";
    EXPECT_LT(low.Sum(), 200) << "the dark rope at its lowest point";
}

}  // namespace
}  // namespace rs::testing
