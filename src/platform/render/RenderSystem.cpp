/*
 * Turns the scene into pictures, normally once per render stage. RenderStage sees to an output,
 * has DrawFrame gather the scene into list_, limit its shadow settings to the current quality and
 * render it with the overlay on top, then captures pending screenshots, presents and times the
 * frame. The window and the offscreen output are alternatives reached through surface(), and
 * opening one closes whatever was open. The scene renderer lives on the output's GL context, so it
 * is created after the output and destroyed before it.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneLighting.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/render/detail/EglOffscreenSurface.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/PngWriter.h"
#include "platform/render/detail/QualityGovernor.h"
#include "platform/render/detail/RenderLists.h"
#include "platform/render/detail/SceneRenderer.h"
#include "platform/render/detail/SdlWindowSurface.h"

namespace rs {

const char* RenderQualityName(RenderQuality q) {
    switch (q) {
        case RenderQuality::Full: return "full";
        case RenderQuality::ReducedShadows: return "reduced shadows";
        case RenderQuality::NoShadows: return "no shadows";
    }
    return "?";
}

RenderSystem::RenderSystem(Engine& engine)
    : EngineSystem(engine),
      lists_(engine.GetSystem<detail::RenderLists>()),
      governor_(std::make_unique<detail::QualityGovernor>()) {}

int RenderSystem::qualityWindowFrames() { return detail::QualityGovernor::kWindow; }

// Switching either way forgets the recorded frames and the last present time, so measuring starts
// anew. The quality level already reached stays as it is.
void RenderSystem::SetAutoQuality(bool on) {
    autoQuality_ = on;
    governor_->Reset();
    lastPresent_ = {};
}

// Changes the gathered list, not the scene's components, so the scene's own settings come back as
// soon as the quality is set to Full again.
void RenderSystem::ApplyQuality(RenderList& list) const {
    if (quality_ == RenderQuality::Full) return;
    if (quality_ == RenderQuality::NoShadows) {
        list.light.shadows = false;
        return;
    }
    // The size is only ever lowered: a scene asking for 2048 gets 1024, one asking for 512 keeps
    // 512.
    list.environment.shadowMapSize = std::min(list.environment.shadowMapSize, 1024);
    list.environment.shadowSoftness = 0;
}

// Measures from one present to the next, so the time the game spends outside rendering counts too.
void RenderSystem::GovernQuality() {
    const auto now = std::chrono::steady_clock::now();
    // A default time point means no earlier present is known. The difference taken below has no
    // meaning then, and the `first` check discards it.
    const bool first = lastPresent_ == std::chrono::steady_clock::time_point{};
    const double frame = std::chrono::duration<double>(now - lastPresent_).count();
    lastPresent_ = now;
    if (window_ && window_->paused()) {
        // In the background frames may wait on anything; start counting again on return.
        governor_->Reset();
        lastPresent_ = {};
        return;
    }
    if (first || !autoQuality_ || quality_ == RenderQuality::NoShadows) return;
    // Frame times go in as seconds. The quality moves only when Record returns true, and then by a
    // single level, so going from Full to NoShadows takes two such verdicts.
    if (!governor_->Record(frame, detail::QualityGovernor::LongFrame(engine().time().targetFrameRate))) return;
    quality_ = quality_ == RenderQuality::Full ? RenderQuality::ReducedShadows : RenderQuality::NoShadows;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", governor_->lastMedian() * 1e3);
    Log::Info(std::string("render: frames take ") + ms + " ms; quality lowered to " + RenderQualityName(quality_));
}

RenderSystem::~RenderSystem() { CloseOutput(); }

detail::RenderSurface* RenderSystem::surface() const {
    if (window_) return &window_->surface();
    return offscreen_.get();
}

bool RenderSystem::hasOutput() const { return surface() != nullptr; }

void RenderSystem::WaitForFrame() {
    if (!hasOutput()) return;
    unsigned char pixel[4];
    // The pixel itself is thrown away. The read matters because it cannot return before the
    // drawing that produces the pixel is done.
    detail::gl::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

const char* RenderSystem::outputDescription() const {
    detail::RenderSurface* s = surface();
    return s ? s->Describe() : "no output";
}

void RenderSystem::CloseOutput() {
    // GL objects go first, while their context is still current.
    if (renderer_) {
        // Some other context may be current by now, and deleting GL names there would hit the
        // wrong objects.
        if (detail::RenderSurface* s = surface()) s->MakeCurrent();
        renderer_.reset();
    }
    window_.reset();
    offscreen_.reset();
}

// The old output is closed before the new one is tried, so a failure leaves no output at all
// rather than the previous one. The second CloseOutput clears up whatever was built before the
// exception.
bool RenderSystem::OpenWindow(const WindowSettings& settings, std::string* error) {
    CloseOutput();
    try {
        window_ = std::make_unique<Window>(settings);
        // The size is taken from the surface rather than from the settings, so the engine works
        // with the pixels that are really drawn.
        const detail::RenderTarget t = window_->surface().Target();
        engine().SetScreenSize(t.width, t.height);
        EnsureRenderer();
    } catch (const std::exception& e) {
        CloseOutput();
        if (error) *error = e.what();
        return false;
    }
    return true;
}

bool RenderSystem::OpenOffscreen(int width, int height, std::string* error) {
    CloseOutput();
    try {
        offscreen_ = std::make_unique<detail::EglOffscreenSurface>(width, height);
        // DrawFrame resizes the offscreen surface to the engine's screen size, so without this the
        // requested size would be lost at the first frame.
        engine().SetScreenSize(width, height);
        EnsureRenderer();
    } catch (const std::exception& e) {
        CloseOutput();
        if (error) *error = e.what();
        return false;
    }
    return true;
}

void RenderSystem::EnsureRenderer() {
    if (!renderer_) renderer_ = std::make_unique<detail::SceneRenderer>();
}

// World and overlay hooks share one list and one id counter, which is why RemoveHook needs nothing
// but the id. Exactly one of the two functions is filled in, and the loops that run hooks test for
// theirs.
int RenderSystem::AddWorldHook(WorldHook hook, int order) {
    hooks_.push_back({nextHookId_, order, std::move(hook), nullptr});
    // The stable sort keeps hooks of equal order in the sequence they were added.
    std::stable_sort(hooks_.begin(), hooks_.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
    return nextHookId_++;
}

int RenderSystem::AddOverlayHook(OverlayHook hook, int order) {
    hooks_.push_back({nextHookId_, order, nullptr, std::move(hook)});
    std::stable_sort(hooks_.begin(), hooks_.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
    return nextHookId_++;
}

void RenderSystem::RemoveHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [&](const Hook& h) { return h.id == id; }),
                 hooks_.end());
}

// Refills the whole list from the scene. Clear empties only the four draw vectors, so camera,
// light flag and environment are each set again here.
void RenderSystem::CollectDraws(RenderList& list) {
    list.Clear();
    // At least 1 each way, so the aspect below never divides by zero.
    const int w = std::max(engine().screenWidth(), 1), h = std::max(engine().screenHeight(), 1);
    // These defaults stand when the scene has no main camera.
    list.camera = RenderCamera{};
    list.camera.aspect = static_cast<float>(w) / static_cast<float>(h);
    if (Camera* cam = Camera::Main(engine())) {
        list.camera.position = cam->transform()->position();
        list.camera.rotation = cam->transform()->rotation();
        list.camera.fieldOfView = cam->fieldOfView;
        list.camera.aspect = cam->aspect();
        list.camera.nearClip = cam->nearClipPlane;
        list.camera.farClip = cam->farClipPlane;
        list.camera.orthographic = cam->orthographic;
        list.camera.orthographicSize = cam->orthographicSize;
        list.camera.background = cam->backgroundColor;
    }
    list.hasLight = false;
    if (Light* l = lists_.MainLight()) {
        list.hasLight = true;
        list.light.direction = l->transform()->forward();
        list.light.color = l->color;
        list.light.intensity = l->intensity;
        list.light.shadows = l->shadows;
        list.light.shadowStrength = l->shadowStrength;
    }
    const SceneLighting* lighting = lists_.Lighting();
    // A copy, so world hooks and ApplyQuality can alter this frame's environment without touching
    // the component.
    list.environment = lighting ? lighting->environment : RenderEnvironment{};

    for (MeshRenderer* r : lists_.meshes.Items()) {
        if (!r->enabledInTree()) continue;
        const Mesh* mesh = r->drawnMesh();
        if (!mesh) continue;
        const Mat4& m = r->transform()->localToWorldMatrix();
        // Counting at least one slot keeps slots - 1 from wrapping round to a huge number.
        // Submeshes beyond the last slot share its material: with 2 slots and 4 submeshes the
        // slots used are 0, 1, 1, 1.
        const size_t slots = std::max<size_t>(r->slotCount(), 1);
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            MeshDraw d;
            d.mesh = mesh;
            d.subMesh = s;
            d.material = r->drawnMaterial(std::min(static_cast<size_t>(s), slots - 1));
            d.localToWorld = m;
            d.castShadows = r->castShadows;
            d.receiveShadows = r->receiveShadows;
            list.meshes.push_back(d);
        }
    }
    for (WorldText* t : lists_.texts.Items()) {
        if (!t->enabledInTree() || t->text.empty()) continue;
        TextDraw d;
        d.text = t->text;
        d.font = t->font;
        d.localToWorld = t->transform()->localToWorldMatrix();
        d.size = t->fontSize;
        d.color = t->color;
        d.align = t->alignment;
        d.anchor = t->anchor;
        d.mode = t->billboard;
        d.fog = t->fog;
        d.sortOffset = t->sortOffset;
        list.texts.push_back(std::move(d));
    }
    for (SpriteRenderer* s : lists_.sprites.Items()) {
        if (!s->enabledInTree()) continue;
        SpriteDraw d;
        d.texture = s->sprite.Get();
        d.localToWorld = s->transform()->localToWorldMatrix();
        d.size = s->size;
        d.pivot = s->pivot;
        d.uv = Rect(s->uvRect.x, s->uvRect.y, s->uvRect.z, s->uvRect.w);
        d.color = s->color;
        d.mode = s->billboard;
        d.blend = s->blend;
        d.fog = s->fog;
        d.sortOffset = s->sortOffset;
        list.sprites.push_back(d);
    }
    // World hooks run last, so they find the scene's draws already in the list. They must not add
    // or remove hooks, since that would change hooks_ while it is being walked.
    for (Hook& hook : hooks_)
        if (hook.world) hook.world(list);
}

// Returns false only when no output is open. Exceptions from drawing pass through to RenderStage
// and WriteScreenshot, which catch them.
bool RenderSystem::DrawFrame(std::string* error) {
    detail::RenderSurface* s = surface();
    if (!s) {
        if (error) *error = "no render output is open";
        return false;
    }
    s->MakeCurrent();
    // An offscreen output follows the engine's screen size. This has to come before Target() is
    // read below, so that the frame is drawn at the new size.
    if (offscreen_) {
        offscreen_->Resize(std::max(engine().screenWidth(), 1), std::max(engine().screenHeight(), 1));
    }
    EnsureRenderer();
    const detail::RenderTarget target = s->Target();
    CollectDraws(list_);
    // Comes after CollectDraws, so shadow settings changed by a world hook are limited as well.
    ApplyQuality(list_);
    renderer_->Render(list_, target);
    overlay_.Begin(Vec2(static_cast<float>(target.width), static_cast<float>(target.height)));
    for (Hook& h : hooks_)
        if (h.overlay) h.overlay(overlay_);
    renderer_->RenderOverlay(overlay_, target);
    // Counts drawn frames, including those WriteScreenshot draws without presenting them.
    ++framesRendered_;
    return true;
}

// Needs an open output, as surface() is used unchecked; both callers have just drawn a frame to
// it.
bool RenderSystem::Capture(const std::string& path, std::string* error) {
    try {
        const detail::RenderTarget target = surface()->Target();
        detail::WritePngRGB(path, target.width, target.height, detail::ReadPixelsRGB(target));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

void RenderSystem::RenderStage() {
    // A pending screenshot is the only thing that makes the stage open an output by itself.
    if (!pendingShots_.empty() && !hasOutput()) {
        std::string err;
        if (!OpenOffscreen(std::max(engine().screenWidth(), 1), std::max(engine().screenHeight(), 1), &err)) {
            // The requests are dropped after a failed opening; otherwise each later stage would
            // try again and log the same errors.
            for (const std::string& p : pendingShots_) Log::Error("screenshot " + p + ": " + err);
            pendingShots_.clear();
            return;
        }
    }
    if (!hasOutput()) return;
    std::string err;
    try {
        // When drawing fails the stage ends here without presenting, and the pending screenshots
        // stay queued for the next stage.
        if (!DrawFrame(&err)) return;
    } catch (const std::exception& e) {
        Log::Error(std::string("render: ") + e.what());
        return;
    }
    if (presentHook_) presentHook_();
    // Captured before Present, because a window's back buffer has no defined contents after the
    // swap. A shot that cannot be written is logged and then cleared with the rest, not retried.
    for (const std::string& p : pendingShots_)
        if (!Capture(p, &err)) Log::Error("screenshot: " + err);
    pendingShots_.clear();
    surface()->Present();
    // Timed after Present, so waiting for the display is part of the measured frame.
    GovernQuality();
}

void RenderSystem::RequestScreenshot(std::string path) { pendingShots_.push_back(std::move(path)); }

// Unlike the stage, this neither runs the present hook nor presents, and it does not report a
// frame to the quality governor.
bool RenderSystem::WriteScreenshot(const std::string& path, std::string* error) {
    if (!hasOutput() &&
        !OpenOffscreen(std::max(engine().screenWidth(), 1), std::max(engine().screenHeight(), 1), error))
        return false;
    try {
        if (!DrawFrame(error)) return false;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return Capture(path, error);
}

// The counters live in the renderer, so they return to zero once the output is closed.
int RenderSystem::lastDrawCalls() const { return renderer_ ? renderer_->stats().drawCalls : 0; }
int RenderSystem::lastShadowCasters() const { return renderer_ ? renderer_->stats().shadowCasters : 0; }
int RenderSystem::lastShadowCastersDrawn() const { return renderer_ ? renderer_->stats().shadowCastersDrawn : 0; }

}  // namespace rs
