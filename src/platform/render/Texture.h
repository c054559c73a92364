#pragma once
// An RGBA8 image kept on the CPU and mirrored to the GPU by the renderer when its version changes.
// Row 0 is the bottom row and uv (0,0) its bottom-left corner, as in the rest of the engine.
// A coverage texture keeps only alpha, one byte a texel on both sides, and samples as white with
// that alpha: a font atlas is a quarter of the size.
// The art is procedural, so the factories below make the textures the game uses.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Asset.h"

namespace rs {

enum class FilterMode : uint8_t { Point, Bilinear };
enum class WrapMode : uint8_t { Repeat, Clamp };
enum class TexelFormat : uint8_t { Rgba8, Coverage8 };

class Texture : public Asset {
public:
    // A 1×1 white texture; scene files describe the real one through the generator fields.
    Texture();
    // Throws std::invalid_argument when a size is not in 1..8192.
    Texture(int width, int height, Color fill = Color::White(), TexelFormat format = TexelFormat::Rgba8);
    ~Texture();
    Texture(const Texture& other);  // a copy with its own id
    Texture& operator=(const Texture&) = delete;

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;
    bool mipmaps = true;  // built on upload; ignored for Point filtering

    int width() const { return width_; }
    int height() const { return height_; }
    TexelFormat format() const { return format_; }
    int bytesPerTexel() const { return format_ == TexelFormat::Rgba8 ? 4 : 1; }
    // Out-of-range coordinates are clamped for reads and ignored for writes. A coverage texture
    // reads as white with its alpha and keeps only the alpha written.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Tightly packed texels (RGBA bytes, or one alpha byte for coverage), bottom row first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& MutablePixels() { return pixels_; }
    // Call after changing pixels (or the modes) so the renderer uploads again.
    void Apply() { ++version_; }

    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }

    // Takes another texture's size, pixels and modes (keeping this texture's identity).
    void CopyPixelsFrom(const Texture& other);

    // Scene-file description, applied by OnLoaded.
    enum class Generator : uint8_t { Solid, Palette, Checker, Gradient, Disc, Stripes };
    enum class FilterSetting : uint8_t { Auto, Point, Bilinear };
    enum class WrapSetting : uint8_t { Auto, Repeat, Clamp };
    struct Description {
        Generator kind = Generator::Solid;
        std::vector<Color> colors;  // Solid: 1; Palette: any; Checker, Gradient, Stripes: 2
        int size = 64;              // texels, Checker / Disc / Stripes side, Gradient height [1..4096]
        int cells = 8;              // Checker cells per side, Stripes count [>= 1]
        float softness = 0.1f;      // Disc edge fade, 0..1
        FilterSetting filter = FilterSetting::Auto;
        WrapSetting wrap = WrapSetting::Auto;
    } description;
    void Reflect(Fields& f) override;
    // Builds the pixels from `description`; throws std::invalid_argument naming the asset.
    void OnLoaded() override;

    // --- Procedural textures ---
    static std::unique_ptr<Texture> Solid(Color c);
    // Horizontal strip of `colors`, one texel each, point-filtered: a palette texture. A mesh
    // picks a colour by uv.x = (i + 0.5) / count.
    static std::unique_ptr<Texture> Palette(const std::vector<Color>& colors);
    static std::unique_ptr<Texture> Checker(int size, int cells, Color a, Color b);
    // Bottom-to-top gradient.
    static std::unique_ptr<Texture> VerticalGradient(int height, Color bottom, Color top);
    // White disc on transparent with a soft edge; `softness` 0..1 is the fraction of the radius
    // that fades. For particles, joystick knobs and round badges.
    static std::unique_ptr<Texture> Disc(int size, float softness);
    // Stripes across uv.x (alternating colours), for road marks and barriers.
    static std::unique_ptr<Texture> Stripes(int size, int stripes, Color a, Color b);

private:
    int width_;
    int height_;
    TexelFormat format_ = TexelFormat::Rgba8;
    std::vector<uint8_t> pixels_;
    uint64_t id_;
    uint64_t version_ = 1;
};

}  // namespace rs
