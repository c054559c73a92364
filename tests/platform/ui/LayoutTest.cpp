// Canvas scaling and rect layout: anchored corners stay in their corners, centred things stay
// centred, and everything scales with the reference resolution, in portrait and in landscape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/core/Camera.h"
#include "platform/scene/SceneLoader.h"

namespace rs::testing {
namespace {

using ::testing::HasSubstr;

// Compares computed screen rects, in pixels with the origin at the bottom left and y upwards,
// against positions worked out by hand. Screen canvases are checked for several resolutions and
// scale modes, then for nested transforms, world-space canvases seen through a camera, and
// settings loaded from scene text. Rects are obtained in two ways: on demand through RectOf or
// GetScreenRect, and from the results that ui().Layout() stores in each graphic, which have to be
// refreshed by another Layout call after a change.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

struct ScreenCase {
    int width, height;
    float scale;  // expected pixels per canvas unit with the default (Expand, 540 x 960)
};

class LayoutAcrossScreens : public UiScene, public ::testing::WithParamInterface<ScreenCase> {
protected:
    // The screen size has to reach the UiScene constructor, so the parameter is read here and not
    // in SetUp.
    LayoutAcrossScreens() : UiScene(GetParam().width, GetParam().height) {}
};

TEST_P(LayoutAcrossScreens, CornersStayInCornersCentreStaysCentredAndSizesScale) {
    const auto [w, h, s] = GetParam();
    Canvas* canvas = MakeCanvas();
    SceneObject* root = canvas->sceneObject();
    SceneObject* topRight = MakeUi("Money", root, TopRight({20, 20}, {200, 100}));
    SceneObject* bottomLeft = MakeUi("Settings", root, BottomLeft({10, 30}, {80, 80}));
    SceneObject* centre = MakeUi("Dialog", root, Centred({300, 200}, {0, 40}));
    SceneObject* stretch = MakeUi("Fade", root, Stretch(5));

    EXPECT_NEAR(canvas->CurrentScale(), s, 1e-4f);
    // Margins and sizes are both scaled, and both are taken off the far edges. At 1280 x 720 with
    // scale 0.75, x is 1280 - 15 - 150 = 1115 and y is 720 - 15 - 75 = 630.
    ExpectRect(RectOf(topRight), w - 20 * s - 200 * s, h - 20 * s - 100 * s, 200 * s, 100 * s, "top right");
    ExpectRect(RectOf(bottomLeft), 10 * s, 30 * s, 80 * s, 80 * s, "bottom left");
    // The offset of 40 units moves the centre up before half the height is taken off: at 1280 x
    // 720, y is 360 + 30 - 75 = 315.
    ExpectRect(RectOf(centre), w / 2.0f - 150 * s, h / 2.0f + 40 * s - 100 * s, 300 * s, 200 * s, "centred");
    ExpectRect(RectOf(stretch), 5 * s, 5 * s, w - 10 * s, h - 10 * s, "stretched");
}

// Expand uses the smaller of the width and height ratios, so the whole reference area fits. For
// 1280 x 720 these are about 2.37 and 0.75, giving 0.75; for 720 x 1600 they are about 1.33 and
// 1.67, giving 1.33.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutAcrossScreens,
                         ::testing::Values(ScreenCase{540, 960, 1.0f},            // the reference
                                           ScreenCase{1080, 1920, 2.0f},          // same aspect, denser
                                           ScreenCase{1280, 720, 0.75f},          // landscape: height limits
                                           ScreenCase{720, 1600, 720.0f / 540}),  // tall phone: width limits
                         [](const ::testing::TestParamInfo<ScreenCase>& p) {
                             // Names each case after its screen, such as 1280x720. GoogleTest
                             // needs these names to be unique and made of letters, digits and
                             // underscores.
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

TEST(CanvasScale, EachScaleModeOnALandscapeScreen) {
    Engine engine(EngineConfig{1, 1280, 720});
    auto* canvas = engine.CreateSceneObject("Canvas")->AddBehaviour<Canvas>();
    // About 2.37 and exactly 0.75. Expand takes the smaller and Shrink the larger, and matching
    // halfway gives their geometric mean, sqrt(2.37 * 0.75), or about 1.33, not the average of
    // 1.56.
    const float wr = 1280.0f / 540, hr = 720.0f / 960;
    struct Case {
        CanvasScaleMode scale;
        ScreenMatchMode match;
        float matchValue;
        float expected;
        const char* name;
    } cases[] = {
        {CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, wr, "match width"},
        {CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, hr, "match height"},
        {CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(wr * hr), "halfway"},
        {CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, hr, "expand"},
        {CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, wr, "shrink"},
        {CanvasScaleMode::ConstantPixelSize, ScreenMatchMode::Expand, 0, 1.5f, "constant 1.5"},
    };
    // Set for every case, though the last one alone expects it: the modes that scale with the
    // screen must ignore it.
    canvas->scaleFactor = 1.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->scaleMode = c.scale;
        canvas->screenMatchMode = c.match;
        canvas->matchWidthOrHeight = c.matchValue;
        EXPECT_NEAR(canvas->CurrentScale(), c.expected, 1e-4f);
        // The canvas rect is in canvas units, so multiplying by the scale has to give the screen
        // back. Under Expand it is about 1706.7 x 960 units.
        const Rect r = canvas->CanvasRect();
        EXPECT_NEAR(r.width * c.expected, 1280, 0.01f);
        EXPECT_NEAR(r.height * c.expected, 720, 0.01f);
    }
}

// Plain UiScene under a suite name of its own. The numbers in its tests are for a 540 x 960
// screen, where one unit is one pixel.
class Layout : public UiScene {};

TEST_F(Layout, TransformScaleAndOffsetApplyAboutThePivotAndCarryToChildren) {
    SceneObject* root = MakeCanvas()->sceneObject();
    SceneObject* panel = MakeUi("Panel", root, TopRight({20, 20}, {200, 100}));
    Image* badge = MakeImage("Badge", panel, BottomLeft({10, 10}, {40, 20}));
    // Unscaled: panel (320, 840)-(520, 940); badge (330, 850).
    ExpectRect(RectOf(badge->sceneObject()), 330, 850, 40, 20, "unscaled child");

    // The top-right corner stays fixed, so the left edge becomes 520 - 100 = 420 and the bottom
    // 940 - 50 = 890. The child's margin shrinks as well: 10 units are now 5 pixels, which puts
    // the badge at (425, 895).
    panel->transform()->SetLocalScale({0.5f, 0.5f, 1});  // about its top-right pivot (520, 940)
    ExpectRect(RectOf(panel), 420, 890, 100, 50, "scaled panel");
    ExpectRect(RectOf(badge->sceneObject()), 425, 895, 20, 10, "child of scaled panel");

    // The panel's own scale does not shrink its move: the full 100 units take the left edge from
    // 420 to 320, and the badge goes along to 325.
    panel->transform()->SetLocalPosition({-100, 0, 0});  // adds to the anchored position
    ExpectRect(RectOf(panel), 320, 890, 100, 50, "moved panel");

    // The frame's own pass agrees with the on-demand chain.
    ui().Layout();
    ASSERT_TRUE(badge->laidOut());
    ExpectRect(badge->screenRect(), 325, 895, 20, 10, "pass");
    // The badge has no scale of its own; the 0.5 comes down from the panel.
    EXPECT_FLOAT_EQ(badge->pixelScale().x, 0.5f);
}

TEST_F(Layout, SetScreenPositionPutsThePivotOnThePixelThroughScaledParents) {
    SceneObject* root = MakeCanvas()->sceneObject();
    SceneObject* holder = MakeUi("Holder", root, Centred({200, 200}));
    // Under this parent one local unit is two pixels, so SetScreenPosition has to undo the scale
    // when it turns a pixel into a local position.
    holder->transform()->SetLocalScale({2, 2, 1});
    SceneObject* popup = MakeUi("Popup", holder, Centred({30, 10}));
    auto* rt = popup->GetBehaviour<UiRect>();
    rt->SetScreenPosition({100, 700});
    EXPECT_NEAR(rt->GetScreenPosition().x, 100, 1e-3f);
    EXPECT_NEAR(rt->GetScreenPosition().y, 700, 1e-3f);
    // The popup's 30 x 10 units cover 60 x 20 pixels. With its pivot in the middle, the lower left
    // corner is half of that away from (100, 700).
    ExpectRect(RectOf(popup), 100 - 30, 700 - 10, 60, 20, "popup");
}

TEST_F(Layout, AnInactivePanelOrNoCanvasMeansNoRect) {
    SceneObject* root = MakeCanvas()->sceneObject();
    Image* img = MakeImage("Icon", MakeUi("Panel", root, Centred({100, 100})), Centred({10, 10}));
    // Deactivates the panel, not the icon: an inactive ancestor is enough to keep a graphic out of
    // the layout.
    img->transform()->parent()->sceneObject()->SetActive(false);
    ui().Layout();
    EXPECT_FALSE(img->laidOut());
    EXPECT_EQ(RectOf(img->sceneObject()), Rect{});

    SceneObject* loose = engine.CreateSceneObject("Loose");
    // With no canvas above it the rect has nothing to be measured against, and an empty Rect is
    // the answer, not an error.
    loose->AddBehaviour<UiRect>();
    EXPECT_EQ(loose->GetBehaviour<UiRect>()->GetScreenRect(), Rect{});
}

// Puts a world-space canvas and a text on the same object, so the text's rect is that of the whole
// canvas. The camera stands 10 m in front of it and looks straight at it, which places the canvas
// at the middle of the screen, (270, 480).
class WorldCanvas : public UiScene {
protected:
    void SetUp() override {
        SceneObject* cam = engine.CreateSceneObject("Camera");
        cam->AddBehaviour<Camera>();  // fov 60, at (0, 0, −10) looking along +z
        cam->transform()->SetPosition({0, 0, -10});
        label = engine.CreateSceneObject("ZoneLabel");
        canvas = label->AddBehaviour<Canvas>();
        canvas->renderMode = CanvasRenderMode::WorldSpace;
        canvas->worldSize = {100, 50};
        canvas->worldScale = 0.01f;  // the canvas is 1 m × 0.5 m
        text = label->AddBehaviour<Text>();
    }
    // A 60 degree field of view shows 2 * distance * tan(30°) metres over the screen's 960 pixels.
    // At 10 m that is about 11.55 m, or 83 pixels per metre.
    float PixelsPerMetre(float distance) const { return 960.0f / (2 * distance * std::tan(30.0f * math::kDeg2Rad)); }

    SceneObject* label = nullptr;
    Canvas* canvas = nullptr;
    Text* text = nullptr;
};

TEST_F(WorldCanvas, FollowsItsObjectOnTheScreenAndShrinksWithDistance) {
    ui().Layout();
    const float ppm = PixelsPerMetre(10);
    // The canvas is 1 m by 0.5 m around its object, so its lower left corner lies half a metre to
    // the left and a quarter of a metre below the centre.
    ExpectRect(text->screenRect(), 270 - ppm / 2, 480 - ppm / 4, ppm, ppm / 2, "at 10 m");

    label->transform()->SetPosition({0, 0, 10});  // 20 m away: half the size
    canvas->worldOffset = {0, 2, 0};               // lifted 2 m over the object
    ui().Layout();
    const float far = PixelsPerMetre(20);
    EXPECT_NEAR(far, ppm / 2, 1e-3f);
    // The lift is in metres and shrinks with distance too: 2 m at 20 m away is about 83 pixels.
    ExpectRect(text->screenRect(), 270 - far / 2, 480 + 2 * far - far / 4, far, far / 2, "at 20 m, lifted");

    canvas->constantPixelSize = true;  // one reference pixel per unit, whatever the distance
    ui().Layout();
    // The width is now worldSize's 100 units taken as pixels; worldScale and the distance no
    // longer count.
    EXPECT_NEAR(text->screenRect().width, 100, 1e-3f);

    label->transform()->SetPosition({0, 0, -20});  // behind the camera
    ui().Layout();
    // A point behind the camera has no place on the screen, so the text must be dropped from the
    // layout and keep no earlier rect as valid.
    EXPECT_FALSE(text->laidOut());
}

TEST_F(WorldCanvas, NeverTakesThePointer) {
    Image* bubble = label->AddBehaviour<Image>();
    ui().Layout();
    // Makes sure the image really lies under the tested point; otherwise the raycast below would
    // find nothing for the wrong reason.
    ASSERT_TRUE(bubble->laidOut());
    EXPECT_EQ(ui().RaycastAt({270, 480}), nullptr);
    EXPECT_FALSE(Ui::IsPointerOverUi({270, 480}));
}

TEST(UiSceneFile, CanvasAndPanelsLoadByFieldNameAndBadValuesNameTheField) {
    Engine engine(EngineConfig{1, 1280, 720});
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 1, "name": "HUD", "components": [ {"type": "Canvas", "fields": {"screenMatchMode": "MatchWidthOrHeight",
                                                                               "matchWidthOrHeight": 1}} ],
        "children": [
          { "id": 2, "name": "Level", "components": [
              {"type": "UiRect", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                                   "anchoredPosition": [0, -10], "sizeDelta": [300, 60]}},
              {"type": "Text", "fields": {"text": "LEVEL 3", "fontSize": 40, "alignment": "UpperCenter",
                                          "color": "#ffcc00"}} ] } ] } ] })");
    SceneObject* level = engine.Find("HUD/Level");
    ASSERT_NE(level, nullptr);
    // Matching the height gives a scale of 720 / 960 = 0.75. The label hangs from the top centre
    // by its pivot, so x is 640 - 112.5 = 527.5 and y is 720 - 7.5 - 45 = 667.5.
    ExpectRect(level->GetBehaviour<UiRect>()->GetScreenRect(), 640 - 150 * 0.75f, 720 - 10 * 0.75f - 60 * 0.75f, 300 * 0.75f, 60 * 0.75f, "level label");
    EXPECT_EQ(level->GetBehaviour<Text>()->alignment, TextAlignment::UpperCenter);

    Engine other;
    try {
        // The last argument names the source of the text, and the error must repeat it along with
        // the field and the rejected value.
        SceneLoader::LoadText(other, R"({ "objects": [ { "id": 1, "name": "HUD", "components": [
            {"type": "Canvas", "fields": {"renderMode": "Sideways"}} ] } ] })", "hud.json");
        FAIL() << "a bad render mode must not load";
    } catch (const SceneError& e) {
        EXPECT_THAT(e.what(), HasSubstr("hud.json"));
        EXPECT_THAT(e.what(), HasSubstr("renderMode"));
        EXPECT_THAT(e.what(), HasSubstr("Sideways"));
    }
}

TEST_F(Layout, InsideOutAnchorsAndBadSettingsAreReportedWithTheObjectPath) {
    LogCapture log;
    SceneObject* root = MakeCanvas("HUD")->sceneObject();
    // Built inactive so that the checks on activation see the values set here.
    SceneObject* bar = engine.CreateSceneObject("Bar", root->transform());
    bar->SetActive(false);
    auto* rt = bar->AddBehaviour<UiRect>();
    // The minimum x of 0.8 lies beyond the maximum of 0.2, which turns the rect inside out.
    rt->SetAnchors({0.8f, 0}, {0.2f, 1});
    bar->SetActive(true);
    SceneObject* m = engine.CreateSceneObject("Meter", root->transform());
    m->SetActive(false);
    m->AddBehaviour<RadialSegmentedMeter>()->segments = 0;
    m->SetActive(true);
    // One error for each object and no more. The check has to stop the test on failure because
    // both entries are indexed below.
    ASSERT_EQ(log.errors().size(), 2u) << ::testing::PrintToString(log.lines());
    EXPECT_THAT(log.errors()[0], HasSubstr("HUD/Bar"));
    EXPECT_THAT(log.errors()[0], HasSubstr("anchorMin"));
    // Made by code, the meter breaks the limit a scene file could not: reported once, and the
    // value goes back to the last good one, the type's default.
    EXPECT_EQ(log.errors()[1],
              "RadialSegmentedMeter on \"HUD/Meter\": field \"segments\": must be at least 1, got 0; keeping 8");
    // Compared with a newly made meter, so this line follows the type if its default changes,
    // while the message above spells out 8.
    EXPECT_EQ(m->GetBehaviour<RadialSegmentedMeter>()->segments, RadialSegmentedMeter{}.segments);
}

}  // namespace
}  // namespace rs::testing
