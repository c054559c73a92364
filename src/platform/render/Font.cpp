/*
 * Turns UTF-8 text into positioned quads that sample a single-channel signed distance atlas, and
 * measures text without rasterising it. Loading reads the font into memory and derives metrics for
 * a font size of 1; layout and measuring work in those units and multiply by the requested size at
 * the end. Layout decodes the text, sums advances per line, then fetches each glyph, which is
 * rasterised into the atlas on first use and cached by code point. Measuring shares the decoder
 * and advance rule, so both agree on line widths.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rs {

// stb_truetype keeps a pointer into data rather than a copy, so data must stay unchanged and alive
// for as long as info is used.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitsToSize = 1;  // font units → units of font size
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Font: cannot open '" + path + "'");
    std::unique_ptr<Font> f(new Font());
    f->path_ = path;
    f->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto& d = f->impl_->data;
    // An empty file gets -1 here, so stb never reads from an empty buffer and the check below
    // reports it like any other bad font.
    const int offset = d.empty() ? -1 : stbtt_GetFontOffsetForIndex(d.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->impl_->info, d.data(), offset))
        throw std::runtime_error("Font: '" + path + "' is not a TrueType font");
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->impl_->info, &asc, &desc, &gap);
    if (asc - desc <= 0) throw std::runtime_error("Font: '" + path + "' has no vertical metrics");
    // Descent is negative below the baseline, so the span is the full height. With asc 800, desc
    // -200 and gap 90 the span is 1000, giving ascent 0.8, descent -0.2 and line height 1.09.
    const float span = static_cast<float>(asc - desc);
    f->impl_->unitsToSize = 1.0f / span;
    f->ascent_ = static_cast<float>(asc) / span;
    f->descent_ = static_cast<float>(desc) / span;
    f->lineHeight_ = static_cast<float>(asc - desc + gap) / span;
    f->scale_ = stbtt_ScaleForPixelHeight(&f->impl_->info, kBasePixels);
    // The distances live in alpha alone: one byte a texel.
    f->atlas_ = std::make_unique<Texture>(kAtlasSize, kAtlasSize, Color(1, 1, 1, 0), TexelFormat::Coverage8);
    f->atlas_->name = "FontAtlas";
    f->atlas_->wrapMode = WrapMode::Clamp;
    f->atlas_->filterMode = FilterMode::Bilinear;
    f->atlas_->mipmaps = false;  // mip levels would blur the distances together
    return f;
}

Font& Font::Default() {
    // Loaded on the first call and kept until exit. If loading throws, the static stays
    // uninitialised and the next call tries again.
    static std::unique_ptr<Font> font = Load(kDefaultPath);
    return *font;
}

// Appends to out without clearing it. The lead byte gives the sequence length and each
// continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
void Font::DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 0x6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 0xE) { cp = c & 0x0F; extra = 2; }
        else if ((c >> 3) == 0x1E) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) { ok = false; break; }
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 0x2) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so decoding picks up at the next byte and valid text after
            // a broken sequence survives: E2 41 gives U+FFFD, then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

int Font::GlyphIndex(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)); }

// Distance from this glyph's origin to the next one's at font size 1, kerning included. A next of
// 0 means nothing follows on the line, so no kerning applies.
float Font::Advance(char32_t a, char32_t next) const {
    int adv = 0, lsb = 0;
    const int ga = GlyphIndex(a);
    stbtt_GetGlyphHMetrics(&impl_->info, ga, &adv, &lsb);
    int kern = next ? stbtt_GetGlyphKernAdvance(&impl_->info, ga, GlyphIndex(next)) : 0;
    return static_cast<float>(adv + kern) * impl_->unitsToSize;
}

const Font::Glyph& Font::GetGlyph(char32_t cp) {
    Glyph& g = glyphs_[cp];
    if (g.rasterised) return g;
    // Set before the early returns, so a blank glyph or one that found no room is not rasterised
    // again on each lookup.
    g.rasterised = true;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // Distance in atlas texels maps to 128 ± 16 per texel, so the padding spans the byte range.
    const float perTexel = 128.0f / static_cast<float>(kPadding);
    unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, scale_, GlyphIndex(cp), kPadding, 128, perTexel, &w, &h,
                                           &xoff, &yoff);
    if (!sdf || w <= 0 || h <= 0) {
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
        return g;  // a space or a glyph with no outline
    }
    // Glyphs fill shelves from left to right. When one does not fit the row, a new shelf starts
    // above the tallest glyph so far; the spare texel keeps bilinear sampling from reaching a
    // neighbour.
    if (shelfX_ + w + 1 > kAtlasSize) {
        shelfX_ = 0;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kAtlasSize || w + 1 > kAtlasSize) {
        stbtt_FreeSDF(sdf, nullptr);
        return g;  // atlas full: the glyph draws as nothing rather than as garbage
    }
    const int x0 = shelfX_, y0 = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    // stb rows run top-down; the atlas keeps row 0 at the bottom, so glyph row r goes to the
    // atlas row counted down from the top of its slot.
    auto& px = atlas_->MutablePixels();
    for (int r = 0; r < h; ++r) {
        const int ay = y0 + (h - 1 - r);
        for (int c = 0; c < w; ++c) {
            px[static_cast<size_t>(ay) * kAtlasSize + static_cast<size_t>(x0 + c)] = sdf[r * w + c];
        }
    }
    stbtt_FreeSDF(sdf, nullptr);
    atlas_->Apply();
    const float toSize = 1.0f / kBasePixels;  // atlas texels → units of font size
    g.empty = false;
    // stb offsets run downwards from the baseline, so the signs flip: yoff -30 with h 40 spans
    // from -10 to 30 texels. Dividing by kBasePixels matches the units of Advance, because scale_
    // maps the same ascent-to-descent span to kBasePixels.
    g.min = Vec2(static_cast<float>(xoff), -static_cast<float>(yoff + h)) * toSize;
    g.max = Vec2(static_cast<float>(xoff + w), -static_cast<float>(yoff)) * toSize;
    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    g.uvMin = Vec2(static_cast<float>(x0), static_cast<float>(y0)) * inv;
    g.uvMax = Vec2(static_cast<float>(x0 + w), static_cast<float>(y0 + h)) * inv;
    return g;
}

Vec2 Font::Measure(std::string_view utf8, float size) const {
    // Text is laid out every frame; the decoded code points reuse one buffer.
    thread_local std::vector<char32_t> cps;
    cps.clear();
    DecodeUtf8(utf8, cps);
    float widest = 0, line = 0;
    // Counts line breaks plus one, so empty text is still one line high and a trailing newline
    // adds a line.
    int lines = 1;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        char32_t next = i + 1 < cps.size() && cps[i + 1] != '\n' ? cps[i + 1] : 0;
        line += Advance(cps[i], next);
    }
    widest = std::max(widest, line);
    return Vec2(widest, static_cast<float>(lines) * lineHeight_) * size;
}

// Appends one quad per visible glyph to out, leaving existing entries in place. Not const, since
// GetGlyph may add to the atlas.
void Font::Layout(std::string_view utf8, Vec2 origin, float size, TextAlign align, TextAnchor anchor,
                  std::vector<Quad>& out) {
    // Text is laid out every frame; the decoded code points reuse one buffer.
    thread_local std::vector<char32_t> cps;
    cps.clear();
    DecodeUtf8(utf8, cps);
    int lines = 1;
    for (char32_t c : cps) lines += c == '\n';
    // Baseline of the first line relative to the anchor.
    float firstBaseline = 0;
    const float blockHeight = static_cast<float>(lines) * lineHeight_;
    switch (anchor) {
        case TextAnchor::Top: firstBaseline = -ascent_; break;
        // Centres the block on the anchor. Two lines of height 1.2 with ascent 0.8 put the first
        // baseline at 0.4, so the block's top is at 1.2, half of 2.4.
        case TextAnchor::Middle: firstBaseline = blockHeight * 0.5f - ascent_; break;
        case TextAnchor::Bottom: firstBaseline = blockHeight - ascent_; break;
        case TextAnchor::Baseline: firstBaseline = 0; break;
    }
    size_t start = 0;
    int lineIndex = 0;
    // The <= lets an empty last line take its turn; start then becomes size + 1, which ends the
    // loop.
    while (start <= cps.size()) {
        size_t end = start;
        while (end < cps.size() && cps[end] != '\n') ++end;
        float width = 0;
        // The width must be known before the first glyph is placed, as centred and right-aligned
        // lines start left of the origin by half or all of it.
        for (size_t i = start; i < end; ++i) width += Advance(cps[i], i + 1 < end ? cps[i + 1] : 0);
        float pen = align == TextAlign::Left ? 0 : align == TextAlign::Center ? -width * 0.5f : -width;
        const float baseline = firstBaseline - static_cast<float>(lineIndex) * lineHeight_;
        for (size_t i = start; i < end; ++i) {
            const Glyph& g = GetGlyph(cps[i]);
            if (!g.empty) {
                Quad q;
                q.min = origin + (Vec2(pen, baseline) + g.min) * size;
                q.max = origin + (Vec2(pen, baseline) + g.max) * size;
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                out.push_back(q);
            }
            // Outside the empty check, so spaces and glyphs without a quad still move the pen.
            pen += Advance(cps[i], i + 1 < end ? cps[i + 1] : 0);
        }
        start = end + 1;
        ++lineIndex;
    }
}

}  // namespace rs
