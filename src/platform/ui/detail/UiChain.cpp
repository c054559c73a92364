/*
 * Climbs an object's parent links to its root canvas, then applies the layout steps back down from
 * that canvas's root frame, so each child is placed in a frame already worked out.
 */
#include "platform/ui/detail/UiChain.h"

#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace rs::detail {

namespace {
Canvas* EnabledCanvasOn(const SceneObject& g) {
    for (auto& c : g.behaviours())
        if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->enabled()) return canvas;
    return nullptr;
}
}  // namespace

Canvas* RootCanvasOf(const SceneObject& g) {
    if (!g.activeInTree()) return nullptr;
    Canvas* root = nullptr;
    // The climb has no early exit: a later hit replaces an earlier one, so a nested canvas gives
    // way to an enabled one above it.
    for (const SceneObject* p = &g; p; p = p->parentObject())
        if (Canvas* c = EnabledCanvasOn(*p)) root = c;
    return root;
}

bool ResolveChain(const SceneObject& g, UiFrame& out, UiFrame* parentOut) {
    Canvas* canvas = RootCanvasOf(g);
    if (!canvas) return false;
    std::vector<const SceneObject*> chain;
    // The canvas object itself is left out, as RootFrame covers it. When `g` is that object the
    // list is empty and both outputs get the root frame.
    for (const SceneObject* p = &g; p != canvas->sceneObject(); p = p->parentObject()) chain.push_back(p);
    Engine& e = g.engine();
    const Vec2 screen(static_cast<float>(e.screenWidth()), static_cast<float>(e.screenHeight()));
    UiFrame frame;
    if (!canvas->RootFrame(screen, Camera::Main(e), frame)) return false;
    UiFrame parent = frame;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        parent = frame;
        frame = ResolveChild(frame, (*it)->GetBehaviour<UiRect>(), *(*it)->transform());
    }
    out = frame;
    if (parentOut) *parentOut = parent;
    return true;
}

}  // namespace rs::detail
