#pragma once
// The UI in the frame loop. In the pointer stage (frame step 2, before the physics system's
// pointer hooks) it lays out every active canvas at the current screen size and hands the frame's
// pointer press, drags and release to the widgets; in the render stage it lays out again (game code
// may have changed the UI in between) and records every canvas into the renderer's 2D overlay.
// Headless runs without a renderer skip only the drawing.
//
// Widgets take the pointer before the world does: a press that lands on a screen-space raycast
// target (other than a joystick area) is the UI's, and stays so until its release. Ui::IsPointerOverUi()
// answers that for the physics pointer stage and for game input (joysticks, drags) — see Ui.h.
//
// Draw order: world canvases (far to near), then screen canvases by sortingOrder, then scene
// order; inside a canvas, hierarchy order. The system is made by the first canvas that is enabled.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/System.h"
#include "platform/render/Batch2D.h"
#include "platform/render/Rect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvent.h"

namespace rs {

namespace detail {
struct UiFrame;
}
class Button;
class SceneObject;
class Graphic;
class Texture;

class UiSystem final : public EngineSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    // The UI of the running engine, if any canvas ever made one.
    static UiSystem* Current();

    // Before the physics system (order 0), so its pointer stage can ask whether the UI took a press.
    int order() const override { return -50; }
    void PointerStage() override;
    void RenderStage() override;
    void OnSceneUnloading(Scene&) override;

    // Lays out every active canvas at the engine's screen size. Runs in both stages; call it after
    // changing the UI to read rects or hit-test at once.
    void Layout();
    // Records every canvas into `batch` (laying out first). The renderer's overlay hook calls it;
    // tests call it to inspect what would be drawn.
    void Draw(Batch2D& batch);

    // The top-most raycast target of a screen canvas at a screen point, as of the last layout.
    Graphic* RaycastAt(Vec2 screen) const;
    // Whether the current press (held, or released this frame) was taken by a widget that keeps it
    // from the world; with no press going on, whether the pointer is over such a widget now.
    bool pointerOverUi() const;
    // Whether a point would be taken by the UI.
    bool IsOverUi(Vec2 screen) const;
    // The raycast target the current press hit, if any.
    SceneObject* pressedObject() const { return pressHit_.Get(); }

    // Keyboard and pad focus (UiSystemFocus.cpp). The buttons that can take focus are those a
    // click at their centre would reach, so a panel over the screen keeps the focus among its own
    // buttons. Tab / Shift+Tab and the pad's D-pad move it, and so do the arrows and WASD while a
    // panel covers the screen (otherwise they drive); Enter or the pad's A button presses the
    // focused button — on a panel, its first button when none has been chosen. The focus is drawn
    // as a ring once the keys or the pad have moved it, until the next pointer press.
    Button* focused() const;
    bool focusShown() const { return focusShown_ && focused(); }
    // Whether a panel covers the middle of the screen (the keys belong to it then).
    bool panelCovers() const;
    // The buttons that can take focus now, in hierarchy order.
    std::vector<Button*> FocusableButtons() const;

    // Number of the last layout pass (grows by one per pass).
    uint64_t layoutPass() const { return pass_; }
    // UI objects laid out by the last pass, in draw order.
    size_t nodeCount() const;

    // A white ring on transparent (outer radius at the texture's edge, inner at 1 − thickness),
    // made once per thickness step and kept for the system's life.
    const Texture& RingTexture(float thickness);

    // From Canvas::OnEnable / OnDisable.
    void Register(Canvas& c);
    void Unregister(Canvas& c);

private:
    // A laid-out UI object, a root canvas and a root canvas with its place in the scene (defined
    // in UiSystem.cpp: they hold the layout's frames).
    struct Node;
    struct RootCanvas;
    struct Keyed;
    void Walk(SceneObject& g, const detail::UiFrame& frame, bool clipped, const Rect& clip, bool interactive);
    void Press(Vec2 pos);
    void Drag(Vec2 pos);
    void Release(Vec2 pos);
    PointerEvent MakeEvent(Vec2 pos, SceneObject* target) const;
    void EnsureOverlayHook();
    void Navigate();
    void DrawFocus(Batch2D& batch) const;

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Keyed> keyed_;     // the layout's root canvases (storage kept between frames)
    std::vector<uint32_t> order_;  // drawing order of keyed_
    std::vector<Node> nodes_;
    std::vector<Ref<Graphic>> graphics_;
    std::vector<Ref<Button>> buttons_;
    uint64_t pass_ = 0;

    bool pressActive_ = false;
    bool pressTaken_ = false;
    uint64_t pressFrame_ = 0;
    uint64_t releaseFrame_ = 0;
    bool released_ = false;
    Vec2 pressPos_{0}, lastPos_{0};
    Ref<SceneObject> pressHit_, downTarget_, upTarget_, clickTarget_, dragTarget_;

    std::unordered_map<int, std::unique_ptr<Texture>> rings_;
    std::shared_ptr<UiSystem*> self_;  // the overlay hook holds a weak copy: it may outlive us
    bool hooked_ = false;
    Ref<Button> focus_;
    bool focusShown_ = false;
};

}  // namespace rs
