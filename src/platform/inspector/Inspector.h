#pragma once
// The inspector: an overlay for the people who build on the game, toggled with F3 in a windowed
// run. It shows the scene tree (searchable by name, tag or behaviour type), the selected object's
// behaviours with every reflected field live and editable where the type allows, the selected
// object outlined in the world, a frame-time graph split by stage, time scale / pause / single
// step, and the preference store's keys and values. Fields are read and written through the same
// reflection the scene loader uses.
//
// Closed, it costs one key check per window event: ImGui is not even set up until the first F3.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

namespace rs {

class RenderSystem;
class Window;

class Inspector {
public:
    // Hooks into the window's events and the renderer's present step of `render`.
    Inspector(Engine& engine, RenderSystem& render);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    bool open() const { return open_; }
    void SetOpen(bool open);

    // ---- the runner's frame control ----
    // Called before each frame: true while paused with no single step asked for; the frame is then
    // drawn without stepping the world (the runner skips it).
    bool HoldFrame();
    // Multiplies the frame step (1 unless changed in the overlay).
    float timeScale() const { return open_ ? timeScale_ : 1.0f; }
    bool paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    void RequestStep() { stepPending_ = true; }
    void SetTimeScale(float s) { timeScale_ = s; }

    // ---- what the widgets do ----
    // Objects whose name, tag or a behaviour's type contains `query` (case-insensitive), in tree order.
    std::vector<SceneObject*> Search(std::string_view query);
    void Select(SceneObject* object) { selected_ = object; }
    SceneObject* selected() const { return selected_.Get(); }
    // Writes one reflected field (private ones included) from its file form: the loader's own
    // conversion, so a bad value gets the loader's message in `error`.
    bool SetField(Behaviour& behaviour, std::string_view field, const Json& value, std::string* error);
    // The search box's text, as if typed.
    void SetQuery(std::string query) { query_ = std::move(query); }

private:
    bool OnEvent(const void* sdlEvent);
    void Draw();
    void EnsureImGui();
    void DrawTree();
    void DrawNode(SceneObject& g);
    void DrawSelected();
    void DrawField(Behaviour& b, const FieldEntry& e);
    void DrawTiming();
    void DrawPreferences();
    void DrawOutline();
    void Pick(SceneObject* g);

    Engine& engine_;
    RenderSystem& render_;
    Window* window_ = nullptr;
    bool open_ = false;
    bool imguiReady_ = false;
    bool paused_ = false;
    bool stepPending_ = false;
    float timeScale_ = 1.0f;
    Ref<SceneObject> selected_;
    std::string query_;
    std::string lastError_;
    // A reference field waiting for an object to be picked in the tree.
    Ref<Behaviour> pickOwner_;
    std::string pickField_;
    Engine::StageTimes current_;
    std::deque<Engine::StageTimes> history_;
};

}  // namespace rs
