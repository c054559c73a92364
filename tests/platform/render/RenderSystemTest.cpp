// The render system drawing real scenes through its behaviours, writing screenshots, and the
// window backend turning window events into the engine's input and application hooks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioChannel.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/WorldText.h"
#include "platform/render/detail/QualityGovernor.h"

#include "support/Picture.h"

namespace rs {
namespace {

using testing::OffscreenUnavailable;
using testing::Picture;
using testing::ShotOfNextFrame;

// Runs a whole Engine and judges it from outside, by the pixels of a saved picture or by the state
// the engine reports. RenderScene builds a camera and a light, lets a test add boxes or hooks,
// then draws a frame into a PNG and samples it at points projected by the same camera.
// WindowEvents opens a small window instead and hands hand-built SDL events to
// Window::HandleEvent, then reads the input, pause and quit state they leave in the engine. The
// quality governor is also fed frame times directly, without an engine. Both fixtures skip their
// tests where no drawing surface or window can be had.
constexpr int kW = 120, kH = 200;

class RenderScene : public ::testing::Test {
protected:
    RenderScene() : engine(EngineConfig{1, kW, kH}), render(engine.GetSystem<RenderSystem>()) {}
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so nothing below runs and the test body is not entered.
        if (const std::string why = OffscreenUnavailable(render, kW, kH); !why.empty()) GTEST_SKIP() << why;
        SceneObject* c = engine.CreateSceneObject("Camera");
        cam = c->AddBehaviour<Camera>();
        // Ten units back on the z axis, so a box placed at z = 0 shows its z = -1 face to the
        // camera.
        c->transform()->SetPosition({0, 0, -10});
        SceneObject* sun = engine.CreateSceneObject("Sun");
        sun->AddBehaviour<Light>();
        sun->transform()->SetEuler({50, 30, 0});
        // The process id keeps test processes running side by side out of each other's folders;
        // within one process the tests take turns and TearDown empties the folder between them.
        dir = std::filesystem::temp_directory_path() / ("rs_render_sys_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Every box borrows the fixture's one mesh, and the material is passed by pointer, so the
    // caller must keep it alive for as long as frames are drawn with it.
    MeshRenderer* AddBox(const char* name, Vec3 at, Material* mat) {
        SceneObject* g = engine.CreateSceneObject(name);
        g->transform()->SetPosition(at);
        auto* r = g->AddBehaviour<MeshRenderer>();
        r->mesh = box.get();
        r->SetSharedMaterial(mat);
        return r;
    }
    Picture Shot(const char* name) { return ShotOfNextFrame(engine, dir / name); }

    Engine engine;
    // Must stay declared after engine: members are initialised in declaration order, and this
    // reference is fetched from the engine.
    RenderSystem& render;
    Camera* cam = nullptr;
    // Two units along each side, so it reaches one unit from its centre. That is why tests look
    // for a box at z = 0 by projecting a point at z = -1.
    std::unique_ptr<Mesh> box = ProceduralMesh::Box(Vec3(2));
    std::filesystem::path dir;
};

TEST_F(RenderScene, ScreenshotOfAFrameShowsTheSceneThroughTheCameraMarkedMain) {
    Material red(MaterialShader::Unlit, Color(1, 0, 0, 1));
    AddBox("Box", {2, 1, 0}, &red);
    const Picture img = Shot("frame.png");
    // Asserted rather than expected, because the projected points below only mean something in a
    // picture of this size.
    ASSERT_EQ(img.width(), kW);
    ASSERT_EQ(img.height(), kH);
    const auto onBox = img.At(cam->WorldToScreenPoint({2, 1, -1}));
    EXPECT_GT(onBox.r, 240);
    EXPECT_LT(onBox.g, 15);
    const auto beside = img.At(cam->WorldToScreenPoint({-2, -1, 0}));
    EXPECT_LT(beside.r, 240) << "the sky, not the box";
    // Taking the picture costs no extra frame: the one that was saved is the only one drawn.
    EXPECT_EQ(render.framesRendered(), 1);
}

TEST_F(RenderScene, EachRendererGetsItsOwnMaterialInstanceOnRequest) {
    Material shared(MaterialShader::Unlit, Color(1, 0, 0, 1));
    MeshRenderer* a = AddBox("A", {-2, 0, 0}, &shared);
    MeshRenderer* b = AddBox("B", {2, 0, 0}, &shared);
    // Asking for material() gives b a copy of its own in place of the shared one, so the blue must
    // reach neither the shared material nor box A.
    b->material()->SetColor("_BaseColor", Color(0, 0, 1, 1));
    EXPECT_NE(b->material(), &shared);
    EXPECT_EQ(b->material(), b->materials()[0]) << "the instance is made once";
    EXPECT_EQ(shared.color(), Color(1, 0, 0, 1));
    const Picture img = Shot("instances.png");
    const auto pa = img.At(cam->WorldToScreenPoint({-2, 0, -1})), pb = img.At(cam->WorldToScreenPoint({2, 0, -1}));
    EXPECT_GT(pa.r, 240);
    EXPECT_LT(pa.b, 15);
    EXPECT_GT(pb.b, 240);
    EXPECT_LT(pb.r, 15);
    (void)a;
}

TEST_F(RenderScene, HooksDrawIntoTheFrameAndInactiveObjectsDoNot) {
    Material red(MaterialShader::Unlit, Color(1, 0, 0, 1));
    MeshRenderer* r = AddBox("Box", {0, 0, 0}, &red);
    r->sceneObject()->SetActive(false);
    // Overlay hooks draw in pixels from the bottom-left corner, so the sample at (3, 3) falls
    // inside this 10 by 10 square.
    const int id = render.AddOverlayHook([](Batch2D& b) { b.DrawRect({0, 0, 10, 10}, Color(0, 1, 0, 1)); });
    render.AddWorldHook([](RenderList& l) {
        BillboardBatch bb;
        bb.items.push_back({Vec3(0, 3, 0), Vec2(1), 0, Color(1, 1, 0, 1)});
        l.billboards.push_back(bb);
    });
    Picture img = Shot("hooks.png");
    EXPECT_GT(img.At({3, 3, 0}).g, 240);
    EXPECT_LT(img.At({3, 3, 0}).r, 15);
    const auto centre = img.At(cam->WorldToScreenPoint({0, 0, -1}));
    EXPECT_LT(centre.r, 240) << "an inactive object was drawn";
    const auto board = img.At(cam->WorldToScreenPoint({0, 3, 0}));
    EXPECT_GT(board.r, 240);
    EXPECT_GT(board.g, 240);
    render.RemoveHook(id);
    img = Shot("nohook.png");
    // Compares green with red instead of expecting an exact background colour. With the square
    // still there the difference would be over 225, from green above 240 and red below 15.
    EXPECT_LT(img.At({3, 3, 0}).g - img.At({3, 3, 0}).r, 100);
}

TEST_F(RenderScene, QualityLevelsDrawLessAndAutoQualityStepsDownWhenFramesRunLong) {
    Material grey(MaterialShader::Lit, Color(0.6f, 0.6f, 0.6f, 1));
    AddBox("Box", {0, 0, 0}, &grey);
    engine.Step(1.0f / 60.0f);
    EXPECT_GT(render.lastShadowCasters(), 0);
    render.SetQuality(RenderQuality::NoShadows);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(render.lastShadowCasters(), 0);

    // Frames held longer than a 60 Hz frame for a whole window: one step down, and no further
    // until another window has passed.
    render.SetQuality(RenderQuality::Full);
    render.SetAutoQuality(true);
    // One step more than the window holds: kWindow + 1 frames have kWindow full intervals between
    // them.
    for (int i = 0; i <= detail::QualityGovernor::kWindow; ++i) {
        // The step passed in stays at 1/60 s, about 16.67 ms, which is under the 16.83 ms limit.
        // Only the sleep makes the frames long, so quality drops only if real time is measured.
        engine.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(render.quality(), RenderQuality::ReducedShadows);
    EXPECT_GT(render.lastShadowCasters(), 0) << "reduced shadows are still shadows";
}

// The governor's rule on its own, with made-up frame times.
TEST(QualityGovernor, StepsDownOnASteadyShortfallOnlyAndNotOnHitches) {
    // Hides the picture width of the same name; here it is the number of frames in one decision.
    constexpr int kW = detail::QualityGovernor::kWindow;
    // With the limit at 1.01 / 60, about 16.83 ms, 58 fps (17.24 ms) is slow and the jittering 60
    // fps (at most 16.73 ms) is not. The last two rows rule out deciding by the average: two
    // frames of 16.67 ms and one of 250 average 94 ms yet must not step down, while two of 33.3
    // and one of 5 average 24 ms and must.
    struct Case {
        const char* what;
        double usual, hitch;  // seconds: most frames, and every third frame
        bool stepsDown;
    } cases[] = {
        {"60 fps", 1.0 / 60, 1.0 / 60, false},
        {"60 fps with jitter", 1.004 / 60, 0.996 / 60, false},
        {"58 fps", 1.0 / 58, 1.0 / 58, true},
        {"30 fps", 1.0 / 30, 1.0 / 30, true},
        {"60 fps with a long frame in three", 1.0 / 60, 0.25, false},
        {"30 fps with a quick frame in three", 1.0 / 30, 0.005, true},
    };
    // A game that asks for 30 fps is not slow at 30 fps, only below it.
    EXPECT_DOUBLE_EQ(detail::QualityGovernor::LongFrame(-1), 1.01 / 60);
    // Aiming above 60 does not tighten the limit: 120 gives the same 16.83 ms as -1.
    EXPECT_DOUBLE_EQ(detail::QualityGovernor::LongFrame(120), 1.01 / 60);
    EXPECT_DOUBLE_EQ(detail::QualityGovernor::LongFrame(30), 1.01 / 30);
    for (const Case& c : cases) {
        detail::QualityGovernor g;
        // Stays -1 when no frame of the window asks for a step down; the loop stops at the first
        // that does.
        int stepsAt = -1;
        for (int i = 0; i < kW && stepsAt < 0; ++i)
            if (g.Record(i % 3 == 2 ? c.hitch : c.usual)) stepsAt = i;
        EXPECT_EQ(stepsAt >= 0, c.stepsDown) << c.what;
        if (c.stepsDown) {
            // Counted from zero, so this is the window's last frame. Even frames that are all too
            // long must not trigger a step earlier.
            EXPECT_EQ(stepsAt, kW - 1) << c.what << ": decided on a whole window";
        }
    }
}

TEST_F(RenderScene, WriteScreenshotReportsWhatWentWrong) {
    std::string err;
    // Called with no engine step before it, and the file must be there once the call returns.
    EXPECT_TRUE(render.WriteScreenshot((dir / "now.png").string(), &err)) << err;
    EXPECT_TRUE(std::filesystem::exists(dir / "now.png"));
    EXPECT_FALSE(render.WriteScreenshot("/nonexistent-folder/x.png", &err));
    EXPECT_NE(err.find("/nonexistent-folder/x.png"), std::string::npos) << err;
}

// The window backend needs a window; SDL's offscreen video driver gives one without a display.
class WindowEvents : public ::testing::Test {
protected:
    // The final 0 keeps a driver already chosen in the environment. This has to be set before SDL
    // starts its video, so it is done ahead of the first OpenWindow.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override {
        std::string err;
        if (!render.OpenWindow({"test", 100, 200, false, false}, &err))
            GTEST_SKIP() << "no window can be opened here: " << err;
        window = render.window();
    }
    // Differs from the 100 by 200 window on purpose of the size checks: the engine's screen must
    // follow the window, not this configuration.
    Engine engine{EngineConfig{1, 540, 960}};
    RenderSystem& render = engine.GetSystem<RenderSystem>();
    Window* window = nullptr;
};

// Keeps every call in order, so a repeated notification shows up as an extra entry.
struct PauseWatcher : Behaviour {
    std::vector<bool> calls;
    void OnPause(bool paused) override { calls.push_back(paused); }
};

TEST_F(WindowEvents, MouseAndTouchAreOnePointerWithTheOriginBottomLeft) {
    EXPECT_EQ(engine.screenWidth(), 100);
    EXPECT_EQ(engine.screenHeight(), 200);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 30;  // window rows count down from the top
    window->HandleEvent(e, engine);
    InputState& in = engine.input();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 170));
    // A touch while the mouse holds the pointer is ignored.
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    window->HandleEvent(e, engine);
    // Had the touch been taken, the pointer would be at the middle of the window, (50, 100).
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 170));
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 20;
    e.button.y = 200;
    window->HandleEvent(e, engine);
    EXPECT_TRUE(in.pointerUp());
    // Row 200 is the bottom edge: 200 - 200 = 0, just as row 30 gave 170 above. The release also
    // moves the pointer.
    EXPECT_EQ(in.pointerPosition(), Vec2(20, 0));
    // Closes the input frame, so that the press checked next is the finger's and not one left over
    // from the mouse.
    in.EndFrame();

    // A finger: 0..1 over the window, y down.
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    window->HandleEvent(e, engine);
    EXPECT_TRUE(in.pointerDown());
    // 0.25 of 100 across is 25, and 0.75 down leaves a quarter of 200 below, which is 50.
    EXPECT_EQ(in.pointerPosition(), Vec2(25, 50));
    e.type = SDL_FINGERMOTION;
    e.tfinger.fingerId = 4;  // a second finger does not move the pointer
    e.tfinger.x = 0.9f;
    window->HandleEvent(e, engine);
    EXPECT_EQ(in.pointerPosition(), Vec2(25, 50));
    e.type = SDL_FINGERUP;
    // Back to the finger that holds the pointer; the event is reused, and finger 4 lifting would
    // be a different case.
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.0f;
    window->HandleEvent(e, engine);
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), Vec2(50, 200));
}

TEST_F(WindowEvents, KeysFocusAndCloseReachTheEngine) {
    auto* watcher = engine.CreateSceneObject("W")->AddBehaviour<PauseWatcher>();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_h;
    window->HandleEvent(e, engine);
    EXPECT_TRUE(engine.input().KeyPressed(Key::H));
    e.type = SDL_KEYUP;
    window->HandleEvent(e, engine);
    EXPECT_FALSE(engine.input().KeyHeld(Key::H));

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->windowId();
    // Focus loss pauses, minimising finds the engine already paused, and restoring resumes even
    // though no focus gain was sent. Three events therefore make two calls.
    for (auto ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
        e.window.event = static_cast<Uint8>(ev);
        window->HandleEvent(e, engine);
    }
    EXPECT_EQ(watcher->calls, (std::vector<bool>{true, false})) << "a second pause while paused is not repeated";

    EXPECT_FALSE(engine.quitRequested());
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    window->HandleEvent(e, engine);
    EXPECT_TRUE(engine.quitRequested());
}

// Losing focus or being minimised stands the world still where it is: no game time, no physics,
// sounds held, a held pointer let go; focus back, everything goes on from there.
TEST_F(WindowEvents, FocusLossPausesTheWorldAndItsSoundAndPlayResumesWhereItStood) {
    SceneObject* ball = engine.CreateSceneObject("Ball");
    ball->transform()->SetPosition({0, 50, 0});
    ball->AddBehaviour<RigidBody>();
    ball->AddBehaviour<BoxCollider>();
    auto* voice = engine.CreateSceneObject("Voice")->AddBehaviour<AudioChannel>();
    // The clip has to outlast all the steps that play it, 30 + 6 + 6 at 1/60 s or 0.7 s, or its
    // position would stop growing for another reason.
    std::unique_ptr<AudioClip> tone = AudioClip::Synthesize({SynthLayer{}}, 48000, 1, 5.0f);
    voice->clip = tone.get();
    voice->Play();
    for (int i = 0; i < 30; ++i) engine.Step(1.0f / 60);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    window->HandleEvent(e, engine);
    ASSERT_TRUE(engine.input().pointerHeld());

    struct Case {
        SDL_WindowEventID away, back;
    };
    // The cases share one world, so the second starts from where the first resumed, with the ball
    // falling faster.
    for (const Case c : {Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                         Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}}) {
        SCOPED_TRACE(static_cast<int>(c.away));
        e = SDL_Event{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->windowId();
        e.window.event = static_cast<Uint8>(c.away);
        window->HandleEvent(e, engine);
        EXPECT_TRUE(engine.paused(Engine::PauseReason::Focus));
        EXPECT_FALSE(engine.input().pointerHeld()) << "a held pointer is let go";
        // Read after the event and before the steps, so the exact comparisons below allow no
        // movement at all, not even one last step.
        const double time = engine.time().time;
        const float y = ball->transform()->position().y, heard = voice->time();
        for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60);
        EXPECT_EQ(engine.time().time, time);
        EXPECT_EQ(ball->transform()->position().y, y) << "the world moved in the background";
        EXPECT_EQ(voice->time(), heard) << "the sound went on in the background";
        e.window.event = static_cast<Uint8>(c.back);
        window->HandleEvent(e, engine);
        EXPECT_FALSE(engine.paused());
        for (int i = 0; i < 6; ++i) engine.Step(1.0f / 60);
        // Six steps are 0.1 s. If the 60 steps taken while paused were made up for on return, this
        // would be near 1.1 s.
        EXPECT_NEAR(engine.time().time - time, 0.1, 1e-4);
        EXPECT_LT(ball->transform()->position().y, y) << "falls on from where it was";
        // Under gravity of about 9.8 the ball falls roughly 0.55 in these six steps the first time
        // and 0.65 the second, so a drop of 1 or more means time was caught up or speed was added.
        EXPECT_GT(ball->transform()->position().y, y - 1.0f);
        EXPECT_NEAR(voice->time(), heard + 0.1f, 0.01f);
    }
    // The clip is a local and goes at the end of this test, while the engine belongs to the
    // fixture and outlives it, so the channel must stop using it first.
    voice->Stop();
}

TEST_F(WindowEvents, WindowFramesRenderAndCanBeCaptured) {
    SceneObject* c = engine.CreateSceneObject("Camera");
    // Pure green has no blue in it, so the blue found in the middle of the picture can only come
    // from something drawn over this background.
    c->AddBehaviour<Camera>()->backgroundColor = Color(0, 1, 0, 1);
    const auto path = std::filesystem::temp_directory_path() / ("rs_window_shot_" + std::to_string(::getpid()) + ".png");
    // Handles whatever events opening the window queued before the frame is drawn.
    window->PollEvents(engine);
    const Picture img = ShotOfNextFrame(engine, path);
    // Removed before the checks, since a failing ASSERT would leave the test early and the file
    // behind.
    std::filesystem::remove(path);
    ASSERT_EQ(img.width(), 100);
    EXPECT_GT(img.At({50, 100, 0}).b, 100) << "the sky gradient is drawn";
    EXPECT_EQ(render.framesRendered(), 1);
}

}  // namespace
}  // namespace rs
