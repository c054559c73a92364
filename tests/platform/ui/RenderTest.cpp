// A real frame of a HUD drawn by the renderer offscreen (EGL, no window): the panel, the fill bar,
// the button and its label, a world label with a meter and the joystick land where the layout put
// them. Skipped where there is no OpenGL at all. RS_UI_SHOT=FILE keeps the frame as a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UiFixture.h"
#include "platform/core/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSystem.h"

#include "support/Picture.h"

namespace rs::testing {
namespace {

// The brightest pixel (sum of channels, 0..3) inside a rect.
float Brightest(const Picture& pic, const Rect& r) {
    // Stays 0 for a rect that covers no whole pixel step, so a text that was laid out to nothing
    // fails the brightness checks.
    float best = 0;
    // Edges are cut down to whole pixels and each one is sampled at its middle. Pure white sums to
    // 765, which gives 3.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            best = std::max(best, pic.At(Vec2(x + 0.5f, y + 0.5f)).Sum() / 255.0f);
    return best;
}

// Alpha is not compared. The tolerance of 0.06 is about 15 of 255 levels, so sample points must
// stay clear of text, soft edges and colour borders.
void ExpectColour(const Picture& pic, Vec2 at, Color want, const char* what) {
    const Vec3 got = pic.At(at).Unit();
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x, want.r, 0.06f);
    EXPECT_NEAR(got.y, want.g, 0.06f);
    EXPECT_NEAR(got.z, want.b, 0.06f);
}

class UiFrame : public UiScene {
protected:
    // The engine belongs to the base class and so exists before render is bound to its system. The
    // size must match the one given to OffscreenUnavailable and the one asserted on the picture.
    UiFrame() : UiScene(540, 960), render(engine.GetSystem<RenderSystem>()) {}
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running.
        if (const std::string why = OffscreenUnavailable(render, 540, 960); !why.empty()) GTEST_SKIP() << why;
    }

    // A little garage yard behind the HUD.
    void BuildWorld() {
        SceneObject* cam = engine.CreateSceneObject("Camera");
        cam->AddBehaviour<Camera>();
        cam->transform()->SetPosition({0, 9, -12});
        cam->transform()->SetEuler({35, 0, 0});
        SceneObject* sun = engine.CreateSceneObject("Sun");
        sun->AddBehaviour<Light>();
        sun->transform()->SetEuler({50, 30, 0});
        // The mesh is handed over to the renderer, while the material is passed as a plain pointer
        // to a member of the fixture.
        auto add = [&](const char* name, std::unique_ptr<Mesh> mesh, Material* mat, Vec3 at) {
            SceneObject* g = engine.CreateSceneObject(name);
            g->transform()->SetPosition(at);
            auto* r = g->AddBehaviour<MeshRenderer>();
            r->SetOwnedMesh(std::move(mesh));
            r->SetSharedMaterial(mat);
            return g;
        };
        add("Ground", ProceduralMesh::Plane(60, 60), &ground, {0, 0, 0});
        // The box is 1.2 high and placed at 0.6, so it rests on the ground plane.
        add("Car", ProceduralMesh::RoundedBox({2, 1.2f, 3.6f}, 0.3f), &car, {0, 0.6f, 2});
    }

    RenderSystem& render;
    Material ground{MaterialShader::Lit, Color(0.55f, 0.62f, 0.5f, 1)};
    Material car{MaterialShader::Lit, Color(0.95f, 0.45f, 0.2f, 1)};
};

TEST_F(UiFrame, PanelTextFillButtonMeterAndJoystickAppearWhereTheyAreLaidOut) {
    BuildWorld();
    SceneObject* hud = MakeCanvas("HUD")->sceneObject();
    const Color panelColour(0.12f, 0.16f, 0.26f, 1), fillColour(0.98f, 0.78f, 0.18f, 1), track(0.3f, 0.34f, 0.45f, 1);
    const Color green(0.2f, 0.72f, 0.35f, 1);

    // Anchored across the top edge: 540 - 32 gives a width of 508, from x 16 to 524, and it hangs
    // 16 px below the top, from y 794 to 944.
    Image* top = MakeImage("TopBar", hud, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -16}, {-32, 150}}, panelColour);
    top->cornerRadius = 24;
    Text* level = MakeUi("Level", top->sceneObject(), {{0, 1}, {0, 1}, {0, 1}, {24, -14}, {200, 56}})->AddBehaviour<Text>();
    level->text = "LEVEL 3";
    level->fontSize = 40;
    level->bold = true;
    level->alignment = TextAlignment::MiddleLeft;
    Text* money = MakeUi("Money", top->sceneObject(), {{1, 1}, {1, 1}, {1, 1}, {-24, -14}, {220, 56}})->AddBehaviour<Text>();
    money->text = "$1.90k";
    money->fontSize = 44;
    money->bold = true;
    money->color = fillColour;
    money->alignment = TextAlignment::MiddleRight;
    // Stretched along the bottom of the bar: 508 - 48 leaves 460 px, from x 40 to 500.
    Image* bar = MakeImage("XpTrack", top->sceneObject(), {{0, 0}, {1, 0}, {0.5f, 0}, {0, 22}, {-48, 36}}, track);
    bar->cornerRadius = 18;
    Image* fill = MakeImage("XpFill", bar->sceneObject(), Stretch(), fillColour);
    fill->cornerRadius = 18;
    fill->type = ImageType::Filled;
    // The fill should end at 40 + 0.6 * 460 = 316. The samples at 0.3 and 0.9 of the track, x 178
    // and 454, lie well to either side of it.
    fill->fillAmount = 0.6f;

    Image* play = MakeImage("Play", hud, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {260, 96}}, green);
    // Half of the height of 96, so the ends are full half circles.
    play->cornerRadius = 48;
    play->sceneObject()->AddBehaviour<Button>();
    Text* caption = MakeUi("Caption", play->sceneObject(), Stretch())->AddBehaviour<Text>();
    caption->text = "PLAY";
    caption->fontSize = 48;
    caption->bold = true;
    caption->shadowColor = Color(0, 0, 0, 0.35f);

    // A zone label with a meter, floating over the car.
    SceneObject* label = engine.CreateSceneObject("ZoneLabel");
    label->transform()->SetPosition({0, 2.4f, 2});
    auto* world = label->AddBehaviour<Canvas>();
    world->renderMode = CanvasRenderMode::WorldSpace;
    world->worldSize = {300, 120};
    Text* criteria = MakeUi("Criteria", label, Stretch())->AddBehaviour<Text>();
    criteria->text = "WHEELS $250";
    criteria->fontSize = 60;
    criteria->bold = true;
    criteria->shadowColor = Color(0, 0, 0, 0.5f);
    // Anchored to the top edge of the label with its pivot at the bottom, so the meter stands 10
    // units above the canvas's own area.
    auto* meter = MakeUi("Meter", label, {{0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {0, 10}, {150, 150}})
                      ->AddBehaviour<RadialSegmentedMeter>();
    meter->removedSegments = 0.4f;

    // Covers the whole screen, so a press that no widget in front takes lands on it.
    auto* stick = MakeUi("Stick", hud, Stretch())->AddBehaviour<Joystick>();
    stick->sceneObject()->transform()->SetSiblingIndex(0);  // behind the HUD widgets
    // Below the top bar and above the play button, which ends at y 156. No release follows, so the
    // knob is still pushed aside when the frame is taken.
    Press({160, 330});
    MoveTo({215, 365});

    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("rs_ui_frame_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "hud.png";
    const Picture pic = ShotOfNextFrame(engine, path);
    // Must come before the folder is removed. An existing file at that path is replaced.
    if (const char* keep = std::getenv("RS_UI_SHOT")) std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(dir);
    // The checks below index the picture with layout pixels, so a picture of another size would
    // make them meaningless; hence the assert.
    ASSERT_EQ(pic.width(), 540);
    ASSERT_EQ(pic.height(), 960);

    const Rect topRect = RectOf(top->sceneObject()), barRect = RectOf(bar->sceneObject());
    // Ten pixels below the bar's top edge is y 934, above both texts, which start 14 px down.
    ExpectColour(pic, {topRect.x + topRect.width * 0.5f, topRect.y + topRect.height - 10}, panelColour, "panel");
    ExpectColour(pic, {barRect.x + barRect.width * 0.3f, barRect.center().y}, fillColour, "filled part");
    ExpectColour(pic, {barRect.x + barRect.width * 0.9f, barRect.center().y}, track, "unfilled part");
    const Rect playRect = RectOf(play->sceneObject());
    // At x 180, past the rounded end and left of the centred caption.
    ExpectColour(pic, {playRect.x + 40, playRect.center().y}, green, "button beside its caption");
    EXPECT_GT(Brightest(pic, RectOf(caption->sceneObject())), 2.7f) << "white caption on the button";
    EXPECT_GT(Brightest(pic, RectOf(level->sceneObject())), 2.7f) << "white level label on the panel";
    // The place is asked from the joystick itself, so the check holds whatever limit it puts on
    // the knob's travel.
    const Vec2 knob = stick->BaseCenter() + stick->KnobOffset();
    EXPECT_GT(pic.At(knob).Sum() / 255.0f, 2.6f) << "the knob, held at the drag";
    const Rect meterRect = RectOf(meter->sceneObject());
    // The ring is hit near its outer edge, at 0.43 of the width from the centre where the rect
    // ends at 0.5, and 3 px above the middle line. Only green against red is compared, not an
    // exact colour.
    const Vec3 ring = pic.At(Vec2(meterRect.center().x + meterRect.width * 0.43f, meterRect.center().y + 3)).Unit();
    EXPECT_GT(ring.y, ring.x + 0.2f) << "the green of the meter's shown arc, right of its centre";
}

}  // namespace
}  // namespace rs::testing
