// The effects reach the renderer's frame: particles as billboard batches, ropes as tubes along
// their points, cloth as meshes in their object's space, and all of it shows in a real picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/fx/Cloth.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Rope.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rs::testing {
namespace {

constexpr const char* kEffects = R"({ "objects": [
  {"id": 1, "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
   "components": [ {"type": "Camera"} ]},
  {"id": 2, "name": "Sparkles", "transform": {"position": [-2, 2, 0]},
   "components": [ {"type": "ParticleSystem", "fields": {"startSpeed": 0, "rateOverTime": 0, "startSize": 0.6,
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
    render.BuildList(list);

    ASSERT_EQ(list.billboards.size(), 1u);
    const BillboardBatch& b = list.billboards[0];
    EXPECT_EQ(b.items.size(), 12u);
    EXPECT_EQ(b.blend, BlendMode::Additive);
    EXPECT_EQ(b.texture, nullptr) << "square sprites are plain quads";
    EXPECT_EQ(b.items[0].position, Vec3(-2, 2, 0));
    EXPECT_EQ(b.items[0].size, Vec2(0.6f));

    const auto* rope = engine.FindById(5)->GetComponent<Rope>();
    const auto* cloth = engine.FindById(6)->GetComponent<Cloth>();
    const MeshDraw* tube = nullptr;
    const MeshDraw* sheet = nullptr;
    for (const MeshDraw& m : list.meshes) {
        if (m.mesh->vertices().size() == rope->positions().size() * 6) tube = &m;
        if (m.mesh->vertices().size() == cloth->vertexCount()) sheet = &m;
    }
    ASSERT_NE(tube, nullptr);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NEAR(glm::length(tube->mesh->vertices()[0] - rope->positions()[0]), 0.15f, 1e-4f) << "a ring round each point";
    EXPECT_EQ(sheet->mesh->vertices(), cloth->vertices());
    EXPECT_EQ(sheet->mesh->triangles(), cloth->triangles());
    EXPECT_EQ(sheet->localToWorld, cloth->transform()->localToWorldMatrix());
    EXPECT_EQ(sheet->material->color(), Color(1, 0, 0, 1));

    // Gone effects leave the frame.
    engine.Destroy(engine.FindById(2));
    engine.Destroy(engine.FindById(5));
    RunFrames(engine, 1);
    render.BuildList(list);
    EXPECT_TRUE(list.billboards.empty());
    EXPECT_EQ(list.meshes.size(), 1u);
}

TEST(FxRenderBridge, EffectsShowInARenderedPicture) {
    Engine engine(EngineConfig{1, 160, 160});
    RenderSystem& render = engine.GetSystem<RenderSystem>();
    std::string error;
    if (!render.OpenOffscreen(160, 160, &error)) GTEST_SKIP() << "no OpenGL here: " << error;
    SceneLoader::LoadText(engine, kEffects);
    RunFrames(engine, 2);
    TempDir dir;
    const auto path = dir.path() / "fx.png";
    ASSERT_TRUE(render.WriteScreenshot(path.string(), &error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* rgb = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(rgb, nullptr);
    const Camera* cam = Camera::main();
    auto at = [&](Vec3 world) {
        const Vec3 p = cam->WorldToScreenPoint(world);
        const int x = std::clamp(static_cast<int>(p.x), 0, w - 1), y = std::clamp(static_cast<int>(p.y), 0, h - 1);
        const unsigned char* px = rgb + (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    const auto spark = at(Vec3(-2, 2, 0)), banner = at(Vec3(1.5f, 0.5f, 0));
    const auto* rope = engine.FindById(5)->GetComponent<Rope>();
    const auto low = at(rope->positions()[rope->positions().size() / 2]);
    stbi_image_free(rgb);
    EXPECT_GT(std::min({spark[0], spark[1], spark[2]}), 230) << "the additive white sparkle";
    EXPECT_GT(banner[0], 2 * banner[1] + 20) << "the red banner";
    EXPECT_LT(low[0] + low[1] + low[2], 200) << "the dark rope at its lowest point";
}

}  // namespace
}  // namespace rs::testing
