/*
 * Draws a debug overlay over the game with Dear ImGui, toggled with F3. The constructor puts an
 * event filter on the window and a present hook on the renderer; OnEvent then feeds input to the
 * overlay and Draw lays out its panels. HoldFrame files the engine's stage times for the graph and
 * tells the runner whether to skip the step. Field edits travel as JSON from DrawField to
 * SetField, which writes through reflection into the live behaviour. Clicks on objects go through
 * Pick, which either selects or completes a pending reference edit.
 */
#include "Inspector.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/core/Camera.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/services/PreferenceStore.h"

namespace rs {
namespace {
constexpr size_t kHistory = 180;  // frames in the timing graph (3 s at 60 fps)

// An empty query matches every text. The casts are needed because tolower is undefined for
// negative char values, which bytes outside ASCII can have.
bool ContainsNoCase(std::string_view text, std::string_view query) {
    if (query.empty()) return true;
    auto it = std::search(text.begin(), text.end(), query.begin(), query.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// Resolves references typed or picked in the overlay: any live object by id.
class LiveObjects : public LoadContext {
public:
    explicit LiveObjects(Engine& e) : engine_(e) {}
    SceneObject* ResolveObject(int64_t id) override { return engine_.FindById(id, false); }
    // Every asset name resolves to null here; DrawField has no editor for assets and shows kinds
    // outside its switch as plain text.
    Asset* ResolveAsset(const std::string&) override { return nullptr; }

private:
    Engine& engine_;
};

// The member pointer lets the graph and the averages loop over the stages instead of naming each
// one.
struct StageInfo {
    const char* name;
    double Engine::StageTimes::*field;
    ImU32 colour;
};
// The order is also the stacking order in the graph, with physics at the bottom.
const std::array<StageInfo, 5> kStages = {{
    {"physics", &Engine::StageTimes::physics, IM_COL32(230, 120, 60, 255)},
    {"navigation", &Engine::StageTimes::navigation, IM_COL32(90, 180, 90, 255)},
    {"hooks", &Engine::StageTimes::hooks, IM_COL32(80, 140, 230, 255)},
    {"animation", &Engine::StageTimes::animation, IM_COL32(200, 90, 200, 255)},
    {"render", &Engine::StageTimes::render, IM_COL32(230, 200, 60, 255)},
}};
}  // namespace

// Both callbacks capture this object, so the destructor has to take them off. Without a window
// there is no filter and Draw returns early. ImGui itself is set up on the first Draw, when a GL
// context is current.
Inspector::Inspector(Engine& engine, RenderSystem& render) : engine_(engine), render_(render) {
    window_ = render.window();
    if (window_) window_->SetEventFilter([this](const SDL_Event& e) { return OnEvent(&e); });
    render_.SetPresentHook([this] { Draw(); });
}

// The engine, renderer and window must still be alive here. Timing and callbacks are detached
// first so nothing reaches this object afterwards; then the ImGui backends go before the context
// they live in.
Inspector::~Inspector() {
    engine_.SetStageTimes(nullptr);
    render_.SetPresentHook({});
    if (window_) window_->SetEventFilter({});
    if (imguiReady_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
}

void Inspector::SetOpen(bool open) {
    open_ = open;
    // Stage timing only while someone looks at it.
    engine_.SetStageTimes(open ? &current_ : nullptr);
    // Reopening starts with an empty graph and a running game; a pause kept here would stop the
    // game again at the next F3.
    if (!open) {
        history_.clear();
        paused_ = false;
        stepPending_ = false;
    }
}

// Returns true to claim the event for the overlay. `raw` must point to an SDL_Event.
bool Inspector::OnEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    // Key repeats are left out, or holding F3 would flip the overlay open and shut.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
        SetOpen(!open_);
        return true;
    }
    // The release is claimed like the press, so the game does not get half a key stroke.
    if (e.type == SDL_KEYUP && e.key.keysym.sym == SDLK_F3) return true;
    // Until the first Draw there is no ImGui context, and passing it an event would fail.
    if (!open_ || !imguiReady_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    // ImGui works these flags out in NewFrame, so the answer reflects the last frame drawn.
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

// Returns true when the runner should skip the step. With the overlay closed nothing is recorded
// or held.
bool Inspector::HoldFrame() {
    if (!open_) return false;
    // Held frames are recorded too, so a pause of 180 rounds pushes every earlier bar out of the
    // graph.
    history_.push_back(current_);
    while (history_.size() > kHistory) history_.pop_front();
    if (!paused_) return false;
    // Lets exactly one step through: this call clears the request and returns false, while paused_
    // stays set, so the next call holds again.
    if (stepPending_) {
        stepPending_ = false;
        return false;
    }
    // Paused: draw the world as it stands, with the overlay, and let the runner skip the step.
    current_ = {};
    // Rendering goes on during a pause because the overlay is drawn with it; without this the
    // pause box could not be reached to resume.
    render_.RenderStage();
    // With no step to run the loop would spin; the wait caps it at about 66 rounds a second.
    SDL_Delay(15);
    return true;
}

// Must run with the window's GL context current, since the SDL backend is given whatever context
// is current. The ImGui context comes first because style, IO and both backends are stored in it.
void Inspector::EnsureImGui() {
    if (imguiReady_ || !window_) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout is the same every run
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.95f;
    ImGui_ImplSDL2_InitForOpenGL(window_->sdlWindow(), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    imguiReady_ = true;
}

// Walks the scene's roots, then the persistent ones, and compares the query with name, tag and
// behaviour type names. The result holds plain pointers, so use it at once and do not keep it.
std::vector<SceneObject*> Inspector::Search(std::string_view query) {
    std::vector<SceneObject*> found;
    auto visit = [&](SceneObject* g) {
        bool hit = ContainsNoCase(g->name(), query) || ContainsNoCase(g->tag(), query);
        for (auto& c : g->behaviours())
            if (!hit && ContainsNoCase(c->TypeName(), query)) hit = true;
        if (hit) found.push_back(g);
        // Hit or miss, the answer is the same, so a match does not cut the walk short.
        return true;
    };
    // The walk hands out const objects, but the results get selected and edited, hence the cast.
    for (auto& r : engine_.scene().roots()) r->VisitSubtree(true, [&](const SceneObject* g) {
            return visit(const_cast<SceneObject*>(g));
        });
    for (auto& r : engine_.persistentRoots()) r->VisitSubtree(true, [&](const SceneObject* g) {
            return visit(const_cast<SceneObject*>(g));
        });
    return found;
}

// Finds the field by name in a fresh reflection of `b` and loads the JSON value straight into it.
// Returns false for an unknown name or a value the field rejects, with the reason in `error`
// unless that is null.
bool Inspector::SetField(Behaviour& b, std::string_view field, const Json& value, std::string* error) {
    Fields f;
    // DrawSelected lists private fields as well, so they must be found here for their edits to
    // work.
    f.IncludePrivate(true);
    b.Reflect(f);
    const FieldEntry* e = f.Find(field);
    if (!e) {
        if (error) *error = std::string(b.TypeName()) + " has no field \"" + std::string(field) + "\"";
        return false;
    }
    // Turns the object ids that Pick sends into live objects.
    LiveObjects ctx(engine_);
    try {
        e->ops->load(e->ptr, value, ctx);
    } catch (const FieldError& err) {
        if (error) *error = std::string(b.TypeName()) + "." + std::string(field) + ": " + err.what();
        return false;
    }
    return true;
}

// With a pick pending, the click fills the waiting field and the selection stays where it is:
// clicking object 42 loads 42 into pickField_ of the owner. If the owner is gone by then, the
// click is an ordinary selection. A null `g` clears the field or the selection.
void Inspector::Pick(SceneObject* g) {
    if (Behaviour* owner = pickOwner_.Get()) {
        std::string err;
        if (!SetField(*owner, pickField_, g ? Json(g->id()) : Json(nullptr), &err)) lastError_ = err;
        pickOwner_ = nullptr;
        pickField_.clear();
        return;
    }
    selected_ = g;
}

// Runs inside the renderer's present hook. Both early exits come before NewFrame, because each
// NewFrame has to be matched by a Render.
void Inspector::Draw() {
    if (!open_ || !window_) return;
    EnsureImGui();
    // Both backends go before ImGui::NewFrame, which reads the display size and input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // Never more than half the display, so the left and right panels cannot overlap: 1280 wide
    // gives 300, 400 wide gives 200.
    const float w = std::min(size.x * 0.5f, 300.0f);

    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, size.y * 0.45f), ImGuiCond_Always);
    ImGui::Begin("Scene", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    DrawTree();
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(0, size.y * 0.45f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, size.y * 0.55f), ImGuiCond_Always);
    ImGui::Begin("Selected", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    DrawSelected();
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(size.x - w, 0), ImGuiCond_Always);
    // A height of 0 makes ImGui fit the window to its content.
    ImGui::SetNextWindowSize(ImVec2(w, 0), ImGuiCond_Always);
    ImGui::Begin("Time", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    DrawTiming();
    if (ImGui::CollapsingHeader("Preferences")) DrawPreferences();
    ImGui::End();

    // Has to come before Render, which closes the frame's draw lists.
    DrawOutline();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Inspector::DrawTree() {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s", query_.c_str());
    ImGui::SetNextItemWidth(-1);
    if (ImGui::InputTextWithHint("##search", "search: name, tag or behaviour", buf, sizeof buf)) query_ = buf;
    if (pickOwner_) ImGui::TextColored(ImVec4(1, 0.8f, 0.2f, 1), "pick an object for %s", pickField_.c_str());
    ImGui::BeginChild("tree");
    if (!query_.empty()) {
        // Searched again on every draw while there is a query, so the list follows objects that
        // come, go or get renamed.
        for (SceneObject* g : Search(query_)) {
            // Objects may share a path, and equal labels would be one item to ImGui; the id tells
            // them apart.
            ImGui::PushID(static_cast<int>(g->id()));
            if (ImGui::Selectable(g->Path().c_str(), g == selected_.Get())) Pick(g);
            ImGui::PopID();
        }
    } else {
        for (auto& r : engine_.scene().roots()) DrawNode(*r);
        for (auto& r : engine_.persistentRoots()) DrawNode(*r);
    }
    ImGui::EndChild();
}

// Draws one object and, if its node is open, its children by recursion.
void Inspector::DrawNode(SceneObject& g) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (g.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (&g == selected_.Get()) flags |= ImGuiTreeNodeFlags_Selected;
    if (!g.activeInTree()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
    // The node is identified by the object's id, so it stays open after a rename and siblings with
    // equal names do not clash.
    const bool expanded = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(g.id())), flags, "%s",
                                            g.name().c_str());
    if (!g.activeInTree()) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the node; a click elsewhere on the row picks the
    // object. This comes after the colour is popped, since push and pop must see the same active
    // state.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) Pick(&g);
    // TreePop belongs only to a node that reported itself open; calling it otherwise would
    // unbalance ImGui's stack.
    if (expanded) {
        for (auto& c : g.children()) DrawNode(*c);
        ImGui::TreePop();
    }
}

void Inspector::DrawSelected() {
    // Asked anew on every draw, so the panel falls back to the hint once nothing is selected.
    SceneObject* g = selected_.Get();
    if (!g) {
        ImGui::TextDisabled("select an object in the scene tree");
        return;
    }
    ImGui::Text("%s  (id %lld)", g->name().c_str(), static_cast<long long>(g->id()));
    ImGui::TextDisabled("%s  tag %s", g->Path().c_str(), g->tag().c_str());
    bool active = g->active();
    if (ImGui::Checkbox("active", &active)) g->SetActive(active);
    Vec3 p = g->transform()->localPosition();
    // `p` is refilled on every draw while ImGui keeps the typed text itself, so the object moves
    // only on Enter. Passing &p.x relies on the three floats lying next to each other.
    if (ImGui::InputFloat3("position", &p.x, "%.2f", ImGuiInputTextFlags_EnterReturnsTrue))
        g->transform()->SetLocalPosition(p);
    if (!lastError_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", lastError_.c_str());
    int n = 0;
    for (auto& c : g->behaviours()) {
        Behaviour& b = *c;
        // The index separates behaviours of the same type, whose checkbox and field labels are
        // identical.
        ImGui::PushID(n++);
        bool enabled = b.enabled();
        if (ImGui::Checkbox("##enabled", &enabled)) b.SetEnabled(enabled);
        ImGui::SameLine();
        if (ImGui::CollapsingHeader(b.TypeName(), ImGuiTreeNodeFlags_DefaultOpen)) {
            Fields f;
            f.IncludePrivate(true);
            b.Reflect(f);
            for (const FieldEntry& e : f.entries()) DrawField(b, e);
        }
        ImGui::PopID();
    }
}

// Saves the field to JSON, shows a widget for its kind and sends a changed value back through
// SetField. Most kinds commit on Enter, so half-typed input never reaches the behaviour.
void Inspector::DrawField(Behaviour& b, const FieldEntry& e) {
    ImGui::PushID(e.name);
    const Json now = e.ops->save(e.ptr);
    std::string label = e.name;
    if (e.isPrivate) label += " (private)";
    // Empty means untouched. JSON null is a real edit: the \"none\" button sets it to clear a
    // reference.
    std::optional<Json> edited;
    constexpr ImGuiInputTextFlags kEnter = ImGuiInputTextFlags_EnterReturnsTrue;
    switch (e.ops->kind) {
        case FieldKind::Bool: {
            bool v = now.get<bool>();
            if (ImGui::Checkbox(label.c_str(), &v)) edited = v;
            break;
        }
        case FieldKind::Integer: {
            // The widget works on signed 64-bit numbers, so a value saved as unsigned is read as
            // such and then converted.
            int64_t v = now.is_number_unsigned() ? static_cast<int64_t>(now.get<uint64_t>()) : now.get<int64_t>();
            if (ImGui::InputScalar(label.c_str(), ImGuiDataType_S64, &v, nullptr, nullptr, nullptr, kEnter)) edited = v;
            break;
        }
        case FieldKind::Number: {
            double v = now.get<double>();
            if (ImGui::InputDouble(label.c_str(), &v, 0, 0, "%.4g", kEnter)) edited = v;
            break;
        }
        case FieldKind::Text: {
            char buf[256];
            std::snprintf(buf, sizeof buf, "%s", now.get<std::string>().c_str());
            if (ImGui::InputText(label.c_str(), buf, sizeof buf, kEnter)) edited = std::string(buf);
            break;
        }
        case FieldKind::Vector: {
            // The saved array's length picks the widget and the length written back, so a vector
            // field must save as 2 to 4 numbers.
            float v[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < now.size() && i < 4; ++i) v[i] = now[i].get<float>();
            bool changed = now.size() == 2   ? ImGui::InputFloat2(label.c_str(), v, "%.3g", kEnter)
                           : now.size() == 3 ? ImGui::InputFloat3(label.c_str(), v, "%.3g", kEnter)
                                             : ImGui::InputFloat4(label.c_str(), v, "%.3g", kEnter);
            if (changed) {
                Json a = Json::array();
                for (size_t i = 0; i < now.size(); ++i) a.push_back(v[i]);
                edited = a;
            }
            break;
        }
        case FieldKind::Color: {
            // Needs four saved components. There is no Enter here: each change in the colour
            // editor is applied at once.
            float v[4] = {now[0].get<float>(), now[1].get<float>(), now[2].get<float>(), now[3].get<float>()};
            if (ImGui::ColorEdit4(label.c_str(), v)) edited = Json::array({v[0], v[1], v[2], v[3]});
            break;
        }
        case FieldKind::Enum: {
            // Stays -1 when the saved value matches no known name; the box then shows the raw
            // JSON.
            int current = -1;
            for (size_t i = 0; i < e.ops->enumCount; ++i)
                if (now.is_string() && now.get<std::string>() == e.ops->enumNames[i]) current = static_cast<int>(i);
            // The temporary string made by dump lives until BeginCombo returns, so its pointer is
            // valid for the call.
            if (ImGui::BeginCombo(label.c_str(), current >= 0 ? e.ops->enumNames[current] : now.dump().c_str())) {
                for (size_t i = 0; i < e.ops->enumCount; ++i)
                    if (ImGui::Selectable(e.ops->enumNames[i], static_cast<int>(i) == current)) edited = e.ops->enumNames[i];
                ImGui::EndCombo();
            }
            break;
        }
        case FieldKind::ObjectRef: {
            // Also what is shown for an id that no longer leads to an object.
            std::string shown = "none";
            if (now.is_number_integer())
                if (SceneObject* t = engine_.FindById(now.get<int64_t>(), false))
                    shown = t->name() + " (" + std::to_string(t->id()) + ")";
            // Only notes which field is waiting; the value arrives later, when an object in the
            // tree is clicked and Pick runs.
            if (ImGui::SmallButton("pick")) {
                pickOwner_ = &b;
                pickField_ = e.name;
            }
            ImGui::SameLine();
            if (ImGui::SmallButton("none")) edited = nullptr;
            ImGui::SameLine();
            ImGui::Text("%s: %s", label.c_str(), shown.c_str());
            break;
        }
        default: {
            std::string text = now.dump();
            // 57 characters plus three dots make 60, so an 80-character dump loses its last 23.
            if (text.size() > 60) text = text.substr(0, 57) + "...";
            ImGui::TextDisabled("%s: %s", label.c_str(), text.c_str());
            break;
        }
    }
    if (edited) {
        std::string err;
        // A success wipes the message of an earlier failed edit; a failure replaces it, and
        // DrawSelected shows it.
        if (SetField(b, e.name, *edited, &err))
            lastError_.clear();
        else
            lastError_ = err;
    }
    ImGui::PopID();
}

void Inspector::DrawTiming() {
    ImGui::SetNextItemWidth(120);
    ImGui::SliderFloat("time scale", &timeScale_, 0.0f, 4.0f, "%.2f");
    ImGui::Checkbox("pause", &paused_);
    ImGui::SameLine();
    // Also works while the game runs: HoldFrame lets one more step through and then holds.
    if (ImGui::Button("step")) {
        paused_ = true;
        stepPending_ = true;
    }
    ImGui::SameLine();
    ImGui::Text("frame %llu", static_cast<unsigned long long>(engine_.time().frameCount));

    // Stacked bars, one per frame, newest on the right; 16.7 ms is the height of the box.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x, height = 70;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height), IM_COL32(20, 20, 25, 200));
    const double full = 1000.0 / 60.0;
    const float bar = width / static_cast<float>(kHistory);
    // Leaves the gap on the left while the history fills: with 60 frames the first bar goes in
    // slot 120. HoldFrame keeps the history at 180 or fewer, without which this unsigned
    // subtraction would wrap.
    size_t i = kHistory - history_.size();
    for (const Engine::StageTimes& t : history_) {
        float y = origin.y + height;
        const float x = origin.x + static_cast<float>(i) * bar;
        for (const StageInfo& s : kStages) {
            // A stage of 4 ms gets 4 / 16.67 * 70, about 17 pixels; y then moves up by that much
            // so the next stage sits on top.
            const float h = static_cast<float>(t.*(s.field) / full) * height;
            dl->AddRectFilled(ImVec2(x, std::max(origin.y, y - h)), ImVec2(x + bar, y), s.colour);
            y -= h;
        }
        ++i;
    }
    // Shapes on the draw list take no room in the layout; this reserves the box so the text starts
    // below it.
    ImGui::Dummy(ImVec2(width, height));
    // Holds sums until they are divided on printing.
    Engine::StageTimes mean;
    for (const auto& t : history_)
        for (const StageInfo& s : kStages) mean.*(s.field) += t.*(s.field);
    // With no history yet, dividing by 1 prints zeros instead of 0/0.
    const double n = history_.empty() ? 1.0 : static_cast<double>(history_.size());
    for (const StageInfo& s : kStages) {
        ImGui::ColorButton(s.name, ImGui::ColorConvertU32ToFloat4(s.colour), ImGuiColorEditFlags_NoTooltip, ImVec2(10, 10));
        ImGui::SameLine();
        ImGui::Text("%-10s %6.2f ms", s.name, mean.*(s.field) / n);
    }
}

void Inspector::DrawPreferences() {
    auto& values = Preferences::Store().values();
    if (values.empty()) ImGui::TextDisabled("(empty)");
    // Copied first: editing a value changes the map being walked.
    std::vector<std::pair<std::string, PreferenceStore::Value>> rows(values.begin(), values.end());
    for (const auto& [key, value] : rows) {
        ImGui::PushID(key.c_str());
        // Whatever is not an int is read as a string; std::get would throw if the variant held a
        // third type.
        if (const int* i = std::get_if<int>(&value)) {
            int v = *i;
            if (ImGui::InputInt(key.c_str(), &v, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue)) Preferences::SetInt(key, v);
        } else {
            char buf[256];
            std::snprintf(buf, sizeof buf, "%s", std::get<std::string>(value).c_str());
            if (ImGui::InputText(key.c_str(), buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))
                Preferences::SetString(key, buf);
        }
        ImGui::PopID();
    }
}

// Projects a box around the selected object to the screen and draws its edges.
void Inspector::DrawOutline() {
    SceneObject* g = selected_.Get();
    Camera* cam = Camera::Main(engine_);
    if (!g || !cam) return;
    bool any = false;
    Bounds box;
    auto add = [&](const Bounds& b) {
        // The first box replaces the default one, which would otherwise be merged into the result.
        if (!any) box = b;
        else box.Encapsulate(b);
        any = true;
    };
    for (MeshRenderer* r : g->GetBehavioursInDescendants<MeshRenderer>(true)) add(r->bounds());
    // Colliders count only when no renderer was found; with neither, a small box around the
    // object's position is used.
    if (!any)
        for (Collider* c : g->GetBehavioursInDescendants<Collider>(true)) add(c->bounds());
    if (!any) add({g->transform()->position(), Vec3(0.5f)});
    const ImGuiIO& io = ImGui::GetIO();
    // Camera points are in framebuffer pixels and ImGui's in window units, which differ on
    // high-density displays. A scale of 0 counts as 1 to avoid dividing by zero.
    const float sx = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1;
    const float sy = io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1;
    const float screenH = static_cast<float>(engine_.screenHeight());
    std::array<ImVec2, 8> corner;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign on x, y and z: corner 5 (binary 101) is +x, -y, +z.
        const Vec3 c = box.center + box.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const Vec3 s = cam->WorldToScreenPoint(c);
        if (s.z <= 0) return;  // behind the camera: no outline rather than a wrong one
        // Screen y grows upwards in the camera and downwards in ImGui, hence the flip: with height
        // 1440 and scale 2, (800, 400) becomes (400, 520).
        corner[static_cast<size_t>(i)] = ImVec2(s.x / sx, (screenH - s.y) / sy);
    }
    // The background list is drawn behind the panels, so the outline does not cover them.
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const ImU32 colour = IM_COL32(255, 220, 40, 255);
    // Corners that differ in one bit share an edge. Linking only from the clear bit to the set one
    // draws each of the 12 edges once; corner 0 links to 1, 2 and 4.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) dl->AddLine(corner[static_cast<size_t>(i)], corner[static_cast<size_t>(i | bit)], colour, 2.0f);
}

}  // namespace rs
