// What the canvas records into the 2D batch, without a GL context: fills clamp their amount,
// the meter shows the share of the ring left, draw order follows the hierarchy, hidden panels
// draw nothing, and buttons tint their graphic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiFixture.h"

namespace rs::testing {
namespace {

// Records a small UI scene into a Batch2D and inspects the resulting vertices instead of pixels.
// SetUp builds the canvas, a test adds elements under root, and Record starts the batch at 540 x
// 960 and draws the whole UI into it. CoverageOf and FirstVertexOf then pick out an element by its
// colour, so the elements compared within a test need different colours. The batch holds a
// snapshot: after changing a field or sending input, a test has to call Record again before it
// looks.
class Draw : public UiScene {
protected:
    void SetUp() override { root = MakeCanvas("HUD")->sceneObject(); }
    void Record() {
        batch.Begin(Vec2(540, 960));
        ui().Draw(batch);
    }
    SceneObject* root = nullptr;
    Batch2D batch;
};

TEST_F(Draw, FillAmountIsClampedToZeroToOneForDrawing) {
    const Color red(1, 0, 0, 1);
    Image* bar = MakeImage("XpBar", root, BottomLeft({20, 20}, {200, 30}), red);
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    // Amounts outside the range go to the nearer end. NaN must count as empty; it needs its own
    // case because comparisons with NaN are false, so a plain clamp can let it through.
    struct Case {
        float amount, drawn;
    } cases[] = {{-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        bar->fillAmount = c.amount;
        EXPECT_FLOAT_EQ(bar->DrawnFillAmount(), c.drawn);
        Record();
        int vertices = 0;
        const Rect covered = CoverageOf(batch, red, &vertices);
        // An empty fill must add no vertices at all, not a bar of zero width. There is then no box
        // to compare.
        if (c.drawn == 0) {
            EXPECT_EQ(vertices, 0);
            continue;
        }
        EXPECT_NEAR(covered.x, 20, 1e-3f);
        // The left edge stays at 20 while the width follows the amount: 0.25 of 200 gives 50, and
        // 1.7 is drawn as the full 200.
        EXPECT_NEAR(covered.width, 200 * c.drawn, 1e-3f);
        EXPECT_NEAR(covered.height, 30, 1e-3f);
    }
}

TEST_F(Draw, FillsRunFromTheirOriginInEachMethod) {
    const Color blue(0, 0, 1, 1);
    Image* img = MakeImage("Fill", root, BottomLeft({100, 100}, {100, 100}), blue);
    img->type = ImageType::Filled;
    img->fillAmount = 0.25f;
    // The image covers 100 to 200 on both axes and a quarter of it is filled. From the right that
    // leaves x 175 to 200, a strip 25 wide.
    struct Case {
        FillMethod method;
        int origin;
        Rect expected;  // the box of the drawn part
    } cases[] = {
        {FillMethod::Horizontal, 1, {175, 100, 25, 100}},  // from the right
        {FillMethod::Vertical, 0, {100, 100, 100, 25}},    // from the bottom
        {FillMethod::Vertical, 1, {100, 175, 100, 25}},    // from the top
        {FillMethod::Radial, 2, {150, 150, 50, 50}},       // a quarter clockwise from the top: the top-right
        {FillMethod::Radial, 0, {100, 100, 50, 50}},       // from the bottom: the bottom-left
    };
    for (const Case& c : cases) {
        // Puts method and origin into one number for the failure message, with the origin as the
        // last digit.
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        Record();
        const Rect r = CoverageOf(batch, blue);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    }
}

TEST_F(Draw, MeterShowsTheShareOfTheRingThatIsNotRemoved) {
    // Centred on a 540 x 960 screen, the meter's box runs from (220, 430) to (320, 530) around
    // (270, 480).
    auto* meter = MakeUi("Meter", root, Centred({100, 100}))->AddBehaviour<RadialSegmentedMeter>();
    meter->segments = 4;
    meter->gapDegrees = 10;
    meter->color = Color(0, 1, 0, 1);
    meter->removedColor = Color(0, 0, 0, 0);  // no track, so only the shown arcs are drawn
    // A partly shown segment still counts as visible: with 0.6 removed, 0.4 of 4 segments is 1.6,
    // so 2 are seen. Removed shares below 0 or above 1 act as 0 and 1.
    struct Case {
        float removed, shown;
        int segments;
    } cases[] = {{0, 1, 4}, {0.25f, 0.75f, 3}, {0.6f, 0.4f, 2}, {1, 0, 0}, {1.5f, 0, 0}, {-1, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        meter->removedSegments = c.removed;
        EXPECT_FLOAT_EQ(meter->ShownFraction(), c.shown);
        EXPECT_EQ(meter->VisibleSegmentCount(), c.segments);
        Record();
        EXPECT_EQ(CoverageOf(batch, meter->color).width > 0, c.segments > 0);
    }
    // A quarter shown, clockwise from the top: everything drawn lies in the top-right quadrant.
    meter->removedSegments = 0.75f;
    Record();
    const Rect r = CoverageOf(batch, meter->color);
    // The lower bounds are the ring's centre and the upper ones the edges of its box, so an arc
    // running the wrong way or starting elsewhere would fail here.
    EXPECT_GE(r.x, 270 - 1e-3f);
    EXPECT_GE(r.y, 480 - 1e-3f);
    EXPECT_NEAR(r.x + r.width, 320, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 530, 1e-3f);
}

// Drawing goes depth first: a parent, then its children, then the next sibling. Later elements
// therefore cover earlier ones.
TEST_F(Draw, HierarchyOrderIsDrawOrderAndHiddenPanelsDrawNothing) {
    const Color a(1, 0, 0, 1), b(0, 1, 0, 1), c(0, 0, 1, 1);
    Image* panel = MakeImage("Panel", root, Centred({300, 300}), a);
    MakeImage("OnPanel", panel->sceneObject(), Centred({100, 100}), b);
    MakeImage("Later", root, Centred({50, 50}), c);
    Record();
    EXPECT_LT(FirstVertexOf(batch, a), FirstVertexOf(batch, b));
    EXPECT_LT(FirstVertexOf(batch, b), FirstVertexOf(batch, c));

    // Hiding the panel takes its child with it, though the child itself was not deactivated, while
    // the sibling goes on drawing.
    panel->sceneObject()->SetActive(false);
    Record();
    EXPECT_EQ(CoverageOf(batch, a).width, 0);
    EXPECT_EQ(CoverageOf(batch, b).width, 0);
    EXPECT_GT(CoverageOf(batch, c).width, 0);
}

TEST_F(Draw, APressedButtonTintsItsGraphic) {
    const Color white = Color::White();
    // The graphic is white so that its tinted colour equals the button's pressedColor and can be
    // looked up by it.
    Image* img = MakeImage("Ok", root, Centred({100, 100}), white);
    auto* button = img->sceneObject()->AddBehaviour<Button>();
    Press({270, 480});
    Record();
    // No white may remain: the tint replaces the graphic's colour and is not a second layer over
    // it.
    EXPECT_EQ(CoverageOf(batch, white).width, 0);
    EXPECT_GT(CoverageOf(batch, button->pressedColor).width, 0);
    Release({270, 480});
    Record();
    EXPECT_GT(CoverageOf(batch, white).width, 0);
}

TEST_F(Draw, TextIsPlacedByAlignmentAndBestFitShrinksItIntoItsRect) {
    Text* t = MakeUi("Money", root, TopRight({10, 10}, {200, 60}))->AddBehaviour<Text>();
    t->text = "$1.90k";
    t->fontSize = 60;
    t->color = Color(1, 1, 0, 1);
    t->alignment = TextAlignment::MiddleRight;
    Record();
    // Right-aligned against the rect's right edge (530) and centred on its middle (920).
    Batch2D expected;
    expected.Begin(Vec2(540, 960));
    // The same string drawn directly at the expected anchor point gives the reference box, so the
    // test holds no glyph sizes of its own.
    expected.DrawText(t->text, {530, 920}, 60, t->color, TextAlign::Right, TextAnchor::Middle);
    const Rect drawn = CoverageOf(batch, t->color);
    ASSERT_GT(drawn.width, 0);
    EXPECT_EQ(drawn, CoverageOf(expected, t->color));

    t->text = "$1000000.00 mn";  // far wider than 200 units at size 60
    t->bestFit = true;
    ui().Layout();
    const float fitted = t->ResolvedFontSize();
    EXPECT_LT(fitted, 60);
    // Best fit picks the size at which the text just fills the 200 units of width, not merely some
    // smaller size.
    EXPECT_NEAR(Batch2D::MeasureText(t->text, fitted).x, 200, 1.0f);
    // The minimum wins over fitting: this text would need less than 30 to fit, so it stays at 30
    // and runs wider than its rect.
    t->minFontSize = 30;
    ui().Layout();
    EXPECT_FLOAT_EQ(t->ResolvedFontSize(), 30);
    t->text = "$5";  // short text keeps its size: best fit never grows it
    EXPECT_FLOAT_EQ(t->FittedFontSize({200, 60}), 60);
}

// The mode is left at its default, in which the stick is hidden at rest. A press makes it appear,
// with the knob at the pointer.
TEST_F(Draw, FloatingJoystickShowsOnlyWhileHeldOrScripted) {
    auto* stick = MakeUi("Stick", root, Stretch())->AddBehaviour<Joystick>();
    stick->knobColor = Color(1, 0, 1, 1);
    Record();
    EXPECT_EQ(CoverageOf(batch, stick->knobColor).width, 0);
    Press({200, 300});
    MoveTo({240, 300});
    Record();
    const Rect knob = CoverageOf(batch, stick->knobColor);
    EXPECT_NEAR(knob.center().x, 240, 1.01f);
    EXPECT_NEAR(knob.center().y, 300, 1.01f);
    Release({240, 300});
    Record();
    EXPECT_EQ(CoverageOf(batch, stick->knobColor).width, 0);
    // A scripted position shows the stick without any touch, so input played from a script can be
    // seen on screen.
    engine.input().SetJoystickOverride(Vec2(1, 0));
    Record();
    EXPECT_GT(CoverageOf(batch, stick->knobColor).width, 0);
}

}  // namespace
}  // namespace rs::testing
