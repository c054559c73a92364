#pragma once
// A TrueType font made into a signed-distance-field atlas (stb_truetype). One atlas serves
// every size: the shaders turn the distance into a one-pixel-wide edge at whatever scale the
// text is drawn, so "$" and digits stay sharp from tiny labels to huge counters. Glyphs enter
// the atlas on first use.
//
// Sizes: a font size of S makes the font's ascent-to-descent span S units tall (pixels on the
// screen, metres in the world); the line spacing is lineHeight() × S.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace rs {

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextAnchor : uint8_t { Top, Middle, Bottom, Baseline };  // vertical placement of the block

class Font {
public:
    // Throws std::runtime_error naming the file when it cannot be read or is not a TrueType font.
    static std::unique_ptr<Font> Load(const std::string& path);
    // DejaVu Sans, loaded on first use and kept for the process.
    static Font& Default();
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Metrics per unit of font size.
    float ascent() const { return ascent_; }    // above the baseline, > 0
    float descent() const { return descent_; }  // below the baseline, < 0
    float lineHeight() const { return lineHeight_; }
    float Advance(char32_t a, char32_t next) const;  // includes kerning with `next` (0: none)

    // One glyph quad of laid-out text, in the units of the size given, y up.
    struct Quad {
        Vec2 min, max;
        Vec2 uvMin, uvMax;
    };
    // Lays out UTF-8 text ('\n' breaks lines) with the anchor point at `origin`. Horizontal
    // alignment applies per line. Appends to `out`.
    void Layout(std::string_view utf8, Vec2 origin, float size, TextAlign align, TextAnchor anchor,
                std::vector<Quad>& out);
    // Width of the widest line and height of the block (lines × line height), in size units.
    Vec2 Measure(std::string_view utf8, float size) const;

    // The atlas (distance in alpha, rgb white). Renderers upload it when its version changes.
    Texture& atlas() { return *atlas_; }
    // Distance-field spread of the atlas in atlas texels, and the atlas' glyph size in texels per
    // unit of font size; together they give the shaders the edge width.
    static constexpr int kAtlasSize = 1024;
    static constexpr float kBasePixels = 64.0f;
    static constexpr int kPadding = 8;

    static void DecodeUtf8(std::string_view s, std::vector<char32_t>& out);

private:
    struct Glyph {
        bool rasterised = false;
        bool empty = true;
        Vec2 min{0}, max{0};  // per unit size, relative to the pen on the baseline
        Vec2 uvMin{0}, uvMax{0};
    };
    Font();
    const Glyph& GetGlyph(char32_t cp);
    int GlyphIndex(char32_t cp) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Texture> atlas_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    float ascent_ = 0.8f, descent_ = -0.2f, lineHeight_ = 1.2f;
    float scale_ = 1;  // font units → atlas texels
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    std::string path_;
};

}  // namespace rs
