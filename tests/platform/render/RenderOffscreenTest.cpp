// Real frames from the real renderer, drawn headless (EGL surfaceless into a framebuffer) and
// checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/Batch2D.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderList.h"
#include "platform/render/detail/EglOffscreenSurface.h"
#include "platform/render/detail/PngWriter.h"
#include "platform/render/detail/SceneRenderer.h"
#include "support/Picture.h"

namespace rs {
namespace {

using testing::Picture;
using Pixel = testing::Rgb;

constexpr int kW = 160, kH = 240;

class Offscreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            surface_ = std::make_unique<detail::EglOffscreenSurface>(kW, kH);
            renderer_ = std::make_unique<detail::SceneRenderer>();
        } catch (const std::exception& e) {
            skipReason_ = e.what();
            renderer_.reset();
            surface_.reset();
        }
    }
    static void TearDownTestSuite() {
        renderer_.reset();
        surface_.reset();
    }
    void SetUp() override {
        if (!surface_) GTEST_SKIP() << "no OpenGL at all on this machine: " << skipReason_;
        surface_->Resize(kW, kH);
        list_ = RenderList{};
        list_.camera.aspect = static_cast<float>(kW) / kH;
        list_.camera.fieldOfView = 50;
        LookAt({0, 7, -9}, {0, 0, 0});
        list_.environment.fog = false;
    }

    void LookAt(Vec3 eye, Vec3 target) {
        list_.camera.position = eye;
        list_.camera.rotation = glm::quatLookAtLH(glm::normalize(target - eye), Vec3(0, 1, 0));
    }
    // Pixel position (origin bottom-left) of a world point.
    Vec2 ToScreen(Vec3 world) const {
        Vec4 c = list_.camera.ProjectionMatrix() * list_.camera.ViewMatrix() * Vec4(world, 1);
        Vec2 ndc = Vec2(c) / c.w;
        return (ndc * 0.5f + 0.5f) * Vec2(kW, kH);
    }
    void Render(const Batch2D* overlay = nullptr) {
        renderer_->Render(list_, surface_->Target());
        if (overlay) renderer_->RenderOverlay(*overlay, surface_->Target());
        frame_ = Picture(kW, kH, detail::ReadPixelsRGB(surface_->Target()));
        // RS_RENDER_TEST_SHOTS=DIR keeps each frame as a picture, to look at what a test saw.
        if (const char* dir = std::getenv("RS_RENDER_TEST_SHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            detail::WritePngRGB(std::string(dir) + "/" + info->name() + "_" + std::to_string(shot_++) + ".png", kW,
                                kH, frame_.rgb());
        }
    }
    // Pixel at screen position (origin bottom-left).
    Pixel At(Vec2 screen) const { return frame_.At(screen); }
    void AddMesh(const Mesh* mesh, const Material* mat, Mat4 m) {
        MeshDraw d;
        d.mesh = mesh;
        d.material = mat;
        d.localToWorld = m;
        list_.meshes.push_back(d);
    }

    static std::unique_ptr<detail::EglOffscreenSurface> surface_;
    static std::unique_ptr<detail::SceneRenderer> renderer_;
    static std::string skipReason_;
    RenderList list_;
    Picture frame_;
    int shot_ = 0;
};
std::unique_ptr<detail::EglOffscreenSurface> Offscreen::surface_;
std::unique_ptr<detail::SceneRenderer> Offscreen::renderer_;
std::string Offscreen::skipReason_;

TEST_F(Offscreen, RedBoxOnGreyFloorIsRedAndCastsAShadow) {
    auto floor = ProceduralMesh::Plane(30, 30);
    auto box = ProceduralMesh::Box();
    Material grey(MaterialShader::Lit, Color(0.6f, 0.6f, 0.6f, 1));
    Material red(MaterialShader::Lit, Color(0.9f, 0.1f, 0.1f, 1));
    AddMesh(floor.get(), &grey, Mat4(1));
    const Vec3 boxCentre(0, 1, 0);
    AddMesh(box.get(), &red, glm::scale(glm::translate(Mat4(1), boxCentre), Vec3(2)));
    list_.hasLight = true;
    list_.light.direction = glm::normalize(Vec3(1, -1, 0.5f));
    list_.light.shadowStrength = 0.8f;
    Render();

    const Pixel onBox = At(ToScreen(boxCentre + Vec3(0, 1, 0)));  // middle of the top face
    EXPECT_GT(onBox.r, 120);
    EXPECT_GT(onBox.r, onBox.g * 2);
    EXPECT_GT(onBox.r, onBox.b * 2);

    // Follow the light from the box's centre down to the floor: inside its shadow. Mirror that
    // point across the box for a lit patch of floor at a similar distance.
    const Vec3 d = list_.light.direction;
    const Vec3 shadowed = boxCentre + d * (boxCentre.y / -d.y) + Vec3(d.x, 0, d.z) * 0.6f;
    const Vec3 lit(-shadowed.x, 0, -shadowed.z);
    const Pixel inShadow = At(ToScreen(shadowed));
    const Pixel inLight = At(ToScreen(lit));
    EXPECT_LT(inShadow.Sum() + 60, inLight.Sum()) << "shadow " << inShadow.Sum() << " lit " << inLight.Sum();
    // The floor stays grey where lit, and the shadow takes the (bluish) ambient, not the box's red.
    EXPECT_NEAR(inLight.r, inLight.g, 12);
    EXPECT_LE(inShadow.r, inShadow.b);
    EXPECT_GT(renderer_->stats().shadowCasters, 0);

    // Without the light's shadows the same floor point is as bright as the lit one.
    list_.light.shadows = false;
    Render();
    EXPECT_NEAR(At(ToScreen(shadowed)).Sum(), At(ToScreen(lit)).Sum(), 12);
}

// What stands still is kept in a shadow map of its own and only moving casters are drawn each
// frame; the picture must be the one a renderer drawing every caster afresh makes, through moves,
// casters gone and come, casters that came to rest and moved again, and a view that moved.
TEST_F(Offscreen, KeptShadowsOfStillCastersMatchAFreshDrawing) {
    auto floor = ProceduralMesh::Plane(30, 30);
    auto box = ProceduralMesh::Box();
    Material grey(MaterialShader::Lit, Color(0.6f, 0.6f, 0.6f, 1));
    Material blue(MaterialShader::Lit, Color(0.2f, 0.3f, 0.9f, 1));
    list_.hasLight = true;
    list_.light.direction = glm::normalize(Vec3(1, -1, 0.5f));
    list_.light.shadowStrength = 0.8f;
    list_.environment.sky = false;
    auto at = [](float x, float z) { return glm::translate(Mat4(1), Vec3(x, 0.5f, z)); };
    AddMesh(floor.get(), &grey, Mat4(1));
    // Boxes the same height, kept on the floor, so what receives shadows keeps its bounds.
    const Vec2 places[] = {{-3, 1}, {-1, -2}, {1.5f, 2}, {3, -1}, {0, 0}};
    for (const Vec2& p : places) AddMesh(box.get(), &blue, at(p.x, p.y));
    auto box0 = [&]() -> MeshDraw& { return list_.meshes[1]; };  // moves every frame

    struct Event {
        int frame;
        const char* what;
        std::function<void()> apply;
    };
    const Event events[] = {
        {50, "a still box goes", [&] { list_.meshes.erase(list_.meshes.begin() + 2); }},
        {70, "a box comes", [&] { AddMesh(box.get(), &blue, at(-2, 3)); }},
        {90, "a box at rest since the start is nudged", [&] { list_.meshes[2].localToWorld = at(1.7f, 2.2f); }},
        {180, "the box that came has been kept and moves", [&] { list_.meshes.back().localToWorld = at(-2.5f, 3); }},
        {200, "the view moves far off", [&] { LookAt({14, 7, 5}, {10, 0, 10}); }},
    };
    // A caster at rest for 30 frames joins the kept map when it is next drawn afresh, at most
    // every 60 frames: here at frames 61 and 150.
    const std::set<int> checked = {50, 51, 65, 70, 71, 90, 91, 179, 180, 181, 200, 201};
    size_t next = 0;
    for (int frame = 1; frame <= 201; ++frame) {
        box0().localToWorld = at(-5 + 0.02f * static_cast<float>(frame), -3);
        std::string what = "frame " + std::to_string(frame);
        if (next < std::size(events) && events[next].frame == frame) {
            events[next].apply();
            what += std::string(": ") + events[next++].what;
        }
        Render();
        if (!checked.count(frame)) continue;
        SCOPED_TRACE(what);
        if (frame == 65 || frame == 179) {
            // Only the moving box was drawn; the rest came from the kept map.
            EXPECT_EQ(renderer_->stats().shadowCastersDrawn, 1);
            EXPECT_EQ(renderer_->stats().shadowCasters, static_cast<int>(list_.meshes.size()));
        }
        if (frame < 200) {
            // A real shadow, not a map shadowing (or lighting) everything: behind the middle box
            // against open floor.
            EXPECT_LT(At(ToScreen({0.8f, 0, 0.3f})).Sum() + 60, At(ToScreen({-5, 0, 5})).Sum());
        }
        const Picture kept = frame_;
        detail::SceneRenderer fresh;
        fresh.Render(list_, surface_->Target());
        const Picture drawn(kW, kH, detail::ReadPixelsRGB(surface_->Target()));
        int differing = 0;
        for (size_t i = 0; i < kept.rgb().size(); ++i) differing += kept.rgb()[i] != drawn.rgb()[i];
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(fresh.lightViewProjection(), renderer_->lightViewProjection());
    }
}

// Lighting is worked out per vertex, so a double-sided surface must be lit on the side the
// camera sees, whichever way its normals point.
TEST_F(Offscreen, DoubleSidedPlaneIsLitOnTheSideTheCameraSees) {
    auto plane = ProceduralMesh::Plane(6, 6);  // normals up
    Material grey(MaterialShader::Lit, Color(0.7f, 0.7f, 0.7f, 1));
    grey.cull = CullMode::Off;
    AddMesh(plane.get(), &grey, Mat4(1));
    LookAt({0, -6, -4}, {0, 0, 0});  // from below: the camera sees the back
    list_.hasLight = true;
    list_.light.shadows = false;
    const Vec2 middle = ToScreen(Vec3(0));
    list_.light.direction = Vec3(0, 1, 0);  // shining up onto the underside
    Render();
    const int litFromBelow = At(middle).Sum();
    list_.light.direction = Vec3(0, -1, 0);  // shining down on the top
    Render();
    const int litFromAbove = At(middle).Sum();
    EXPECT_GT(litFromBelow, litFromAbove + 150) << "below " << litFromBelow << " above " << litFromAbove;
}

TEST_F(Offscreen, TransparentsBlendFarToNearWhateverTheSubmissionOrder) {
    list_.environment.sky = false;
    list_.camera.background = Color::Black();
    LookAt({0, 0, -10}, {0, 0, 0});
    auto quad = ProceduralMesh::Quad(4, 4);
    Material nearBlue(MaterialShader::Unlit, Color(0, 0, 1, 0.5f));
    Material farRed(MaterialShader::Unlit, Color(1, 0, 0, 0.5f));
    // Near one first: a renderer that did not sort would draw red over blue.
    AddMesh(quad.get(), &nearBlue, glm::translate(Mat4(1), Vec3(0, 0, -1)));
    AddMesh(quad.get(), &farRed, glm::translate(Mat4(1), Vec3(0, 0, 1)));
    Render();
    const Pixel c = At({kW / 2.0f, kH / 2.0f});
    // Red at half over black, then blue at half over that: (0.25, 0, 0.5).
    EXPECT_NEAR(c.r, 64, 6);
    EXPECT_NEAR(c.b, 128, 6);
    EXPECT_LT(c.g, 6);
}

TEST_F(Offscreen, MainTextureOffsetShiftsTheImage) {
    list_.environment.sky = false;
    LookAt({0, 0, -10}, {0, 0, 0});
    auto quad = ProceduralMesh::Quad(6, 6);
    // Left half black, right half white.
    auto tex = Texture::Palette({Color::Black(), Color::White()});
    tex->wrapMode = WrapMode::Repeat;
    Material mat(MaterialShader::Unlit);
    mat.SetTexture("_BaseMap", tex.get());
    AddMesh(quad.get(), &mat, Mat4(1));
    const Vec2 left = ToScreen({-1.5f, 0, 0}), right = ToScreen({1.5f, 0, 0});
    Render();
    EXPECT_LT(At(left).Sum(), 30);
    EXPECT_GT(At(right).Sum(), 700);
    mat.SetMainTextureOffset({0.5f, 0});
    Render();
    EXPECT_GT(At(left).Sum(), 700);
    EXPECT_LT(At(right).Sum(), 30);
}

// A coverage texture (alpha only, as font atlases are kept) draws exactly as the RGBA texture of
// white with the same alpha: colour from the material, alpha from the texel, bilinear between.
TEST_F(Offscreen, CoverageTextureDrawsAsWhiteWithItsAlpha) {
    list_.environment.sky = false;
    list_.camera.background = Color(0.1f, 0.2f, 0.7f, 1);
    LookAt({0, 0, -10}, {0, 0, 0});
    auto quad = ProceduralMesh::Quad(6, 6);
    const float alphas[] = {0, 0.25f, 0.5f, 0.75f, 1};
    Texture rgba(5, 1, Color::White()), coverage(5, 1, Color::White(), TexelFormat::Coverage8);
    for (int x = 0; x < 5; ++x) {
        rgba.SetPixel(x, 0, Color(1, 1, 1, alphas[x]));
        coverage.SetPixel(x, 0, Color(0.3f, 0.6f, 0.9f, alphas[x]));  // colour dropped, alpha kept
    }
    EXPECT_EQ(coverage.pixels().size(), 5u);
    EXPECT_EQ(coverage.GetPixel(3, 0).r, 1.0f);
    EXPECT_EQ(coverage.GetPixel(3, 0).b, 1.0f);
    EXPECT_NEAR(coverage.GetPixel(3, 0).a, 0.75f, 0.5f / 255);
    Picture pictures[2];
    for (int i = 0; i < 2; ++i) {
        Texture& tex = i == 0 ? rgba : coverage;
        tex.wrapMode = WrapMode::Clamp;
        tex.mipmaps = false;
        Material mat(MaterialShader::Unlit, Color(1, 0.8f, 0.2f, 1));
        mat.surface = SurfaceType::Transparent;
        mat.SetTexture("_BaseMap", &tex);
        list_.meshes.clear();
        AddMesh(quad.get(), &mat, Mat4(1));
        Render();
        pictures[i] = frame_;
    }
    // The ramp shows: the background at the clear end, the material's colour at the opaque one.
    const Pixel clearEnd = pictures[1].At(ToScreen({-2.9f, 0, 0})), opaqueEnd = pictures[1].At(ToScreen({2.9f, 0, 0}));
    EXPECT_GT(clearEnd.b, clearEnd.r + 100);
    EXPECT_GT(opaqueEnd.r, opaqueEnd.b + 150);
    EXPECT_EQ(pictures[0].rgb(), pictures[1].rgb());
}

TEST_F(Offscreen, SpritesBillboardsAndWorldTextLandWhereProjected) {
    list_.environment.sky = false;
    list_.camera.background = Color::Black();
    LookAt({0, 2, -10}, {0, 0, 0});
    SpriteDraw s;
    s.color = Color(0, 1, 0, 1);
    s.mode = BillboardMode::Spherical;
    s.localToWorld = glm::translate(Mat4(1), Vec3(-2, 0, 0));
    list_.sprites.push_back(s);
    BillboardBatch bb;
    bb.items.push_back({Vec3(2, 0, 0), Vec2(1), 0, Color(1, 0, 1, 1)});
    list_.billboards.push_back(bb);
    TextDraw t;
    t.text = "$$$";
    t.size = 1.2f;
    t.color = Color(1, 1, 0, 1);
    t.localToWorld = glm::translate(Mat4(1), Vec3(0, 2.5f, 0));
    list_.texts.push_back(t);
    Render();
    const Pixel sprite = At(ToScreen({-2, 0, 0}));
    EXPECT_GT(sprite.g, 200);
    EXPECT_LT(sprite.r + sprite.b, 20);
    const Pixel board = At(ToScreen({2, 0, 0}));
    EXPECT_GT(board.r, 200);
    EXPECT_GT(board.b, 200);
    // Some yellow text pixels round the label's anchor, none far away from it.
    int yellow = 0;
    const Vec2 c = ToScreen({0, 2.5f, 0});
    for (int y = -12; y <= 12; ++y)
        for (int x = -30; x <= 30; ++x) {
            Pixel p = At(c + Vec2(x, y));
            yellow += p.r > 150 && p.g > 150 && p.b < 60;
        }
    EXPECT_GT(yellow, 30);
    EXPECT_EQ(At({5, 5}).Sum(), 0);
}

// Fog grows with the distance along the view from its start to its end, the same for meshes and
// for sprites; points at one depth are fogged alike however far off the axis, and a sprite can opt
// out.
TEST_F(Offscreen, FogFollowsTheViewDepthForMeshesAndSpritesAlike) {
    list_.environment.sky = false;
    list_.camera.background = Color::Black();
    list_.camera.farClip = 100;
    list_.environment.fog = true;
    list_.environment.fogColor = Color(0, 0, 1, 1);
    list_.environment.fogStart = 10;
    list_.environment.fogEnd = 20;
    LookAt({0, 0, 0}, {0, 0, 1});
    auto quad = ProceduralMesh::Quad(1, 1);  // faces −z, towards the camera
    Material white(MaterialShader::Unlit, Color::White());
    struct Case {
        float depth;
        Vec2 ndc;  // where on screen (the mesh; its sprite is half a screen to the right)
        int fog;   // expected blue − red and blue − green
    };
    const Case cases[] = {{6, {-0.25f, -0.8f}, 0},    {15, {-0.25f, -0.4f}, 128}, {15, {-0.9f, 0.85f}, 128},
                          {17.5f, {-0.25f, 0}, 191}, {40, {-0.25f, 0.4f}, 255}};
    const float tanY = std::tan(glm::radians(list_.camera.fieldOfView) * 0.5f), tanX = tanY * list_.camera.aspect;
    auto at = [&](const Case& c, float dx) { return Vec3((c.ndc.x + dx) * tanX, c.ndc.y * tanY, 1) * c.depth; };
    auto place = [&](const Case& c, float dx) {
        return glm::scale(glm::translate(Mat4(1), at(c, dx)), Vec3(0.2f * tanY * c.depth));
    };
    for (const Case& c : cases) {
        AddMesh(quad.get(), &white, place(c, 0));
        SpriteDraw s;
        s.localToWorld = place(c, 0.5f);
        list_.sprites.push_back(s);
    }
    Render();
    for (const Case& c : cases)
        for (const float dx : {0.0f, 0.5f}) {
            const Pixel p = At(ToScreen(at(c, dx)));
            SCOPED_TRACE(::testing::Message() << (dx == 0 ? "mesh" : "sprite") << " at depth " << c.depth << ", ndc "
                                              << c.ndc.x + dx << ", " << c.ndc.y);
            EXPECT_NEAR(p.b, 255, 4);
            EXPECT_NEAR(p.b - p.r, c.fog, 4);
            EXPECT_NEAR(p.b - p.g, c.fog, 4);
        }
    // A sprite that keeps out of the fog stays white at any depth.
    list_.sprites.back().fog = false;
    Render();
    EXPECT_GT(At(ToScreen(at(cases[4], 0.5f))).Sum(), 750);
}

// The sky is left out only when one flat draw covers every pixel in front of the far plane; the
// picture is the same either way.
TEST_F(Offscreen, SkyIsLeftOutOnlyWhenAFlatDrawCoversTheWholeView) {
    list_.environment.sky = true;
    list_.environment.skyTop = Color(0, 0, 1, 1);
    list_.environment.skyHorizon = Color(0, 0, 1, 1);
    list_.environment.skyGround = Color(0, 0, 1, 1);
    auto ground = ProceduralMesh::Plane(100, 100);
    auto patch = ProceduralMesh::Plane(4, 4);
    // Two triangles on an edge rather than a diagonal: they overlap and leave a gap.
    Mesh folded;
    folded.SetVertices({{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}});
    folded.SetTriangles({0, 1, 2, 0, 1, 3});
    Material green(MaterialShader::Unlit, Color(0, 1, 0, 1));
    Material glass(MaterialShader::Unlit, Color(0, 1, 0, 0.5f));
    Material twoSided(MaterialShader::Unlit, Color(0, 1, 0, 1));
    twoSided.cull = CullMode::Off;
    struct Case {
        const char* what;
        const Mesh* mesh;
        const Material* material;
        Mat4 model;
        Vec3 eye, target;
        bool skyDrawn;
        float farClip = 200;
    };
    const Vec3 above(0, 10, -8), below(0, -10, -8);
    const Case cases[] = {
        {"a ground under a camera looking down", ground.get(), &green, Mat4(1), above, Vec3(0), false},
        {"the same ground mirrored", ground.get(), &green, glm::scale(Mat4(1), Vec3(-1, 1, 1)), above, Vec3(0), false},
        {"the horizon in view", ground.get(), &green, Mat4(1), Vec3(0, 2, -8), Vec3(0, 2, 10), true},
        {"a patch that leaves the edges open", patch.get(), &green, Mat4(1), above, Vec3(0), true},
        {"a ground that goes past the far plane", ground.get(), &green, Mat4(1), above, Vec3(0), true, 15},
        {"a culled ground seen from below", ground.get(), &green, Mat4(1), below, Vec3(0), true},
        {"a two-sided ground seen from below", ground.get(), &twoSided, Mat4(1), below, Vec3(0), false},
        {"a see-through ground", ground.get(), &glass, Mat4(1), above, Vec3(0), true},
        {"two triangles that do not make a quad", &folded, &twoSided, Mat4(1), above, Vec3(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_.meshes.clear();
        AddMesh(c.mesh, c.material, c.model);
        LookAt(c.eye, c.target);
        list_.camera.farClip = c.farClip;
        Render();
        EXPECT_EQ(renderer_->stats().skyDrawn, c.skyDrawn);
        // Every corner shows the ground where the sky was left out.
        if (!c.skyDrawn) {
            for (const Vec2 at : {Vec2(1, 1), Vec2(kW - 2, 1), Vec2(1, kH - 2), Vec2(kW - 2, kH - 2)})
                EXPECT_GT(At(at).g, 200) << at.x << ", " << at.y;
        }
    }
}

TEST_F(Offscreen, OverlayUsesBottomLeftPixelsAndDrawsCrispText) {
    list_.environment.sky = false;
    list_.camera.background = Color::Black();
    Batch2D b;
    b.Begin({kW, kH});
    b.DrawRect({0, 0, 20, 10}, Color(1, 0, 0, 1));                 // bottom-left corner
    b.DrawRect({kW - 20.0f, kH - 10.0f, 20, 10}, Color(0, 0, 1, 1));  // top-right corner
    b.DrawFillRadial({40, 100, 60, 60}, 0.25f, Color(0, 1, 0, 1));  // top-right quarter
    b.DrawText("$0", {80, 20}, 48, Color::White(), TextAlign::Center, TextAnchor::Bottom);
    Render(&b);
    EXPECT_GT(At({5, 5}).r, 250);
    EXPECT_EQ(At({5, 5}).b, 0);
    EXPECT_GT(At({kW - 5.0f, kH - 5.0f}).b, 250);
    EXPECT_GT(At({85, 145}).g, 250);  // inside the filled quarter
    EXPECT_EQ(At({55, 145}).g, 0);    // the quarter left of the centre stays empty
    EXPECT_EQ(At({85, 115}).g, 0);    // and the one below it
    // Text: mostly fully on or fully off, with a thin edge between. Blurry text would have
    // many half-tone pixels.
    int on = 0, edge = 0;
    for (int y = 20; y < 70; ++y)
        for (int x = 40; x < 120; ++x) {
            int v = At({static_cast<float>(x), static_cast<float>(y)}).g;
            on += v > 230;
            edge += v > 25 && v <= 230;
        }
    EXPECT_GT(on, 200);
    EXPECT_LT(edge, on);
}

TEST_F(Offscreen, ScreenshotIsAnRgbPngOfTheFrame) {
    Render();
    const auto path = std::filesystem::temp_directory_path() / ("rs_render_shot_" + std::to_string(::getpid()) + ".png");
    detail::WritePngRGB(path.string(), kW, kH, frame_.rgb());
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(26);
    in.read(reinterpret_cast<char*>(head.data()), 26);
    ASSERT_TRUE(in);
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(sig, sig + 8, head.begin()));
    auto be32 = [&](int o) { return (head[o] << 24) | (head[o + 1] << 16) | (head[o + 2] << 8) | head[o + 3]; };
    EXPECT_EQ(be32(16), kW);
    EXPECT_EQ(be32(20), kH);
    EXPECT_EQ(head[24], 8);  // bits per channel
    EXPECT_EQ(head[25], 2);  // colour type 2: RGB, no alpha
    std::filesystem::remove(path);
    EXPECT_THROW(detail::WritePngRGB("/nonexistent-dir/x.png", kW, kH, frame_.rgb()), std::runtime_error);
    EXPECT_THROW(detail::WritePngRGB("x.png", kW + 1, kH, frame_.rgb()), std::runtime_error);
}

TEST_F(Offscreen, DestroyedMeshesFreeTheirGpuCopies) {
    auto box = ProceduralMesh::Box();
    AddMesh(box.get(), nullptr, Mat4(1));
    Render();
    const size_t withBox = renderer_->cache().meshCount();
    list_.meshes.clear();
    box.reset();
    Render();
    EXPECT_EQ(renderer_->cache().meshCount(), withBox - 1);
}

}  // namespace
}  // namespace rs
