/*
 * Turns rendered frames into RGB bytes that tests can sample by screen position. A shot runs from
 * screenshot request through one engine step to a PNG on disk, which is decoded and passed to the
 * checking constructor. Sampling then relies on the byte count matching the dimensions.
 */
#include "Picture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

// Static, so each test executable that compiles this file keeps its own private copy.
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

Picture::Picture(int width, int height, std::vector<uint8_t> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb)) {
    // Negative sizes are rejected before the casts, which would wrap them to huge values. The size
    // comes from rgb_ because the parameter has already been moved from.
    if (width < 0 || height < 0 || rgb_.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        throw std::invalid_argument("Picture: " + std::to_string(rgb_.size()) + " bytes are not a " +
                                    std::to_string(width) + "x" + std::to_string(height) + " RGB picture");
}

Picture Picture::ReadPng(const std::filesystem::path& path) {
    int w = 0, h = 0, channels = 0;
    // The final 3 forces RGB output whatever the file holds; channels only receives the file's own
    // count.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 3);
    if (!data) throw std::runtime_error("cannot read PNG " + path.string() + ": " + stbi_failure_reason());
    std::vector<uint8_t> rgb(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    stbi_image_free(data);
    return Picture(w, h, std::move(rgb));
}

Rgb Picture::At(Vec2 screen) const {
    if (rgb_.empty()) throw std::logic_error("Picture::At on an empty picture");
    // Clamping needs at least one pixel per axis, hence the empty check. In a 4x3 picture, screen
    // (1, 0) maps to stored row 2, so its bytes start at (2 * 4 + 1) * 3 = 27.
    const int x = std::clamp(static_cast<int>(screen.x), 0, width_ - 1);
    const int y = std::clamp(static_cast<int>(screen.y), 0, height_ - 1);
    // Rows are stored top first; screen rows count up from the bottom.
    const uint8_t* p = &rgb_[(static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3];
    return {p[0], p[1], p[2]};
}

std::string OffscreenUnavailable(RenderSystem& render, int width, int height) {
    std::string error;
    if (render.OpenOffscreen(width, height, &error)) return {};
    // The fixed prefix keeps a failure non-empty even if error was left blank.
    return "no OpenGL at all on this machine: " + error;
}

Picture ShotOfNextFrame(Engine& engine, const std::filesystem::path& png) {
    engine.GetSystem<RenderSystem>().RequestScreenshot(png.string());
    // The request must come before this step, and the PNG must be complete when it returns.
    engine.Step(1.0f / 60.0f);
    return Picture::ReadPng(png);
}

}  // namespace rs::testing
