/*
 * Turns drawing calls into one vertex list, one index list and an ordered list of commands,
 * merging neighbouring calls into one command where texture, atlas and clip allow. The drawing
 * methods compute corner positions and uvs, then call Reserve to pick the command, PushVertex for
 * the corners and PushIndices for the triangles, in that order. Rectangles, circles and fill bars
 * end in DrawQuad or DrawRoundedRect, while radial fills and text push their own geometry. The
 * clip stack is read inside Reserve, so a clip change affects later geometry and leaves recorded
 * commands alone.
 */
#include "platform/render/Batch2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rs {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Maps a point of r linearly into uv without clamping: with r.x = 10 and width 100, p.x = 35 lies
// 0.25 of the way across. A zero side gives fraction 0 instead of a division by zero.
Vec2 UvAt(const Rect& r, const Rect& uv, Vec2 p) {
    Vec2 f((r.width != 0 ? (p.x - r.x) / r.width : 0), (r.height != 0 ? (p.y - r.y) / r.height : 0));
    return uv.min() + f * uv.size();
}
}  // namespace

// Channels outside 0..1 are clamped first, so none can spill into a neighbour's byte; 0.5 becomes
// 127.5 and rounds to 128.
uint32_t Batch2D::Pack(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// Dropping the clips too keeps a PushClip left open in one frame from cutting the next.
void Batch2D::Begin(Vec2 screenSize) {
    screenSize_ = screenSize;
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clips_.clear();
}

// Must run before the new vertices are pushed, because the returned base is the current vertex
// count. A rounded rect, a quad with texture A and then text can share one command; a quad with
// texture B after them starts a second.
uint32_t Batch2D::Reserve(const Texture* texture, Texture* atlas) {
    const bool clipped = !clips_.empty();
    const Rect clip = clipped ? clips_.back() : Rect{};
    // Plain shapes sample nothing and text only the atlas, so they join any run with the same
    // clip; only a textured quad with a different texture starts a new draw.
    const bool wantsTexture = texture != nullptr;
    // Only the last command is a candidate. Joining an earlier one would draw the new geometry
    // beneath whatever was recorded in between.
    if (!commands_.empty()) {
        Command& c = commands_.back();
        const bool sameClip = c.clipped == clipped && (!clipped || c.clip == clip);
        const bool textureOk = !wantsTexture || c.texture == nullptr || c.texture == texture;
        const bool atlasOk = !atlas || !c.atlas || c.atlas == atlas;
        if (sameClip && textureOk && atlasOk) {
            // A run begun by plain shapes has no texture yet and takes the first one that arrives;
            // the same goes for the atlas.
            if (wantsTexture) c.texture = texture;
            if (atlas) c.atlas = atlas;
            return static_cast<uint32_t>(vertices_.size());
        }
    }
    Command c;
    c.texture = texture;
    c.atlas = atlas;
    c.firstIndex = static_cast<uint32_t>(indices_.size());
    c.clipped = clipped;
    c.clip = clip;
    commands_.push_back(c);
    return static_cast<uint32_t>(vertices_.size());
}

void Batch2D::PushVertex(Vec2 p, Vec2 uv, uint32_t color, Kind kind, Vec4 shape) {
    vertices_.push_back({p, uv, color, static_cast<float>(kind), shape});
}

// Offsets in rel count from base, the value Reserve returned. The count goes to the last command,
// so no other Reserve may come between a shape's own Reserve and this call.
void Batch2D::PushIndices(uint32_t base, std::initializer_list<uint32_t> rel) {
    for (uint32_t i : rel) indices_.push_back(base + i);
    commands_.back().indexCount += static_cast<uint32_t>(rel.size());
}

void Batch2D::DrawRect(const Rect& r, Color color, const Texture* texture, const Rect& uv) {
    if (r.width <= 0 || r.height <= 0) return;
    // Without a texture the uv is irrelevant, and the rounded path with radius 0 gives the rect
    // the same soft edge as other shapes.
    if (!texture) {
        DrawRoundedRect(r, color, 0);
        return;
    }
    // Corners run bottom-left, top-left, top-right, bottom-right, and the uvs below must keep the
    // same order or the image is twisted.
    const Vec2 c[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    const Vec2 t[4] = {uv.min(), {uv.x, uv.y + uv.height}, uv.max(), {uv.x + uv.width, uv.y}};
    DrawQuad(c, t, color, texture);
}

// The two triangles share the diagonal from corner 0 to corner 2, so corners must follow the
// outline in order. Untextured quads are Solid and carry no shape data.
void Batch2D::DrawQuad(const Vec2 corners[4], const Vec2 uvs[4], Color color, const Texture* texture) {
    const uint32_t base = Reserve(texture, nullptr);
    const uint32_t col = Pack(color);
    const Kind kind = texture ? Kind::Textured : Kind::Solid;
    for (int i = 0; i < 4; ++i) PushVertex(corners[i], uvs[i], col, kind);
    PushIndices(base, {0, 1, 2, 0, 2, 3});
}

void Batch2D::DrawRectRotated(const Rect& r, float degrees, Color color, const Texture* texture, const Rect& uv) {
    const float a = degrees * kPi / 180.0f;
    // The rect's own x and y axes after the turn. At 90 degrees ax is (0, 1) and ay is (-1, 0), up
    // to rounding, so the right edge ends up on top.
    const Vec2 ax(std::cos(a), std::sin(a)), ay(-std::sin(a), std::cos(a));
    const Vec2 c = r.center(), h = r.size() * 0.5f;
    const Vec2 corners[4] = {c - ax * h.x - ay * h.y, c - ax * h.x + ay * h.y, c + ax * h.x + ay * h.y,
                             c + ax * h.x - ay * h.y};
    const Vec2 t[4] = {uv.min(), {uv.x, uv.y + uv.height}, uv.max(), {uv.x + uv.width, uv.y}};
    DrawQuad(corners, t, color, texture);
}

void Batch2D::DrawRoundedRect(const Rect& r, Color color, float radius, float border) {
    if (r.width <= 0 || r.height <= 0) return;
    const Vec2 h = r.size() * 0.5f;
    // Both half sides are above zero after the early return, so the clamp range is valid. A radius
    // of 50 on a 100 by 40 rect becomes 20.
    const float rad = std::clamp(radius, 0.0f, std::min(h.x, h.y));
    const Vec4 shape(h.x, h.y, rad, std::max(border, 0.0f));
    const uint32_t base = Reserve(nullptr, nullptr);
    const uint32_t col = Pack(color);
    // One pixel of margin so the anti-aliased edge has room.
    const Vec2 m(1.0f);
    const Vec2 c = r.center();
    const Vec2 lo = -h - m, hi = h + m;
    // The uv slot holds the offset from the centre in pixels, margin included, while shape keeps
    // the true half size. For a 100 by 40 rect the quad is 102 by 42 but shape still says 50 and
    // 20.
    PushVertex(c + lo, lo, col, Kind::Shape, shape);
    PushVertex(c + Vec2(lo.x, hi.y), Vec2(lo.x, hi.y), col, Kind::Shape, shape);
    PushVertex(c + hi, hi, col, Kind::Shape, shape);
    PushVertex(c + Vec2(hi.x, lo.y), Vec2(hi.x, lo.y), col, Kind::Shape, shape);
    PushIndices(base, {0, 1, 2, 0, 2, 3});
}

// A square whose corner radius equals half its side is a circle; radius 0 gives an empty rect and
// draws nothing.
void Batch2D::DrawCircle(Vec2 center, float radius, Color color, float border) {
    DrawRoundedRect(Rect::FromCenter(center, Vec2(radius * 2)), color, radius, border);
}

void Batch2D::DrawFillHorizontal(const Rect& r, float amount, Color color, const Texture* texture, bool fromLeft,
                                 const Rect& uv) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    Rect part = r;
    part.width = r.width * amount;
    // Filling from the right moves the start instead: 0.25 of a 200 wide rect is 50 wide and
    // begins at r.x + 150.
    if (!fromLeft) part.x = r.x + r.width - part.width;
    // The uvs are measured against the full rect r, not part, which is what cuts the image.
    const Vec2 t0 = UvAt(r, uv, part.min()), t1 = UvAt(r, uv, part.max());
    if (!texture) return DrawRect(part, color);
    DrawRect(part, color, texture, Rect::FromMinMax(t0, t1));
}

void Batch2D::DrawFillVertical(const Rect& r, float amount, Color color, const Texture* texture, bool fromBottom,
                               const Rect& uv) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    Rect part = r;
    part.height = r.height * amount;
    // Growing from the top keeps the top edge fixed and moves the lower one.
    if (!fromBottom) part.y = r.y + r.height - part.height;
    const Vec2 t0 = UvAt(r, uv, part.min()), t1 = UvAt(r, uv, part.max());
    if (!texture) return DrawRect(part, color);
    DrawRect(part, color, texture, Rect::FromMinMax(t0, t1));
}

void Batch2D::DrawFillRadial(const Rect& r, float amount, Color color, const Texture* texture, float startDegrees,
                             bool clockwise, const Rect& uv) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return;
    const Vec2 c = r.center(), h = r.size() * 0.5f;
    // Angles clockwise from straight up; direction (sin, cos).
    auto border = [&](float deg) {
        const float a = deg * kPi / 180.0f;
        const Vec2 d(std::sin(a), std::cos(a));
        float t = 1e30f;
        if (std::abs(d.x) > 1e-7f) t = std::min(t, h.x / std::abs(d.x));
        if (std::abs(d.y) > 1e-7f) t = std::min(t, h.y / std::abs(d.y));
        return c + d * t;
    };
    const float sweep = amount * 360.0f * (clockwise ? 1.0f : -1.0f);
    // The rect's outline is straight between corners, so the pie needs a point only at the two
    // ends and at each corner the sweep passes.
    std::vector<float> angles{startDegrees};
    // Angle of the top-right corner from straight up: 45 for a square, about 63.4 for a 200 by 100
    // rect. The other three follow by symmetry.
    const float cornerDeg = std::atan2(h.x, h.y) * 180.0f / kPi;
    const float corners[4] = {cornerDeg, 180.0f - cornerDeg, 180.0f + cornerDeg, 360.0f - cornerDeg};
    std::vector<float> passed;
    for (float k : corners) {
        // Offset of this corner from the start along the sweep direction, in [0, 360).
        float off = clockwise ? k - startDegrees : startDegrees - k;
        // fmod keeps the sign of its input, hence the added turn: starting at 90 clockwise, the
        // corner at 45 has offset -45, which becomes 315.
        off = std::fmod(std::fmod(off, 360.0f) + 360.0f, 360.0f);
        // A corner that coincides with either end is skipped, as it would add a triangle of no
        // area.
        if (off > 1e-4f && off < std::abs(sweep) - 1e-4f) passed.push_back(off);
    }
    // Sorted offsets put the points in sweep order whatever the start angle, which the fan below
    // relies on.
    std::sort(passed.begin(), passed.end());
    for (float off : passed) angles.push_back(startDegrees + (clockwise ? off : -off));
    angles.push_back(startDegrees + sweep);

    const uint32_t base = Reserve(texture, nullptr);
    const uint32_t col = Pack(color);
    const Rect whole = uv;
    const Kind kind = texture ? Kind::Textured : Kind::Solid;
    PushVertex(c, UvAt(r, whole, c), col, kind);
    for (float a : angles) {
        Vec2 p = border(a);
        PushVertex(p, UvAt(r, whole, p), col, kind);
    }
    // Vertex 0 is the centre and the outline points start at 1, so n points make n - 1 triangles.
    // A quarter of a square from 0 has points at 0, 45 and 90 and gives two.
    for (uint32_t i = 1; i + 1 < angles.size() + 1; ++i) PushIndices(base, {0, i, i + 1});
}

void Batch2D::DrawText(std::string_view utf8, Vec2 position, float size, Color color, TextAlign align,
                       TextAnchor anchor, Font* font) {
    if (size <= 0 || utf8.empty()) return;
    if (!font) font = &Font::Default();
    // Layout appends, so quads of the previous text must go first.
    glyphScratch_.clear();
    font->Layout(utf8, glm::round(position), size, align, anchor, glyphScratch_);
    if (glyphScratch_.empty()) return;
    const uint32_t col = Pack(color);
    for (const Font::Quad& q : glyphScratch_) {
        // Asked per glyph to get a fresh base; after the first glyph the calls join the same
        // command, since clip and atlas stay the same.
        const uint32_t base = Reserve(nullptr, &font->atlas());
        PushVertex(q.min, q.uvMin, col, Kind::Text);
        PushVertex({q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, col, Kind::Text);
        PushVertex(q.max, q.uvMax, col, Kind::Text);
        PushVertex({q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, col, Kind::Text);
        PushIndices(base, {0, 1, 2, 0, 2, 3});
    }
}

// Empty text still measures one line high, unlike DrawText, which returns early for it.
Vec2 Batch2D::MeasureText(std::string_view utf8, float size, const Font* font) {
    if (!font) font = &Font::Default();
    return font->Measure(utf8, size);
}

// Entries are stored already intersected, so the top one alone is the clip in force and popping
// restores the outer one.
void Batch2D::PushClip(const Rect& r) { clips_.push_back(clips_.empty() ? r : clips_.back().Intersect(r)); }

void Batch2D::PopClip() {
    if (clips_.empty()) throw std::logic_error("Batch2D::PopClip without a matching PushClip");
    clips_.pop_back();
}

}  // namespace rs
