// The 2D batch's geometry: fills cover what they claim, draws merge only when they can, text is
// measured in pixels. No GL needed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Batch2D.h"

namespace rs {
namespace {

// Area covered by the batch's triangles (pixels²), and the bounding box of their vertices.
struct Coverage {
    float area = 0;
    Vec2 min{1e9f}, max{-1e9f};
};
Coverage Measure(const Batch2D& b) {
    Coverage c;
    const auto& v = b.vertices();
    const auto& i = b.indices();
    for (size_t k = 0; k + 2 < i.size(); k += 3) {
        Vec2 p0 = v[i[k]].position, p1 = v[i[k + 1]].position, p2 = v[i[k + 2]].position;
        c.area += std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
        for (Vec2 p : {p0, p1, p2}) {
            c.min = glm::min(c.min, p);
            c.max = glm::max(c.max, p);
        }
    }
    return c;
}

struct RadialCase {
    float amount;
    float start;
    bool clockwise;
    Vec2 quadrantSign;  // where a quarter fill must lie relative to the centre; 0: not checked
    friend void PrintTo(const RadialCase& c, std::ostream* os) {
        *os << c.amount << " from " << c.start << (c.clockwise ? " clockwise" : " anticlockwise");
    }
};

class RadialFill : public ::testing::TestWithParam<RadialCase> {};

bool InBatch(const Batch2D& b, Vec2 q) {
    const auto& v = b.vertices();
    const auto& i = b.indices();
    for (size_t k = 0; k + 2 < i.size(); k += 3) {
        Vec2 a = v[i[k]].position, c = v[i[k + 1]].position, d = v[i[k + 2]].position;
        auto side = [](Vec2 p0, Vec2 p1, Vec2 p) { return (p1.x - p0.x) * (p.y - p0.y) - (p1.y - p0.y) * (p.x - p0.x); };
        float s0 = side(a, c, q), s1 = side(c, d, q), s2 = side(d, a, q);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
    return false;
}

TEST_P(RadialFill, CoversExactlyTheSweptAngle) {
    const RadialCase& c = GetParam();
    Batch2D b;
    b.Begin({800, 600});
    const Rect r{100, 50, 200, 120};  // not square, so corners sit off the 45° lines
    const auto tex = Texture::Solid(Color::White());
    b.DrawFillRadial(r, c.amount, Color::White(), tex.get(), c.start, c.clockwise);
    // Each sample point is inside the pie exactly when its angle (clockwise from up, from the
    // centre) lies within the sweep; points right on a boundary ray are skipped.
    const float sweep = c.amount * 360.0f;
    int checked = 0;
    for (float y = r.y + 2.5f; y < r.y + r.height; y += 5)
        for (float x = r.x + 2.5f; x < r.x + r.width; x += 5) {
            const Vec2 d = Vec2(x, y) - r.center();
            const float theta = std::atan2(d.x, d.y) * 180.0f / 3.14159265f;
            float off = c.clockwise ? theta - c.start : c.start - theta;
            off = std::fmod(std::fmod(off, 360.0f) + 360.0f, 360.0f);
            if (std::abs(off) < 1 || std::abs(off - sweep) < 1 || std::abs(off - 360) < 1) continue;
            ASSERT_EQ(InBatch(b, {x, y}), off < sweep) << "point " << x << "," << y << " at " << off << "°";
            ++checked;
        }
    EXPECT_GT(checked, 800);
    if (c.quadrantSign != Vec2(0)) {
        for (const auto& v : b.vertices()) {
            Vec2 d = v.position - r.center();
            EXPECT_GE(d.x * c.quadrantSign.x, -1e-3f);
            EXPECT_GE(d.y * c.quadrantSign.y, -1e-3f);
        }
    }
    // uv follows position, so the image is cut, not squeezed.
    for (const auto& v : b.vertices()) {
        EXPECT_NEAR(v.uv.x, (v.position.x - r.x) / r.width, 1e-5f);
        EXPECT_NEAR(v.uv.y, (v.position.y - r.y) / r.height, 1e-5f);
    }
    if (c.amount == 1.0f) {
        EXPECT_NEAR(Measure(b).area, r.width * r.height, 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RadialFill,
                         ::testing::Values(RadialCase{0.25f, 0, true, {1, 1}},      // top → right
                                           RadialCase{0.25f, 0, false, {-1, 1}},    // top → left
                                           RadialCase{0.25f, 180, true, {-1, -1}},  // bottom → left
                                           RadialCase{0.25f, 90, true, {1, -1}},    // right → bottom
                                           RadialCase{0.1f, 30, true, {0, 0}}, RadialCase{0.37f, 300, false, {0, 0}},
                                           RadialCase{0.5f, 45, true, {0, 0}}, RadialCase{0.9f, 0, true, {0, 0}},
                                           RadialCase{1.0f, 10, false, {0, 0}}));

TEST(Batch2D, LinearFillsCutTheImage) {
    Batch2D b;
    b.Begin({800, 600});
    const auto tex = Texture::Solid(Color::White());
    b.DrawFillHorizontal({0, 0, 200, 20}, 0.25f, Color::White(), tex.get(), /*fromLeft=*/false);
    Coverage c = Measure(b);
    EXPECT_FLOAT_EQ(c.min.x, 150);
    EXPECT_FLOAT_EQ(c.max.x, 200);
    float minU = 1, maxU = 0;
    for (const auto& v : b.vertices()) {
        minU = std::min(minU, v.uv.x);
        maxU = std::max(maxU, v.uv.x);
    }
    EXPECT_FLOAT_EQ(minU, 0.75f);
    EXPECT_FLOAT_EQ(maxU, 1.0f);

    b.Begin({800, 600});
    b.DrawFillVertical({0, 0, 20, 100}, 1.5f, Color::White(), tex.get());  // clamped to full
    EXPECT_FLOAT_EQ(Measure(b).max.y, 100);
    b.Begin({800, 600});
    b.DrawFillVertical({0, 0, 20, 100}, 0.0f, Color::White(), tex.get());
    EXPECT_TRUE(b.empty());
}

TEST(Batch2D, DrawsMergeUnlessTextureOrClipChanges) {
    Batch2D b;
    b.Begin({540, 960});
    const auto t1 = Texture::Solid(Color::White());
    const auto t2 = Texture::Solid(Color::Black());
    b.DrawRect({0, 0, 10, 10}, Color(1, 0, 0, 1));          // shape: samples nothing
    b.DrawText("$5", {20, 20}, 24, Color::White());          // text: atlas only
    b.DrawRect({0, 0, 10, 10}, Color::White(), t1.get());    // first texture joins the run
    b.DrawRoundedRect({30, 30, 40, 20}, Color::White(), 6);  // shapes still join
    EXPECT_EQ(b.commands().size(), 1u);
    b.DrawRect({0, 0, 10, 10}, Color::White(), t2.get());    // another texture: new draw
    EXPECT_EQ(b.commands().size(), 2u);
    b.PushClip({0, 0, 100, 100});
    b.DrawRect({0, 0, 10, 10}, Color::White(), t2.get());
    b.PopClip();
    ASSERT_EQ(b.commands().size(), 3u);
    EXPECT_TRUE(b.commands()[2].clipped);
    EXPECT_EQ(b.commands()[2].clip, Rect(0, 0, 100, 100));
    EXPECT_THROW(b.PopClip(), std::logic_error);
    // Every index lies in its command's range and the ranges tile the index list.
    uint32_t next = 0;
    for (const auto& c : b.commands()) {
        EXPECT_EQ(c.firstIndex, next);
        next += c.indexCount;
    }
    EXPECT_EQ(next, b.indices().size());
}

TEST(Batch2D, TextIsMeasuredInPixelsAndLaidOutAtTheAnchor) {
    const Vec2 one = Batch2D::MeasureText("$100", 40);
    const Vec2 two = Batch2D::MeasureText("$100", 80);
    EXPECT_GT(one.x, 40);
    EXPECT_NEAR(two.x, one.x * 2, 1e-3f);
    EXPECT_NEAR(one.y, 40 * Font::Default().lineHeight(), 1e-3f);
    EXPECT_NEAR(Batch2D::MeasureText("a\nbb", 20).y, 2 * Batch2D::MeasureText("a", 20).y, 1e-3f);
    EXPECT_GT(Batch2D::MeasureText("WWW", 20).x, Batch2D::MeasureText("iii", 20).x);

    // Centred and middle-anchored text is centred on its position.
    Batch2D b;
    b.Begin({540, 960});
    b.DrawText("88", {270, 480}, 64, Color::White(), TextAlign::Center, TextAnchor::Middle);
    Coverage c = Measure(b);
    EXPECT_NEAR((c.min.x + c.max.x) * 0.5f, 270, 3);
    EXPECT_NEAR((c.min.y + c.max.y) * 0.5f, 480, 6);
    // Right-aligned text ends at its position.
    b.Begin({540, 960});
    b.DrawText("$7", {500, 100}, 32, Color::White(), TextAlign::Right);
    EXPECT_LT(Measure(b).max.x, 500 + 32 * 0.2f);
    EXPECT_GT(Measure(b).max.x, 500 - 32 * 0.3f);
}

TEST(Font, DecodesUtf8AndReplacesBrokenSequences) {
    std::vector<char32_t> cps;
    Font::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82", cps);  // a é € 🙂
    EXPECT_EQ(cps, (std::vector<char32_t>{U'a', U'\u00E9', U'\u20AC', U'\U0001F642'}));
    cps.clear();
    Font::DecodeUtf8("x\xC3", cps);  // cut short
    EXPECT_EQ(cps, (std::vector<char32_t>{U'x', 0xFFFD}));
    EXPECT_THROW(Font::Load("/nonexistent/font.ttf"), std::runtime_error);
}

}  // namespace
}  // namespace rs
