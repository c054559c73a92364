// Draws the game's icon with its own renderer: the garage scene loaded as the game loads it, the
// UI hidden, the camera close on the tow truck from its front corner, rendered offscreen at
// 512 × 512 and scaled down to each size. The corners are rounded off to transparency.
//
//   roadside-icons <assets folder> <output folder> <size>...
// writes <output folder>/<size>x<size>.png for each size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Canvas.h"

using namespace rs;

namespace {
constexpr int kSource = 512;
constexpr int64_t kTruckId = 20;  // in assets/scenes/garage.json
constexpr int kGarage = 1;        // build index

// Area average of the square source over each target pixel, then the rounded-square mask
// (a corner radius of a fifth of the side, a one-pixel soft edge).
std::vector<uint8_t> Scale(const std::vector<uint8_t>& rgb, int size) {
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    const double step = static_cast<double>(kSource) / size;
    const double radius = size * 0.2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int x0 = static_cast<int>(std::floor(x * step)), x1 = std::max(x0 + 1, static_cast<int>(std::floor((x + 1) * step)));
            const int y0 = static_cast<int>(std::floor(y * step)), y1 = std::max(y0 + 1, static_cast<int>(std::floor((y + 1) * step)));
            double sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c) sum[c] += rgb[(static_cast<size_t>(sy) * kSource + sx) * 3 + c];
            const double n = static_cast<double>((x1 - x0) * (y1 - y0));
            uint8_t* p = &out[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::lround(sum[c] / n));
            // Distance outside the rounded square, in pixels.
            const double cx = std::max(0.0, std::abs(x + 0.5 - size * 0.5) - (size * 0.5 - radius));
            const double cy = std::max(0.0, std::abs(y + 0.5 - size * 0.5) - (size * 0.5 - radius));
            const double outside = std::hypot(cx, cy) - radius;
            p[3] = static_cast<uint8_t>(std::lround(std::clamp(0.5 - outside, 0.0, 1.0) * 255));
        }
    return out;
}

int Fail(const std::string& what) {
    std::cerr << "roadside-icons: " << what << "\n";
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Fail("usage: roadside-icons <assets folder> <output folder> <size>...");
    const std::filesystem::path assets = argv[1], outDir = argv[2];
    std::filesystem::create_directories(outDir);
    Preferences::UseInMemory();
    // The game's chatter has no place in a build log; its warnings and errors do.
    Log::SetSink([](LogLevel level, std::string_view line) {
        if (level != LogLevel::Info) std::cerr << "roadside-icons: " << line << "\n";
    });

    Engine engine(EngineConfig{1, kSource, kSource});
    try {
        BuildList::Install(engine, assets);
        BuildList::LoadSceneNow(engine, kGarage);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    RenderSystem& render = engine.GetSystem<RenderSystem>();
    std::string error;
    if (!render.OpenOffscreen(kSource, kSource, &error)) return Fail("no offscreen rendering: " + error);
    for (int i = 0; i < 30; ++i) engine.Step(1.0f / 60.0f);  // the truck settles on its wheels

    for (Canvas* c : engine.FindAll<Canvas>()) c->sceneObject()->SetActive(false);
    Camera* cam = Camera::Main();
    SceneObject* truck = engine.FindById(kTruckId);
    if (!cam || !truck) return Fail("the garage has no main camera or no truck");
    // Nothing else may move the camera: its rig behaviours stop.
    for (SceneObject* g = cam->sceneObject(); g; g = g->parentObject())
        for (auto& b : g->behaviours())
            if (b.get() != cam) b->SetEnabled(false);
    const Transform* t = truck->transform();
    const Vec3 target = t->position() + Vec3(0, 1.0f, 0.2f);
    const Vec3 eye = t->position() + t->forward() * 6.6f + t->right() * 5.0f + Vec3(0, 3.6f, 0);
    cam->transform()->SetPosition(eye);
    cam->transform()->SetRotation(math::LookRotation(target - eye));
    cam->fieldOfView = 40;

    const std::filesystem::path shot = outDir / "source.png";
    render.RequestScreenshot(shot.string());
    engine.Step(1.0f / 60.0f);
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
    if (!data || w != kSource || h != kSource) return Fail("the frame was not written to " + shot.string());
    const std::vector<uint8_t> rgb(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    std::filesystem::remove(shot);

    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > kSource) return Fail(std::string("size out of 8..512: ") + argv[i]);
        const std::vector<uint8_t> px = Scale(rgb, size);
        const std::filesystem::path file = outDir / (std::to_string(size) + "x" + std::to_string(size) + ".png");
        if (!stbi_write_png(file.string().c_str(), size, size, 4, px.data(), size * 4))
            return Fail("cannot write " + file.string());
    }
    return 0;
}
