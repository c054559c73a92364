/*
 * Lays out the root canvases into one flat list of nodes in draw order, which drawing walks
 * forwards and hit-testing walks backwards, so what is painted last is hit first. A press picks
 * its handlers by climbing from the graphic it hit, and the drags and the release that follow go
 * to those same objects wherever the pointer has moved. Raycasts read the last layout, so a layout
 * has to run before them, and each node refers to its graphics by index, so the lists are rebuilt
 * together.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/detail/EngineAccess.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/detail/UiChain.h"
#include "platform/ui/detail/UiFrame.h"

namespace rs {

struct UiSystem::Node {
    Ref<SceneObject> object;
    detail::UiFrame frame;
    Rect screen;        // pixels
    bool clipped;
    // Meaningful only while `clipped` is true; otherwise it is passed along unread.
    Rect clip;          // pixels
    bool interactive;   // on a screen canvas
    // A run of graphics_: first 5 with count 2 means entries 5 and 6.
    uint32_t firstGraphic, graphicCount;  // in graphics_, behaviour order
};

struct UiSystem::RootCanvas {
    Canvas* canvas;
    detail::UiFrame frame;
    // Compared between world canvases only; the larger depth is drawn first.
    float depth;
};

// A root canvas to lay out, with its place in the scene (sibling indices from the root).
struct UiSystem::Keyed {
    RootCanvas root;
    std::vector<int> path;
};

namespace {

template <class Handler>
bool HasHandler(const SceneObject& g) {
    // A disabled handler does not count, so Bubble climbs past it to the next ancestor that can
    // respond.
    for (auto& c : g.behaviours())
        if (c->enabledInTree() && dynamic_cast<Handler*>(c.get())) return true;
    return false;
}

// The first object from `g` up through its ancestors with an enabled handler of this kind.
template <class Handler>
SceneObject* Bubble(SceneObject* g) {
    for (SceneObject* p = g; p; p = p->parentObject())
        if (p->activeInTree() && HasHandler<Handler>(*p)) return p;
    return nullptr;
}

template <class Handler, class Fn>
void Send(detail::EngineKey key, Engine& engine, SceneObject* target, const char* hook, Fn&& call) {
    if (!target || !target->activeInTree()) return;
    // Handlers may change the object's behaviours; take the list first.
    std::vector<Ref<Behaviour>> handlers;
    // Disabled handlers are listed too, because whether one may run is decided just before its own
    // call.
    for (auto& c : target->behaviours())
        if (dynamic_cast<Handler*>(c.get())) handlers.emplace_back(c.get());
    for (auto& ref : handlers) {
        Behaviour* b = ref.Get();
        // Checked for each handler in turn: an earlier one in this loop may have disabled or
        // removed it.
        if (!b || !b->enabledInTree()) continue;
        Handler* h = dynamic_cast<Handler*>(b);
        detail::EngineAccess::SafeCall(key, engine, *b, hook, [&] { call(*h); });
    }
}

// Sibling indices from the scene root down to `g` into `path`: compares as scene order.
void ScenePath(const SceneObject& g, std::vector<int>& path) {
    path.clear();
    // The climb collects the deepest index first, hence the reversal. Compared as lists, {2} comes
    // before {2, 0}, and that before {2, 1}, so a parent precedes its children.
    for (const SceneObject* p = &g; p; p = p->parentObject()) path.push_back(p->transform()->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
}

}  // namespace

// self_ is a shared cell that holds this system's address; the overlay hook reaches the system
// through it instead of keeping a bare pointer.
UiSystem::UiSystem(Engine& engine) : EngineSystem(engine), self_(std::make_shared<UiSystem*>(this)) {}

// Emptying the cell makes the hook do nothing even if a locked copy of the cell is still around.
UiSystem::~UiSystem() { *self_ = nullptr; }

size_t UiSystem::nodeCount() const { return nodes_.size(); }

UiSystem* UiSystem::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->FindSystem<UiSystem>() : nullptr;
}

void UiSystem::Register(Canvas& c) {
    // A canvas registered twice would be laid out and drawn twice, so a repeat is ignored.
    if (std::none_of(canvases_.begin(), canvases_.end(), [&](const Ref<Canvas>& r) { return r.Get() == &c; }))
        canvases_.emplace_back(&c);
}

void UiSystem::Unregister(Canvas& c) {
    // Also sweeps out references whose canvas is gone.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& r) { return !r || r.Get() == &c; }),
                    canvases_.end());
}

void UiSystem::Layout() {
    // The new number is stamped on each graphic the walk reaches, which tells those in this pass
    // from those left out of it.
    ++pass_;
    nodes_.clear();
    graphics_.clear();
    buttons_.clear();
    const Vec2 screen(static_cast<float>(engine().screenWidth()), static_cast<float>(engine().screenHeight()));
    const Camera* camera = Camera::Main(engine());
    // Every frame: the root list, the paths and the order all keep their storage from the last.
    size_t count = 0;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.Get();
        if (!c || !c->enabledInTree()) continue;
        if (detail::RootCanvasOf(*c->sceneObject()) != c) continue;  // laid out by its outer canvas
        RootCanvas r{c, {}, 0};
        if (!c->RootFrame(screen, camera, r.frame, &r.depth)) continue;
        // keyed_ grows but does not shrink. Entries from `count` on are leftovers of an earlier
        // pass and may name canvases that are gone, so only the first `count` may be read; order_
        // is sized to match.
        if (count == keyed_.size()) keyed_.emplace_back();
        keyed_[count].root = r;
        ScenePath(*c->sceneObject(), keyed_[count].path);
        ++count;
    }
    order_.resize(count);
    for (size_t i = 0; i < count; ++i) order_[i] = static_cast<uint32_t>(i);
    // Equal keys keep the list's order (the index breaks ties), as a stable sort would.
    std::sort(order_.begin(), order_.end(), [this](uint32_t ia, uint32_t ib) {
        // Sorting moves the small indices and leaves the keyed entries, with their path vectors,
        // in place.
        const Keyed& a = keyed_[ia];
        const Keyed& b = keyed_[ib];
        const bool aw = a.root.canvas->isWorldSpace(), bw = b.root.canvas->isWorldSpace();
        if (aw != bw) return aw;                                                 // world canvases below the screen ones
        if (aw && a.root.depth != b.root.depth) return a.root.depth > b.root.depth;  // far ones first
        if (!aw && a.root.canvas->sortingOrder != b.root.canvas->sortingOrder)
            return a.root.canvas->sortingOrder < b.root.canvas->sortingOrder;
        if (!aw && a.path != b.path) return a.path < b.path;
        return ia < ib;
    });
    for (uint32_t i : order_) {
        const RootCanvas& r = keyed_[i].root;
        // Each root starts unclipped. The last argument makes only screen canvases interactive:
        // world canvases are drawn but skipped by RaycastAt.
        Walk(*r.canvas->sceneObject(), r.frame, false, Rect{}, !r.canvas->isWorldSpace());
    }
}

void UiSystem::Walk(SceneObject& g, const detail::UiFrame& frame, bool clipped, const Rect& clip, bool interactive) {
    const Rect screen = frame.ScreenRect();
    // The node notes where its graphics will begin before the loop appends them; the count is
    // raised as they come.
    Node n{&g, frame, screen, clipped, clip, interactive, static_cast<uint32_t>(graphics_.size()), 0};
    bool masks = false;
    // One pass over the behaviours sorts out what the later passes need, so drawing and
    // hit-testing never search behaviours again.
    for (auto& c : g.behaviours()) {
        Behaviour* b = c.get();
        if (auto* gr = dynamic_cast<Graphic*>(b)) {
            gr->screenRect_ = screen;
            gr->pixelScale_ = glm::abs(frame.scale);
            gr->layoutPass_ = pass_;
            gr->layoutBy_ = this;
            // Added whether enabled or not, so drawing and raycasts test enabledInTree themselves
            // and follow a change made after this pass.
            graphics_.emplace_back(gr);
            ++n.graphicCount;
        } else if (auto* button = dynamic_cast<Button*>(b)) {
            buttons_.emplace_back(button);
        } else if (b->enabled() && dynamic_cast<RectMask*>(b)) {
            masks = true;
        }
    }
    // Pushed before the children are walked, which puts a parent beneath its children when drawn
    // and behind them when hit.
    nodes_.push_back(n);
    bool childClipped = clipped;
    Rect childClip = clip;
    // Only the clip handed to the children changes, since this object's node is already stored
    // with the clip it inherited. Nested masks intersect: x 0..100 inside x 50..200 leaves
    // 50..100.
    if (masks) {
        childClip = clipped ? clip.Intersect(screen) : screen;
        childClipped = true;
    }
    for (auto& child : g.children()) {
        if (!child->activeInTree()) continue;
        Walk(*child, detail::ResolveChild(frame, child->GetBehaviour<UiRect>(), *child->transform()),
             childClipped, childClip, interactive);
    }
}

Graphic* UiSystem::RaycastAt(Vec2 screen) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (!it->interactive) continue;
        if (it->clipped && !it->clip.Contains(screen)) continue;
        // Counts down without the unsigned index passing below zero: a count of 3 visits 2, 1, 0,
        // so the graphic drawn last is tried first.
        for (uint32_t i = it->graphicCount; i-- > 0;) {
            Graphic* gr = graphics_[it->firstGraphic + i].Get();
            if (gr && gr->raycastTarget && gr->enabledInTree() && gr->Raycast(screen, it->screen)) return gr;
        }
    }
    return nullptr;
}

bool UiSystem::IsOverUi(Vec2 screen) const {
    const Graphic* g = RaycastAt(screen);
    // The top-most target alone decides. If it does not block the world, the point counts as free
    // even with a blocking graphic beneath it.
    return g && g->BlocksWorld();
}

bool UiSystem::pointerOverUi() const {
    // During a press, and through the frame of its release, the answer is the one fixed at the
    // press, even if the pointer has since moved on or off a widget.
    if (pressActive_ || (released_ && releaseFrame_ == engine().time().frameCount)) return pressTaken_;
    return IsOverUi(engine().input().pointerPosition());
}

PointerEvent UiSystem::MakeEvent(Vec2 pos, SceneObject* target) const {
    PointerEvent e;
    e.position = pos;
    e.pressPosition = pressPos_;
    // Measured from lastPos_, so Drag and Release build their event before they update it. Press
    // sets lastPos_ first, which gives a press a zero delta.
    e.delta = pos - lastPos_;
    e.target = target;
    return e;
}

void UiSystem::PointerStage() {
    Layout();
    const InputState& in = engine().input();
    const uint64_t frame = engine().time().frameCount;
    const Vec2 pos = in.pointerPosition();
    // The release answer holds for its own frame only; from the next one pointerOverUi tests the
    // live position again.
    if (released_ && releaseFrame_ < frame) released_ = false;
    // A press from an earlier frame is released first, so a release and a new press in one frame
    // each reach their own widgets.
    if (in.pointerUp() && pressActive_ && pressFrame_ < frame) Release(pos);
    if (in.pointerDown()) {
        // A new press while one is still active ends the old one first, so its widget gets its
        // release.
        if (pressActive_) Release(pos);
        Press(pos);
    } else if (pressActive_ && in.pointerHeld() && pos != lastPos_) {
        Drag(pos);
    }
    // Covers a press that began and ended within this frame, which the earlier check leaves alone
    // because pressFrame_ equals the current frame. A pointer still held belongs to a new press
    // and is not released here.
    if (in.pointerUp() && !in.pointerHeld() && pressActive_) Release(pos);
    Navigate();
}

void UiSystem::Press(Vec2 pos) {
    Graphic* hit = RaycastAt(pos);
    SceneObject* h = hit ? hit->sceneObject() : nullptr;
    pressActive_ = true;
    released_ = false;
    pressFrame_ = engine().time().frameCount;
    pressPos_ = lastPos_ = pos;
    pressTaken_ = hit && hit->BlocksWorld();
    // Set before any handler runs, so code called from OnUiPress already sees the answer.
    engine().input().SetPointerOverUi(pressTaken_);  // world input leaves this press alone
    pressHit_ = h;
    // Each kind of handler is looked up separately, so a child may take the press while an
    // ancestor takes the click or the drag. With nothing hit all of them are null and Send does
    // nothing, yet the press still counts as active.
    downTarget_ = Bubble<PressHandler>(h);
    upTarget_ = Bubble<ReleaseHandler>(h);
    clickTarget_ = Bubble<IPointerClickHandler>(h);
    dragTarget_ = Bubble<IDragHandler>(h);
    const PointerEvent e = MakeEvent(pos, h);
    Send<PressHandler>({}, engine(), downTarget_.Get(), "OnUiPress",
                              [&](PressHandler& x) { x.OnUiPress(e); });
}

void UiSystem::Drag(Vec2 pos) {
    const PointerEvent e = MakeEvent(pos, pressHit_.Get());
    lastPos_ = pos;
    Send<IDragHandler>({}, engine(), dragTarget_.Get(), "OnUiDrag", [&](IDragHandler& x) { x.OnUiDrag(e); });
}

void UiSystem::Release(Vec2 pos) {
    Graphic* hit = RaycastAt(pos);
    SceneObject* h = hit ? hit->sceneObject() : nullptr;
    const PointerEvent e = MakeEvent(pos, h);
    lastPos_ = pos;
    SceneObject* clickTarget = clickTarget_.Get();
    Send<ReleaseHandler>({}, engine(), upTarget_.Get(), "OnUiRelease", [&](ReleaseHandler& x) { x.OnUiRelease(e); });
    // A click needs the release to lead to the same handler as the press. Pressing a button's
    // label and releasing on its background still clicks; sliding off to another button does not.
    if (clickTarget && Bubble<IPointerClickHandler>(h) == clickTarget)
        Send<IPointerClickHandler>({}, engine(), clickTarget, "OnUiPointerClick",
                                   [&](IPointerClickHandler& x) { x.OnUiPointerClick(e); });
    // Cleared after the handlers have run, so during OnUiRelease and the click the press still
    // reads as active.
    pressActive_ = false;
    released_ = true;
    releaseFrame_ = engine().time().frameCount;
    pressHit_.Reset();
    downTarget_.Reset();
    upTarget_.Reset();
    clickTarget_.Reset();
    dragTarget_.Reset();
}

void UiSystem::OnSceneUnloading(Scene&) {
    // A press cut short by the unload gets no release event; with the nodes gone too, raycasts
    // find nothing until the next layout.
    pressActive_ = pressTaken_ = released_ = false;
    pressHit_.Reset();
    downTarget_.Reset();
    upTarget_.Reset();
    clickTarget_.Reset();
    dragTarget_.Reset();
    nodes_.clear();
    graphics_.clear();
    buttons_.clear();
}

void UiSystem::EnsureOverlayHook() {
    // Tried at each render stage until a renderer is found, then the hook is added once; a second
    // one would draw the UI twice.
    if (hooked_) return;
    RenderSystem* render = engine().FindSystem<RenderSystem>();
    if (!render) return;
    std::weak_ptr<UiSystem*> weak = self_;
    render->AddOverlayHook([weak](Batch2D& batch) {
        if (auto self = weak.lock(); self && *self) (*self)->Draw(batch);
    });
    hooked_ = true;
}

void UiSystem::RenderStage() { EnsureOverlayHook(); }

void UiSystem::Draw(Batch2D& batch) {
    Layout();
    // Buttons tint their target graphic, which need not sit on the button's own object.
    std::unordered_map<const Graphic*, Color> tints;
    // When two buttons share a graphic, the later one in layout order sets its tint.
    for (const auto& ref : buttons_)
        if (Button* b = ref.Get(); b && b->enabledInTree())
            if (const Graphic* t = b->TintedGraphic()) tints[t] = b->CurrentTint();
    for (const Node& n : nodes_) {
        if (n.graphicCount == 0) continue;
        // The list is flat, so each node sets and removes its own clip, which already includes
        // those of its ancestors' masks.
        if (n.clipped) batch.PushClip(n.clip);
        for (uint32_t i = 0; i < n.graphicCount; ++i) {
            Graphic* gr = graphics_[n.firstGraphic + i].Get();
            if (!gr || !gr->enabledInTree()) continue;
            auto t = tints.find(gr);
            UiDrawContext ctx{batch, *this, n.screen, glm::abs(n.frame.scale),
                              t == tints.end() ? Color::White() : t->second};
            detail::EngineAccess::SafeCall({}, engine(), *gr, "Draw", [&] { gr->Draw(ctx); });
        }
        if (n.clipped) batch.PopClip();
    }
    // Drawn after all nodes and outside their clips, so the focus ring stays on top and whole.
    DrawFocus(batch);
}

const Texture& UiSystem::RingTexture(float thickness) {
    // Rounds to steps of 1/64, which limits the cache to 64 textures: 0.28 gives 17.92, so key 18
    // and a ring 0.28125 thick. The lower bound keeps the key at 1 or more.
    const int key = static_cast<int>(std::lround(std::clamp(thickness, 1.0f / 64, 1.0f) * 64));
    auto& slot = rings_[key];
    if (!slot) {
        constexpr int kSize = 256;
        slot = std::make_unique<Texture>(kSize, kSize, Color::Clear());
        slot->name = "ui-ring-" + std::to_string(key);
        slot->wrapMode = WrapMode::Clamp;
        const float half = kSize * 0.5f, inner = 1.0f - static_cast<float>(key) / 64.0f;
        const float aa = half / 1.5f;  // a 1.5-texel soft edge
        auto& px = slot->MutablePixels();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float r = glm::length(Vec2(x + 0.5f - half, y + 0.5f - half)) / half;
                // The first factor fades the outer rim, the second the inner one. At key 64 the
                // inner radius is 0, and the added 1 keeps the middle solid where the fade would
                // leave a faint spot.
                const float a = std::clamp((1.0f - r) * aa, 0.0f, 1.0f) * std::clamp((r - inner) * aa + (inner <= 0 ? 1 : 0), 0.0f, 1.0f);
                uint8_t* p = &px[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
                p[0] = p[1] = p[2] = 255;  // white to the edge, so filtering never darkens the rim
                p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
            }
        slot->Apply();
    }
    // The texture is held by pointer, so the reference stays good as more thicknesses are added.
    return *slot;
}

}  // namespace rs
