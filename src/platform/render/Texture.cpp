/*
 * Keeps a texture's pixels as bytes in main memory and generates simple pictures in them. For a
 * loaded asset, OnLoaded checks the description, runs the matching generator and copies the result
 * into the existing object, which keeps its address and GPU id. Each constructed texture, copies
 * included, gets its own id, and the destructor hands that id over for release.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/detail/GpuRelease.h"

namespace rs {

namespace {
// Clamps first, then rounds to the nearest step: 0.5 gives 127.5 and so 128, and 1.7 gives 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Texture::Texture() : Texture(1, 1, Color::White()) {
    filterMode = FilterMode::Point;
    mipmaps = false;
}

Texture::Texture(int width, int height, Color fill, TexelFormat format)
    : width_(width), height_(height), format_(format), id_(detail::NextGpuId()) {
    // Tested before the sizes are turned into size_t, where a negative one would become enormous.
    if (width < 1 || width > 8192 || height < 1 || height > 8192)
        throw std::invalid_argument("Texture: size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is outside 1..8192");
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Coverage textures hold one byte per texel, so only the fill's alpha is kept. The other
    // format takes four bytes, in the order r, g, b, a.
    if (format_ == TexelFormat::Coverage8) {
        pixels_.assign(texels, ToByte(fill.a));
        return;
    }
    pixels_.resize(texels * 4);
    const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + static_cast<long>(i));
}

// The Asset base and the description start out fresh instead of being copied. The new id matters:
// with a shared one, destroying either texture would release the other's GPU object.
Texture::Texture(const Texture& other)
    : Asset(),
      name(other.name),
      filterMode(other.filterMode),
      wrapMode(other.wrapMode),
      mipmaps(other.mipmaps),
      width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      pixels_(other.pixels_),
      id_(detail::NextGpuId()) {}

Texture::~Texture() { detail::PostGpuRelease(detail::GpuKind::Texture, id_); }

Color Texture::GetPixel(int x, int y) const {
    // Reading outside the picture gives the nearest edge texel, while SetPixel ignores such
    // coordinates.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const size_t texel = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    // Coverage reads back as white with the stored byte as alpha.
    if (format_ == TexelFormat::Coverage8) return {1, 1, 1, pixels_[texel] / 255.0f};
    const uint8_t* p = &pixels_[texel * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Changes the bytes only and does not call Apply.
void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t texel = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    if (format_ == TexelFormat::Coverage8) {
        pixels_[texel] = ToByte(c.a);
        return;
    }
    uint8_t* p = &pixels_[texel * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

std::unique_ptr<Texture> Texture::Solid(Color c) {
    auto t = std::make_unique<Texture>(1, 1, c);
    t->filterMode = FilterMode::Point;
    t->mipmaps = false;
    return t;
}

std::unique_ptr<Texture> Texture::Palette(const std::vector<Color>& colors) {
    if (colors.empty()) throw std::invalid_argument("Texture::Palette: no colours given");
    // One texel per colour in a single row, so the constructor's limit allows at most 8192
    // colours.
    auto t = std::make_unique<Texture>(static_cast<int>(colors.size()), 1);
    for (size_t i = 0; i < colors.size(); ++i) t->SetPixel(static_cast<int>(i), 0, colors[i]);
    // Point sampling without mipmaps keeps neighbouring colours from blending into each other.
    t->filterMode = FilterMode::Point;
    t->wrapMode = WrapMode::Clamp;
    t->mipmaps = false;
    return t;
}

std::unique_ptr<Texture> Texture::Checker(int size, int cells, Color a, Color b) {
    if (cells < 1) throw std::invalid_argument("Texture::Checker: cells must be at least 1");
    auto t = std::make_unique<Texture>(size, size);
    // Multiplying before dividing spreads cells that do not fit evenly: with size 10 and 3 cells,
    // x 0..3 falls in cell 0, 4..6 in cell 1 and 7..9 in cell 2. An odd sum of column and row
    // takes b.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x * cells / size + y * cells / size) % 2) ? b : a);
    return t;
}

std::unique_ptr<Texture> Texture::VerticalGradient(int height, Color bottom, Color top) {
    auto t = std::make_unique<Texture>(1, height);
    for (int y = 0; y < height; ++y) {
        // Row 0 is exactly `bottom` and the last row exactly `top`; with height 5, row 2 gets 0.5.
        // A single row would divide by zero, so it takes `bottom`.
        float f = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
        t->SetPixel(0, y, Color(bottom.r + (top.r - bottom.r) * f, bottom.g + (top.g - bottom.g) * f,
                               bottom.b + (top.b - bottom.b) * f, bottom.a + (top.a - bottom.a) * f));
    }
    t->wrapMode = WrapMode::Clamp;
    return t;
}

std::unique_ptr<Texture> Texture::Disc(int size, float softness) {
    auto t = std::make_unique<Texture>(size, size, Color::Clear());
    const float r = size * 0.5f;
    // Width of the soft rim in texels. Size 8 and softness 0.5 give r = 4 and fade = 2.
    const float fade = std::max(std::clamp(softness, 0.0f, 1.0f) * r, 1.0f);  // at least a pixel of AA
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance from the texel's centre to the disc's centre. With r = 4 and fade = 2,
            // texel (7, 4) lies about 3.54 away and gets alpha 0.23, while (4, 4) at 0.71 clamps
            // to 1.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            float a = std::clamp((r - d) / fade, 0.0f, 1.0f);
            t->SetPixel(x, y, Color(1, 1, 1, a));
        }
    t->wrapMode = WrapMode::Clamp;
    return t;
}

std::unique_ptr<Texture> Texture::Stripes(int size, int stripes, Color a, Color b) {
    if (stripes < 1) throw std::invalid_argument("Texture::Stripes: stripes must be at least 1");
    auto t = std::make_unique<Texture>(size, 1);
    // With size 8 and 4 stripes, x 0 and 1 take a, 2 and 3 take b, and so on.
    for (int x = 0; x < size; ++x) t->SetPixel(x, 0, (x * stripes / size) % 2 ? b : a);
    t->filterMode = FilterMode::Point;
    return t;
}

}  // namespace rs

RS_ENUM_NAMES(rs::Texture::Generator, "Solid", "Palette", "Checker", "Gradient", "Disc", "Stripes")
RS_ENUM_NAMES(rs::Texture::FilterSetting, "Auto", "Point", "Bilinear")
RS_ENUM_NAMES(rs::Texture::WrapSetting, "Auto", "Repeat", "Clamp")

namespace rs {

RS_REGISTER_TYPE(Texture)

void Texture::CopyPixelsFrom(const Texture& other) {
    // Takes over pixels and sampling settings but leaves name, id and description alone. Apply
    // comes last, once all of them are in place.
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    pixels_ = other.pixels_;
    filterMode = other.filterMode;
    wrapMode = other.wrapMode;
    mipmaps = other.mipmaps;
    Apply();
}

void Texture::Reflect(Fields& f) {
    // Only the recipe is reflected, not the pixels; OnLoaded builds those from it.
    Description& d = description;
    f("kind", d.kind)("colors", d.colors)("size", d.size)("cells", d.cells)("softness", d.softness)(
        "filter", d.filter)("wrap", d.wrap);
}

void Texture::OnLoaded() {
    const Description& d = description;
    const std::string where = "texture '" + assetId() + "': ";
    auto need = [&](size_t n, const char* kind) {
        if (d.colors.size() < n)
            throw std::invalid_argument(where + kind + " needs " + std::to_string(n) + " colour(s) in \"colors\", got " +
                                        std::to_string(d.colors.size()));
    };
    // Applies to every kind, even Solid and Palette, which do not use the size.
    if (d.size < 1 || d.size > 4096) throw std::invalid_argument(where + "size " + std::to_string(d.size) + " is outside 1..4096");
    std::unique_ptr<Texture> t;
    try {
        switch (d.kind) {
            case Generator::Solid: need(1, "Solid"); t = Solid(d.colors[0]); break;
            case Generator::Palette: need(1, "Palette"); t = Palette(d.colors); break;
            case Generator::Checker: need(2, "Checker"); t = Checker(d.size, d.cells, d.colors[0], d.colors[1]); break;
            // The first colour is the bottom one, the second the top.
            case Generator::Gradient: need(2, "Gradient"); t = VerticalGradient(d.size, d.colors[0], d.colors[1]); break;
            case Generator::Disc: t = Disc(d.size, d.softness); break;
            // Stripes takes its stripe count from `cells`.
            case Generator::Stripes: need(2, "Stripes"); t = Stripes(d.size, d.cells, d.colors[0], d.colors[1]); break;
        }
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(where + e.what());
    }
    CopyPixelsFrom(*t);
    // Auto keeps what the generator chose, such as Point for a palette. Explicit settings have to
    // follow the copy, which would overwrite them.
    if (d.filter != FilterSetting::Auto) filterMode = d.filter == FilterSetting::Point ? FilterMode::Point : FilterMode::Bilinear;
    if (d.wrap != WrapSetting::Auto) wrapMode = d.wrap == WrapSetting::Repeat ? WrapMode::Repeat : WrapMode::Clamp;
    if (name.empty()) name = assetId();
}

}  // namespace rs
