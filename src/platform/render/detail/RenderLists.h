#pragma once
// One engine's enabled renderers, lights and scene lightings, which its render stage draws from.
// Each engine keeps its own, so with two engines alive neither draws or lights with the other's
// objects. Made on the first enabling; a behaviour keeps the lists it joined, so enabling,
// disabling and destroying cost no lookup of the engine's systems.
#include "platform/core/Engine.h"
#include "platform/core/System.h"
#include "platform/render/detail/EnabledList.h"

namespace rs {

class Light;
class MeshRenderer;
class SceneLighting;
class SpriteRenderer;
class WorldText;

namespace detail {

class RenderLists : public EngineSystem {
public:
    using EngineSystem::EngineSystem;

    EnabledList<MeshRenderer> meshes;
    EnabledList<WorldText> texts;
    EnabledList<SpriteRenderer> sprites;
    EnabledList<Light> lights;
    EnabledList<SceneLighting> lightings;

    Light* MainLight();            // the first enabled light on an active object
    SceneLighting* Lighting();     // the first enabled scene lighting on an active object

    static RenderLists& Of(Engine& e) { return e.GetSystem<RenderLists>(); }
    // The current engine's, for the static helpers game code calls; null when it has none.
    static RenderLists* OfCurrent() {
        Engine* e = Engine::CurrentOrNull();
        return e ? e->FindSystem<RenderLists>() : nullptr;
    }
};

// The enabled items of `lists`' list, or an empty list when there are no lists.
template <class T>
const std::vector<T*>& ItemsOr(RenderLists* lists, EnabledList<T> RenderLists::*which) {
    static const std::vector<T*> none;
    return lists ? (lists->*which).Items() : none;
}

}  // namespace detail
}  // namespace rs
