// Frames per second of a garage-sized scene: 300 shaded, shadow-casting meshes on a floor at
// the game's default portrait resolution, drawn by the software renderer into an offscreen
// framebuffer. Each iteration is one full frame (shadow map, opaque pass, sky, overlay text)
// finished with a pixel read, as a screenshot or a swap would force.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/Batch2D.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderList.h"
#include "platform/render/detail/EglOffscreenSurface.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/PngWriter.h"
#include "platform/render/detail/SceneRenderer.h"

namespace {

using namespace rs;

void BM_Frame300ShadowedMeshes(benchmark::State& state) {
    std::unique_ptr<detail::EglOffscreenSurface> surface;
    try {
        surface = std::make_unique<detail::EglOffscreenSurface>(540, 960);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    {
        detail::SceneRenderer renderer;
        auto floor = ProceduralMesh::Plane(80, 80);
        std::vector<std::unique_ptr<Mesh>> shapes;
        shapes.push_back(ProceduralMesh::Box());
        shapes.push_back(ProceduralMesh::RoundedBox(Vec3(1), 0.15f, 2));
        shapes.push_back(ProceduralMesh::Cylinder(0.5f, 1, 16));
        shapes.push_back(ProceduralMesh::Torus(0.4f, 0.15f, 16, 8));
        std::vector<std::unique_ptr<Material>> mats;
        for (int i = 0; i < 6; ++i)
            mats.push_back(std::make_unique<Material>(
                MaterialShader::Lit, Color(0.3f + 0.1f * i, 0.8f - 0.1f * i, 0.4f + 0.08f * (i % 3), 1)));
        Material ground(MaterialShader::Lit, Color(0.55f, 0.57f, 0.55f, 1));

        RenderList list;
        list.hasLight = true;
        list.light.shadows = state.range(0) != 0;
        list.camera.aspect = 540.0f / 960.0f;
        list.camera.position = Vec3(0, 22, -26);
        list.camera.rotation = glm::quatLookAtLH(glm::normalize(Vec3(0, -22, 30)), Vec3(0, 1, 0));
        MeshDraw f;
        f.mesh = floor.get();
        f.material = &ground;
        f.castShadows = false;
        list.meshes.push_back(f);
        for (int i = 0; i < 300; ++i) {
            MeshDraw d;
            d.mesh = shapes[static_cast<size_t>(i) % shapes.size()].get();
            d.material = mats[static_cast<size_t>(i) % mats.size()].get();
            const float x = static_cast<float>(i % 15) * 2.4f - 17, z = static_cast<float>(i / 15) * 2.2f - 14;
            d.localToWorld = glm::rotate(glm::translate(Mat4(1), Vec3(x, 0.6f, z)), 0.3f * static_cast<float>(i),
                                         Vec3(0, 1, 0));
            list.meshes.push_back(d);
        }
        Batch2D overlay;
        std::vector<uint8_t> pixel(4);
        const auto target = surface->Target();
        for (auto _ : state) {
            renderer.Render(list, target);
            overlay.Begin(Vec2(540, 960));
            overlay.DrawRoundedRect({16, 880, 220, 64}, Color(0, 0, 0, 0.45f), 18);
            overlay.DrawText("$1234", Vec2(36, 896), 48, Color(1, 0.86f, 0.2f, 1));
            renderer.RenderOverlay(overlay, target);
            // Reading a pixel waits for the frame to finish, as presenting would.
            detail::gl::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
            benchmark::DoNotOptimize(pixel.data());
        }
        if (const char* shot = std::getenv("RS_BENCH_SHOT")) {
            detail::WritePngRGB(shot, target.width, target.height, detail::ReadPixelsRGB(target));
        }
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["drawCalls"] = renderer.stats().drawCalls;
        state.counters["culled"] = renderer.stats().culled;
    }
}
// Argument: 1 with shadows (the figure that counts), 0 without, to show what shadows cost.
BENCHMARK(BM_Frame300ShadowedMeshes)->ArgName("shadows")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
