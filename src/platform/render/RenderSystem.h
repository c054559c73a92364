#pragma once
// The engine's render stage: draws the scene from the main camera into the current output (the
// game window, or an offscreen framebuffer for headless runs and screenshots), then the 2D
// overlay, then presents. With no output open the stage does nothing, so headless runs that
// need no pictures pay nothing for rendering.
//
//   auto& render = engine.GetSystem<RenderSystem>();
//   render.OpenWindow();                      // or OpenOffscreen(540, 960)
//   render.AddOverlayHook([](Batch2D& b) { b.DrawText("$5", {20, 20}, 32, Color::White()); });
//   render.AddWorldHook([](RenderList& l) { l.billboards.push_back(...); });   // particles
//   render.RequestScreenshot("shot.png");     // written by the next render stage
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/System.h"
#include "platform/render/Batch2D.h"
#include "platform/render/RenderList.h"
#include "platform/render/Window.h"

namespace rs {

class Camera;

namespace detail {
class EglOffscreenSurface;
class QualityGovernor;
class RenderLists;
class RenderSurface;
class SceneRenderer;
struct RenderStats;
}  // namespace detail

// How much of the scene's shadow work a frame does.
enum class RenderQuality {
    Full,            // the scene's own shadow settings
    ReducedShadows,  // at most a 1024-texel shadow map, one filtered tap
    NoShadows,
};
const char* RenderQualityName(RenderQuality q);

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;

    // Late in the stage, so systems that draw through hooks have had their turn.
    int order() const override { return 100; }
    void RenderStage() override;

    // --- Output ---
    // Opens the game window (replacing any output). Returns false with `error` set when no
    // window can be opened.
    bool OpenWindow(const WindowSettings& settings = {}, std::string* error = nullptr);
    // An offscreen framebuffer of width × height pixels (headless); also sets the engine's
    // screen size, so the camera and the UI see the same pixels.
    bool OpenOffscreen(int width, int height, std::string* error = nullptr);
    void CloseOutput();
    bool hasOutput() const;
    Window* window() const { return window_.get(); }
    const char* outputDescription() const;

    // --- Screenshots ---
    // The next render stage writes its frame to `path` (RGB PNG) before presenting. Opens an
    // offscreen output of the engine's screen size first if there is no output.
    void RequestScreenshot(std::string path);
    // Draws the current state now (without stepping the engine) and writes it. Returns false
    // with `error` set when there is no output to be had or the file cannot be written.
    bool WriteScreenshot(const std::string& path, std::string* error = nullptr);

    // --- Quality ---
    // Full unless set. With auto quality on (the runner turns it on with a window), the stage
    // steps down one level when most frames of the last second and a half missed the target
    // frame rate (60 fps when unset, and at most 60), and never back up within a run:
    // a weak device plays smoothly rather than prettily. Frames while the window is in the
    // background do not count.
    void SetQuality(RenderQuality quality) { quality_ = quality; }
    RenderQuality quality() const { return quality_; }
    void SetAutoQuality(bool on);
    bool autoQuality() const { return autoQuality_; }
    // Frames the auto quality looks at before each step down.
    static int qualityWindowFrames();

    // --- Hooks ---
    // World hooks add to the frame's draw lists (particle billboards, debug shapes); overlay
    // hooks draw screen-space 2D (the UI canvas). Lower `order` first. Returns an id for RemoveHook.
    using WorldHook = std::function<void(RenderList&)>;
    using OverlayHook = std::function<void(Batch2D&)>;
    int AddWorldHook(WorldHook hook, int order = 0);
    int AddOverlayHook(OverlayHook hook, int order = 0);
    void RemoveHook(int id);
    // Runs after the frame is drawn, before it is captured and shown, with the output's GL context
    // current (the inspector draws itself there). One at most; empty to remove.
    using PresentHook = std::function<void()>;
    void SetPresentHook(PresentHook hook) { presentHook_ = std::move(hook); }

    // Fills `list` from the scene as the next frame would draw it (camera, light, settings,
    // renderers, world hooks): this engine's objects only, whichever engine is current. For
    // tests and tools.
    void CollectDraws(RenderList& list);
    // The last frame's counters; zeros before the first frame.
    int lastDrawCalls() const;
    int lastShadowCasters() const;
    // Of those, the ones drawn into the shadow map last frame: the moving ones, and every one
    // when the map of those that stand still was drawn afresh.
    int lastShadowCastersDrawn() const;
    int framesRendered() const { return framesRendered_; }
    // Waits until the output has finished the last frame, by reading back one pixel as a
    // screenshot or a swap would (for benches timing whole frames). Nothing without an output.
    void WaitForFrame();

private:
    struct Hook {
        int id;
        int order;
        WorldHook world;
        OverlayHook overlay;
    };
    detail::RenderSurface* surface() const;
    void EnsureRenderer();
    bool DrawFrame(std::string* error);
    bool Capture(const std::string& path, std::string* error);
    void ApplyQuality(RenderList& list) const;
    void GovernQuality();

    detail::RenderLists& lists_;  // this engine's enabled renderers and lights
    std::unique_ptr<Window> window_;
    std::unique_ptr<detail::EglOffscreenSurface> offscreen_;
    std::unique_ptr<detail::SceneRenderer> renderer_;
    std::vector<Hook> hooks_;
    PresentHook presentHook_;
    int nextHookId_ = 1;
    RenderList list_;
    Batch2D overlay_;
    std::vector<std::string> pendingShots_;
    int framesRendered_ = 0;
    RenderQuality quality_ = RenderQuality::Full;
    bool autoQuality_ = false;
    std::unique_ptr<detail::QualityGovernor> governor_;  // never null
    std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace rs
