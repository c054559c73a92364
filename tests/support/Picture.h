#pragma once
// Frames the renderer drew, as pictures a test can look into pixel by pixel: read back from a
// screenshot PNG or taken straight from the framebuffer. Test executables that use it link
// rs_testing_picture (it decodes with stb_image).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/render/RenderSystem.h"

namespace rs::testing {

// One pixel, 0..255 a channel.
struct Rgb {
    int r = 0, g = 0, b = 0;
    int Sum() const { return r + g + b; }
    // 0..1 a channel, to compare with a Color.
    Vec3 Unit() const { return Vec3(r, g, b) / 255.0f; }
};

// An 8-bit RGB picture, rows stored top row first (as PNG files and ReadPixelsRGB hand them over).
class Picture {
public:
    Picture() = default;
    // Throws std::invalid_argument when `rgb` does not hold width × height × 3 bytes.
    Picture(int width, int height, std::vector<uint8_t> rgb);
    // Decodes any PNG to RGB. Throws std::runtime_error naming the file and why it could not be read.
    static Picture ReadPng(const std::filesystem::path& path);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& rgb() const { return rgb_; }
    // Pixel at a screen position in pixels (origin bottom-left, as the camera and the UI count
    // them); positions outside are clamped to the nearest edge.
    Rgb At(Vec2 screen) const;
    // A WorldToScreenPoint result: its depth is ignored.
    Rgb At(Vec3 screen) const { return At(Vec2(screen)); }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgb_;
};

// Opens an offscreen output of width × height on `render`. Empty when it is open, otherwise why
// not, worded for a skip: `if (auto why = OffscreenUnavailable(...); !why.empty()) GTEST_SKIP() << why;`
std::string OffscreenUnavailable(RenderSystem& render, int width, int height);

// Asks for a screenshot of the next frame at `png`, steps the engine one frame of 1/60 s and
// reads the file back. The file stays; the caller owns where it goes.
Picture ShotOfNextFrame(Engine& engine, const std::filesystem::path& png);

}  // namespace rs::testing
