/*
 * Creates, clones, activates and destroys scene objects, and drives their behaviours' hooks and
 * the systems' stages in Step. A created behaviour holds a slot in live_, and the pass lists refer
 * to behaviours by rising slot, so a pass visits just the types that override its hook. As hooks
 * may destroy things in the middle of a pass, leaving only nulls entries, and CompactLive closes
 * the gaps once the passes are over. Destroy queues its target for ProcessDestroys near the end of
 * the frame; DestroyNow acts at once.
 */
#include "Engine.h"

#include <algorithm>
#include <chrono>

#include "Check.h"
#include "Log.h"
#include "Reflect.h"
#include "TypeRegistry.h"
#include "detail/TypeLists.h"
#include "detail/RoutineScheduler.h"

namespace rs {

namespace {
Engine* g_current = nullptr;
}

Engine& Engine::Current() {
    // A platform invariant that stays checked in the package too: there is no engine to hand back.
    if (!g_current) AssertionFailed("g_current", __FILE__, __LINE__, "no engine is running");
    return *g_current;
}
// For callers that can do without an engine, as Camera::Main does; Current() aborts instead.
Engine* Engine::CurrentOrNull() { return g_current; }

Engine::Engine(EngineConfig config)
    : config_(config),
      random_(config.seed),
      routines_(std::make_unique<detail::RoutineScheduler>(time_)),
      screenWidth_(config.screenWidth),
      screenHeight_(config.screenHeight),
      scene_(std::make_unique<Scene>()),
      typeLists_(std::make_unique<detail::TypeLists>()),
      previous_(g_current) {
    // The engine that was current is kept in previous_ and put back by the destructor, so engines
    // whose lifetimes nest hand over to each other.
    g_current = this;
}

Engine::~Engine() {
    // Hooks run during the teardown may ask for the current engine, so it has to be this one.
    g_current = this;
    // Objects go first, with their hooks, while the systems they talk to still exist.
    for (auto* list : {&scene_->roots_, &persistentRoots_})
        while (!list->empty()) DestroyAtOnce(list->back().get());
    // Templates are dropped without hooks, unlike the roots above.
    scene_->templates_.clear();
    routines_->StopAll();
    // The stage list holds plain pointers to the systems, so it is emptied before they go. The
    // systems are then deleted from the back, the reverse of their running order.
    stages_.clear();
    while (!systems_.empty()) systems_.pop_back();
    systemsByType_.clear();
    scene_.reset();
    g_current = previous_;
}

size_t Engine::runningRoutineCount() const { return routines_->runningCount(); }

void Engine::SetScreenSize(int w, int h) {
    // At least 1 pixel each way: a height of 0, say from a minimised window, would make
    // Camera::aspect divide by zero.
    screenWidth_ = std::max(1, w);
    screenHeight_ = std::max(1, h);
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> s, std::type_index t) {
    systemsByType_[t] = s.get();
    systems_.push_back(std::move(s));
    // Stable, so systems of equal order run in the order they were added.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
    stagesDirty_ = true;
}

void Engine::RefreshStages() {
    // A system made in the middle of a stage joins from the next frame, so no stage runs one twice.
    if (!stagesDirty_) return;
    stages_.clear();
    for (auto& s : systems_) stages_.push_back(s.get());
    stagesDirty_ = false;
}

void Engine::ReportHookError(Behaviour& b, const char* hook, const char* what) {
    Report(b, Cat(hook, " failed: ", what));
}

// ---- object life ------------------------------------------------------------------------------

std::vector<std::unique_ptr<SceneObject>>& Engine::RootListFor(const SceneObject& g) {
    if (g.isTemplate_) return scene_->templates_;
    if (g.dontDestroyOnLoad_) return persistentRoots_;
    // An object being built for the next scene lives in that scene's lists; the loader parents
    // build objects itself, so only live roots reach here.
    return scene_->roots_;
}

// Builds an object without starting it: the parent's children or the scene's list owns it, and the
// returned pointer only borrows it. The id and StartUp are left to the caller. A child of a
// template becomes a template whatever `asTemplate` says.
SceneObject* Engine::NewBuildObject(Scene& target, std::string name, SceneObject* parent, bool asTemplate) {
    std::unique_ptr<SceneObject> g(new SceneObject(*this, std::move(name)));
    SceneObject* raw = g.get();
    raw->isTemplate_ = asTemplate || (parent && parent->isTemplate_);
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(g));
    } else {
        (asTemplate ? target.templates_ : target.roots_).push_back(std::move(g));
    }
    return raw;
}

SceneObject* Engine::CreateSceneObject(std::string name, Transform* parent) {
    SceneObject* g = NewBuildObject(*scene_, std::move(name), nullptr, false);
    g->id_ = scene_->NextId();
    // Parented before StartUp, so the active state is worked out from the parent and OnCreate
    // already finds the object in its place. As it is not live yet, OnParentChanged runs no
    // activation for it.
    if (parent) g->transform()->SetParent(parent, false);
    StartUp({g});
    return g;
}

// Appends g and its descendants, parents before children. With `activeOnly`, an inactive object
// cuts off its whole branch, as nothing below it can be active.
void Engine::CollectSubtree(SceneObject& g, std::vector<SceneObject*>& out, bool activeOnly) {
    if (activeOnly && !g.activeInTree_) return;
    out.push_back(&g);
    for (auto& c : g.children_) CollectSubtree(*c, out, activeOnly);
}

// Marks each root's subtree live before activating anything, then activates the active objects of
// all roots as one batch, so no OnEnable runs before the batch's OnCreate pass. Objects that are
// inactive now get their OnCreate when OnActiveChanged reaches them.
void Engine::StartUp(const std::vector<SceneObject*>& roots) {
    auto markLive = [](auto&& self, SceneObject& g, bool parentActive) -> void {
        g.isTemplate_ = false;
        g.live_ = true;
        g.activeInTree_ = parentActive && g.active_;
        for (auto& c : g.children_) self(self, *c, g.activeInTree_);
    };
    std::vector<SceneObject*> active;
    for (SceneObject* r : roots) {
        markLive(markLive, *r, !r->parent_ || r->parent_->activeInTree_);
        CollectSubtree(*r, active, true);
    }
    RunActivation(active);
}

// Gives the behaviour a slot at the end of live_ and enters it in the passes its type overrides.
// Appending keeps every pass list sorted by slot, which PassList::Remove needs for its binary
// search. The first-frame pass takes every behaviour, even one with an empty OnFirstFrame, because
// started_ is set there and the later hooks wait for it.
void Engine::RunCreate(Behaviour& b) {
    // Set before the hook, so an activation started from inside OnCreate does not create it again.
    b.created_ = true;
    const TypeInfo* type = TypeRegistry::Get().Find(std::type_index(typeid(b)));
    b.hooks_ = type ? type->hooks : static_cast<uint16_t>(Behaviour::kAllHooks);
    const size_t slot = live_.size();
    b.liveIndex_ = static_cast<int64_t>(slot);
    live_.push_back(&b);
    typeLists_->Joined(b, slot);
    firstFramePass_.Add(&b, slot);
    if (b.hooks_ & Behaviour::kPhysicsStepHook) physicsStepPass_.Add(&b, slot);
    if (b.hooks_ & Behaviour::kFrameHook) framePass_.Add(&b, slot);
    if (b.hooks_ & Behaviour::kAfterFrameHook) afterFramePass_.Add(&b, slot);
    SafeCall(b, "OnCreate", [&] { b.OnCreate(); });
}

void Engine::Enable(Behaviour& b) {
    // Set before the hook, so a SetEnabled(false) inside OnEnable is seen as a change and runs
    // OnDisable.
    b.enableCalled_ = true;
    // Until it has started, each enabling begins the wait anew: enabled in frame 10, it can get
    // OnFirstFrame in frame 11 at the earliest.
    if (!b.started_) b.enabledFrame_ = time_.frameCount;
    SafeCall(b, "OnEnable", [&] { b.OnEnable(); });
}

void Engine::Disable(Behaviour& b) {
    // Cleared before the hook, so disabling or destroying it from inside OnDisable does not run
    // the hook twice.
    b.enableCalled_ = false;
    SafeCall(b, "OnDisable", [&] { b.OnDisable(); });
}

void Engine::RunActivation(const std::vector<SceneObject*>& objects) {
    // Refs, because a hook may destroy or deactivate what comes later in the list.
    std::vector<Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (auto& r : refs) {
        SceneObject* g = r.Get();
        // Indexed, with the size read each time round, because a hook may add behaviours to the
        // object.
        for (size_t i = 0; g && i < g->behaviours_.size(); ++i) {
            Behaviour* b = g->behaviours_[i].get();
            if (!b->created_ && g->activeInTree_) RunCreate(*b);
            // Looked up again after each hook; null once the hook has destroyed the object, which
            // ends the loop.
            g = r.Get();
        }
    }
    // A second pass, so that OnEnable can count on OnCreate having run across the whole batch.
    for (auto& r : refs) {
        SceneObject* g = r.Get();
        for (size_t i = 0; g && i < g->behaviours_.size(); ++i) {
            Behaviour* b = g->behaviours_[i].get();
            // Everything is tested again here: a hook of the first pass may have switched the
            // behaviour or its object off, or enabled it already.
            if (b->created_ && b->enabled_ && !b->enableCalled_ && g->activeInTree_) Enable(*b);
            g = r.Get();
        }
    }
}

void Engine::RunDeactivation(const std::vector<SceneObject*>& objects) {
    std::vector<Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (auto& r : refs) {
        SceneObject* g = r.Get();
        for (size_t i = 0; g && i < g->behaviours_.size(); ++i) {
            Behaviour* b = g->behaviours_[i].get();
            // The behaviour's own enabled_ flag is left as it is, so RunActivation enables it
            // again when the object comes back.
            if (b->enableCalled_) Disable(*b);
            g = r.Get();
        }
    }
    // Routines are stopped after the batch's OnDisable hooks, and on disabled behaviours too.
    // Disable itself leaves them alone, so switching off just the behaviour does not end them
    // here.
    for (auto& r : refs)
        if (SceneObject* g = r.Get())
            for (auto& c : g->behaviours_)
                if (c->hasRoutines_) routines_->StopAllOwnedBy(c.get());
}

void Engine::OnActiveChanged(SceneObject& g, bool nowActive) {
    // Objects whose active-in-hierarchy state flips: g, and descendants reached through active selves.
    std::vector<SceneObject*> flipped;
    auto visit = [&](auto&& self, SceneObject& o) -> void {
        // A descendant switched off by its own flag was inactive before and stays so, and its
        // branch with it. g must get through regardless, as its own flag may be what was just
        // turned off.
        if (!o.active_ && &o != &g) return;
        o.activeInTree_ = nowActive && o.active_;
        flipped.push_back(&o);
        for (auto& c : o.children_) self(self, *c);
    };
    // Flags are settled over the whole branch before the first hook, so a hook does not see it
    // half switched.
    visit(visit, g);
    if (nowActive)
        RunActivation(flipped);
    else
        RunDeactivation(flipped);
}

// For a behaviour added to an object that is already running. OnCreate runs without a look at the
// active state, which is up to the caller; the enable conditions are read only afterwards, since
// OnCreate may change them or lead to an OnEnable of its own.
void Engine::OnBehaviourAttached(Behaviour& b) {
    RunCreate(b);
    if (b.enabled_ && b.sceneObject_ && b.sceneObject_->activeInTree_ && !b.enableCalled_) Enable(b);
}

// Compares the wanted state with the hook that last ran, so a call that changes nothing runs no
// hook.
void Engine::OnBehaviourEnabledChanged(Behaviour& b) {
    if (b.enabled_ && !b.enableCalled_)
        Enable(b);
    else if (!b.enabled_ && b.enableCalled_)
        Disable(b);
}

void Engine::OnParentChanged(SceneObject& g, bool wasActive) {
    ++hierarchyVersion_;
    if (g.live_) {
        // Worked out from the object's own flag and its new parent. A move between two active
        // parents flips nothing and runs no hooks, but the systems still hear of it below.
        bool now = g.active_ && (!g.parent_ || g.parent_->activeInTree_);
        if (now != wasActive) {
            OnActiveChanged(g, now);
        }
        for (auto& s : systems_) s->OnParentChanged(g);
    }
}

void Engine::KeepAcrossLoads(SceneObject* g) {
    if (!g) return;
    // Only roots can survive a load on their own; a child goes with its root.
    while (g->parent_) g = g->parent_;
    if (g->dontDestroyOnLoad_ || !g->live_) return;
    auto& from = scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == g; });
    if (it == from.end()) return;
    // Only the owning pointer moves: the object stays where it is in memory and no hooks run.
    auto owned = std::move(*it);
    from.erase(it);
    // From here on RootListFor looks for the object in persistentRoots_, so the flag and the move
    // belong together.
    g->dontDestroyOnLoad_ = true;
    persistentRoots_.push_back(std::move(owned));
}

void Engine::Destroy(Referable* target, float delaySeconds) {
    if (!target) return;
    if (delaySeconds > 0) {
        // Due in game time, which stands still while paused. destroyRequested_ is not set yet, so
        // an undelayed Destroy can still come first; the Ref then goes empty and ProcessDestroys
        // drops the entry.
        delayedDestroy_.push_back({time_.time + delaySeconds, Ref<Referable>(target)});
        return;
    }
    if (auto* g = dynamic_cast<SceneObject*>(target)) {
        // Asking twice in a frame queues the target once.
        if (g->destroyRequested_) return;
        g->destroyRequested_ = true;
    } else if (auto* b = dynamic_cast<Behaviour*>(target)) {
        if (b->destroyRequested_) return;
        b->destroyRequested_ = true;
    } else {
        Log::Error("only scene objects and behaviours can be destroyed");
        return;
    }
    // Destruction waits for ProcessDestroys, so this call leaves pointers to the target usable by
    // the rest of the frame's passes.
    pendingDestroy_.push_back(Ref<Referable>(target));
}

void Engine::DestroyNow(Referable* target) { DestroyAtOnce(target); }

// Takes out a single behaviour: OnDisable if it is enabled, its routines, OnDestroy if it was
// created, then its slot. With `detach` it is also removed from its object, which deletes it, so
// `b` must not be used after that. `ref` is tested after each hook, since the hook may have
// deleted the behaviour itself.
void Engine::DestroyBehaviourNow(Behaviour& b, bool detach) {
    Ref<Behaviour> ref(&b);
    if (b.enableCalled_) Disable(b);
    if (!ref) return;
    if (b.hasRoutines_) routines_->StopAllOwnedBy(&b);
    if (b.created_) SafeCall(b, "OnDestroy", [&] { b.OnDestroy(); });
    if (!ref) return;
    if (b.liveIndex_ >= 0) {
        LeaveLive(b);
        liveHasGaps_ = true;
    }
    if (detach) {
        SceneObject& owner = *b.sceneObject_;
        auto& list = owner.behaviours_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &b; });
        if (it != list.end()) {
            list.erase(it);  // deletes it
            ++owner.behavioursVersion_;
        }
    }
}

// Handles a behaviour through DestroyBehaviourNow and an object together with its subtree. For a
// live object, OnDisable runs over the active part first, then OnDestroy over all of it, inactive
// objects included if their behaviours were created. Only then are the slots given up and the
// object deleted, so the hooks run while the tree still stands. Other targets are ignored here;
// Destroy is what reports them.
void Engine::DestroyAtOnce(Referable* target) {
    if (!target) return;
    if (auto* b = dynamic_cast<Behaviour*>(target)) {
        DestroyBehaviourNow(*b, true);
        return;
    }
    auto* g = dynamic_cast<SceneObject*>(target);
    if (!g) return;
    Ref<SceneObject> ref(g);
    std::vector<SceneObject*> all;
    CollectSubtree(*g, all, false);
    if (g->live_) {
        std::vector<SceneObject*> active;
        for (SceneObject* o : all)
            if (o->activeInTree_) active.push_back(o);
        // Works on active objects only, as a behaviour on an inactive one has no OnDisable due.
        RunDeactivation(active);
        std::vector<Ref<SceneObject>> refs(all.begin(), all.end());
        for (auto& r : refs)
            for (size_t i = 0; r && i < r->behaviours_.size(); ++i) {
                Behaviour& b = *r->behaviours_[i];
                // Checked again because an OnDisable or OnDestroy hook may have started a routine
                // since the deactivation.
                if (b.hasRoutines_) routines_->StopAllOwnedBy(&b);
                if (b.created_) {
                    b.created_ = false;  // OnDestroy once, even if a hook destroys it again
                    SafeCall(b, "OnDestroy", [&] { b.OnDestroy(); });
                }
            }
    }
    if (!ref) return;
    for (SceneObject* o : all) {
        Ref<SceneObject> alive(o);
        if (!alive) continue;
        for (auto& c : o->behaviours_)
            if (c->liveIndex_ >= 0) {
                LeaveLive(*c);
                liveHasGaps_ = true;
            }
    }
    // Looked up only now, as the hooks may have moved the object to another parent or to the kept
    // roots.
    auto& list = g->parent_ ? g->parent_->children_ : RootListFor(*g);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == g; });
    if (it != list.end()) {
        // Ownership is taken out of the list before the deletion, so no destructor runs while the
        // list is being changed.
        std::unique_ptr<SceneObject> owned = std::move(*it);
        list.erase(it);
        ++hierarchyVersion_;
        owned.reset();
    }
}

void Engine::ProcessDestroys() {
    if (!delayedDestroy_.empty()) {
        // Filters in place: w trails i, entries not yet due move down to w, and those whose target
        // is gone or due are dropped.
        size_t w = 0;
        for (size_t i = 0; i < delayedDestroy_.size(); ++i) {
            auto& d = delayedDestroy_[i];
            if (!d.target) continue;
            // The small tolerance lets a time summed from many steps count as due when rounding
            // leaves it just short.
            if (time_.time >= d.due - 1e-6)
                Destroy(d.target.Get());
            else
                delayedDestroy_[w++] = d;
        }
        delayedDestroy_.resize(w);
    }
    // Hooks run here may ask for more destruction; it happens in this same step.
    while (!pendingDestroy_.empty()) {
        // Taken out before it is walked, because hooks push new requests onto pendingDestroy_. The
        // outer loop goes on until a batch leaves none behind.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& r : batch)
            if (Referable* o = r.Get()) DestroyAtOnce(o);
    }
}

// Gives up a behaviour's slot without moving the others, whose liveIndex_ has to hold until
// CompactLive. Callers check that liveIndex_ is not negative, since −1 would turn into a huge
// slot.
void Engine::LeaveLive(Behaviour& b) {
    const auto slot = static_cast<size_t>(b.liveIndex_);
    live_[slot] = nullptr;
    // Keeps the lowest gap, the point from which CompactLive has to start moving entries.
    firstGap_ = std::min(firstGap_, slot);
    b.liveIndex_ = -1;
    typeLists_->Left(slot);
    // Null its pass entries at once: a pass under way may still come to them.
    if (!b.started_) firstFramePass_.Remove(slot);
    if (b.hooks_ & Behaviour::kPhysicsStepHook) physicsStepPass_.Remove(slot);
    if (b.hooks_ & Behaviour::kFrameHook) framePass_.Remove(slot);
    if (b.hooks_ & Behaviour::kAfterFrameHook) afterFramePass_.Remove(slot);
}

// A type's list is built from live_ the first time it is asked for; after that Joined, Left and
// Compact keep it up to date. The reference is to the engine's own list, not a copy.
const LiveEntries& Engine::LiveEntriesOf(std::type_index type, bool (*matches)(const Behaviour&)) {
    if (const detail::TypeList* list = typeLists_->Find(type)) return list->entries();
    return typeLists_->Make(type, matches, live_).entries();
}

void Engine::OnBehaviourDeleted(Behaviour& b) {
    // Only if the slot is still its own (an engine may be gone, or another one current).
    const auto slot = static_cast<size_t>(b.liveIndex_);
    if (b.liveIndex_ >= 0 && slot < live_.size() && live_[slot] == &b) LeaveLive(b);
}

void Engine::PassList::Add(Behaviour* b, size_t slot) {
    items.push_back(b);
    slots.push_back(static_cast<uint32_t>(slot));
}

// Finds the slot by binary search, which relies on Add being called with rising slots. The entry
// is nulled, not erased, so a pass indexing the list does not skip its neighbour. With slots 2, 5,
// 9, removing 5 nulls the second item and leaves its slot number in place until Sweep; a slot that
// is not listed changes nothing.
void Engine::PassList::Remove(size_t slot) {
    auto it = std::lower_bound(slots.begin(), slots.end(), slot);
    if (it == slots.end() || *it != slot) return;
    items[static_cast<size_t>(it - slots.begin())] = nullptr;
    hasHoles = true;
}

// Closes the holes and keeps the order, so the slots stay sorted: items a, null, c with slots 2,
// 5, 9 become a, c with slots 2, 9.
void Engine::PassList::Sweep() {
    size_t w = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]) {
            items[w] = items[i];
            slots[w++] = slots[i];
        }
    items.resize(w);
    slots.resize(w);
    hasHoles = false;
}

// Slides the surviving behaviours down over the gaps and renumbers them, then brings the type and
// pass lists into line. With live_ holding a, null, c, the first gap is 1 and c moves from slot 2
// to slot 1. It must not run while a pass is indexing these lists, as entries would shift under
// the pass.
void Engine::CompactLive() {
    if (!liveHasGaps_) return;
    // Slots below the first gap keep their places.
    size_t w = std::min(firstGap_, live_.size());
    for (size_t i = w; i < live_.size(); ++i)
        if (Behaviour* b = live_[i]) {
            b->liveIndex_ = static_cast<int64_t>(w);
            live_[w++] = b;
        }
    live_.resize(w);
    // Needs the new liveIndex_ values and the old firstGap_, so it comes after the renumbering and
    // before the reset below.
    typeLists_->Compact(firstGap_, [](const Behaviour& b) { return b.liveIndex_; });
    for (PassList* list : {&physicsStepPass_, &firstFramePass_, &framePass_, &afterFramePass_}) {
        // Swept first, since the next loop reads liveIndex_ through every item and a null would
        // crash it.
        list->Sweep();
        for (size_t i = 0; i < list->items.size(); ++i)
            list->slots[i] = static_cast<uint32_t>(list->items[i]->liveIndex_);
    }
    liveHasGaps_ = false;
    // Stands for no gap: the std::min in LeaveLive then takes whichever slot is given up first.
    firstGap_ = SIZE_MAX;
}

// ---- cloning ------------------------------------------------------------------------------------

void Engine::CopySubtree(const SceneObject& src, SceneObject* dstParent, CloneContext& ctx,
                         std::vector<std::pair<Behaviour*, const Behaviour*>>& pairs, SceneObject*& outRoot) {
    SceneObject* dst = NewBuildObject(*scene_, src.name_, dstParent, false);
    dst->isTemplate_ = false;
    // Null only in the outermost call, so it ends up as the top of the copy and not one of its
    // children.
    if (!outRoot) outRoot = dst;
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->active_ = src.active_;
    dst->id_ = scene_->NextId();
    dst->transform_.localPosition_ = src.transform_.localPosition_;
    dst->transform_.localRotation_ = src.transform_.localRotation_;
    dst->transform_.localScale_ = src.transform_.localScale_;
    // Pairs each original with its copy, here and for the behaviours below; CopyRecordFields gets
    // the map once the tree is complete.
    ctx.map[&src] = dst;
    for (auto& c : src.behaviours_) {
        const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(*c)));
        // The behaviour is left out and the rest of the object is still cloned.
        if (!info || !info->makeBehaviour) {
            Log::Error(Cat("cannot clone a behaviour of unregistered type on \"", src.Path(), "\""));
            continue;
        }
        std::unique_ptr<Behaviour> copy = info->makeBehaviour();
        copy->enabled_ = c->enabled_;
        copy->sceneObject_ = dst;
        ctx.map[c.get()] = copy.get();
        pairs.push_back({copy.get(), c.get()});
        dst->behaviours_.push_back(std::move(copy));
    }
    for (auto& child : src.children_) CopySubtree(*child, dst, ctx, pairs, outRoot);
}

// Copies the whole tree first and the fields second, so whatever a field refers to inside the
// original already has its copy in ctx.map. No hooks run and the clone is not live: the caller
// sets its pose and then calls StartUp. A null original is logged and gives null, which is why the
// Clone overloads pass theirs on.
SceneObject* Engine::CloneDetached(const SceneObject* original) {
    if (!original) {
        Log::Error("Clone: the object to clone is none");
        return nullptr;
    }
    CloneContext ctx;
    std::vector<std::pair<Behaviour*, const Behaviour*>> pairs;
    SceneObject* root = nullptr;
    CopySubtree(*original, nullptr, ctx, pairs, root);
    // Field lists of every copied behaviour, in storage kept from clone to clone (cloning runs no
    // hooks, so it is never re-entered while these are in use).
    static thread_local Fields df, sf;
    for (auto& [dst, src] : pairs) {
        df.Clear();
        sf.Clear();
        dst->Reflect(df);
        const_cast<Behaviour*>(src)->Reflect(sf);
        CopyRecordFields(df, sf, ctx);
    }
    return root;
}

SceneObject* Engine::Clone(const SceneObject* original) {
    if (!original) return CloneDetached(original);
    Vec3 p = original->transform()->position();
    Quat r = original->transform()->rotation();
    SceneObject* g = CloneDetached(original);
    // The clone is a root, so the original's world pose becomes its local one. An original at
    // local x = 2, under an unturned and unscaled parent at x = 10, gives a clone at x = 12.
    g->transform_.localPosition_ = p;
    g->transform_.localRotation_ = r;
    g->transform_.localScale_ = original->transform()->worldScale();
    StartUp({g});
    return g;
}

SceneObject* Engine::Clone(const SceneObject* original, Transform* parent, bool keepWorldPose) {
    if (!original) return CloneDetached(original);
    SceneObject* g = CloneDetached(original);
    // The world pose is written while the clone is still a root, so SetParent has the right one to
    // keep. Otherwise the copied local pose simply applies under the new parent.
    if (keepWorldPose) {
        g->transform_.localPosition_ = original->transform()->position();
        g->transform_.localRotation_ = original->transform()->rotation();
    }
    if (parent) g->transform_.SetParent(parent, keepWorldPose);
    StartUp({g});
    return g;
}

SceneObject* Engine::Clone(const SceneObject* original, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    if (!original) return CloneDetached(original);
    SceneObject* g = CloneDetached(original);
    if (parent) g->transform_.SetParent(parent, false);
    // Set after parenting, so the given pose is applied with the final parent in place, and before
    // StartUp, so OnCreate already sees it.
    g->transform_.SetPositionAndRotation(position, rotation);
    StartUp({g});
    return g;
}

// ---- lookups --------------------------------------------------------------------------------

SceneObject* Engine::FindFirstWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    VisitAll(false, [&](SceneObject* g) {
        if (g->tag_ == tag) found = g;
        // Returning false ends the walk at the first match.
        return !found;
    });
    return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    VisitAll(false, [&](SceneObject* g) {
        if (g->tag_ == tag) out.push_back(g);
        return true;
    });
    return out;
}

SceneObject* Engine::Find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') != std::string_view::npos) {
        // The part before the first slash names a root and the rest is looked up below it:
        // "Garage/Car" looks for "Car" under each active root called "Garage" until one has it.
        // The object found must be active too.
        size_t slash = nameOrPath.find('/');
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (auto* list : {&scene_->roots_, &persistentRoots_})
            for (auto& r : *list)
                if (r->activeInTree_ && r->name_ == rootName)
                    if (Transform* t = r->transform_.Find(nameOrPath.substr(slash + 1)))
                        if (t->sceneObject()->activeInTree_) return t->sceneObject();
        return nullptr;
    }
    SceneObject* found = nullptr;
    VisitAll(false, [&](SceneObject* g) {
        if (g->name_ == nameOrPath) found = g;
        return !found;
    });
    return found;
}

// Looks through inactive objects as well, and through templates last and only when asked. The
// visitor gives false once it has a match, and VisitSubtree passes that on to end the search.
SceneObject* Engine::FindById(int64_t id, bool includeTemplates) {
    SceneObject* found = nullptr;
    auto visit = [&](const SceneObject* g) {
        if (g->id_ == id) found = const_cast<SceneObject*>(g);
        return !found;
    };
    for (auto* list : {&scene_->roots_, &persistentRoots_})
        for (auto& r : *list)
            if (!r->VisitSubtree(true, visit)) return found;
    if (includeTemplates)
        for (auto& r : scene_->templates_)
            if (!r->VisitSubtree(true, visit)) return found;
    return found;
}

// ---- scenes ---------------------------------------------------------------------------------

void Engine::ResetScene(std::string name, int buildIndex) {
    auto next = std::make_unique<Scene>();
    next->name = std::move(name);
    next->buildIndex = buildIndex;
    SwapScene(std::move(next));
    NotifySceneLoaded();
}

// The order matters: systems hear of the unloading while the objects still exist, the roots are
// destroyed with their hooks, and only then is scene_ replaced, so those hooks still find the old
// scene. Kept roots are not destroyed. Telling the systems that the new scene is loaded is left to
// the caller.
void Engine::SwapScene(std::unique_ptr<Scene> next) {
    for (auto& s : systems_) s->OnSceneUnloading(*scene_);
    while (!scene_->roots_.empty()) DestroyAtOnce(scene_->roots_.back().get());
    scene_->templates_.clear();
    // Delayed destructions of the old scene's objects are moot; those of kept objects stand.
    delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                                         [](const Delayed& d) { return !d.target; }),
                          delayedDestroy_.end());
    // Objects kept across loads keep their ids; make sure the new scene's fresh ids stay clear.
    for (auto& r : persistentRoots_)
        r->VisitSubtree(true, [&](const SceneObject* g) {
            next->NoteId(g->id_);
            return true;
        });
    scene_ = std::move(next);
    CompactLive();
}

void Engine::NotifySceneLoaded() {
    for (auto& s : systems_) s->OnSceneLoaded(*scene_);
}

// Only noted here; Step carries it out after the frame's destructions. A second request in the
// same frame replaces the first.
void Engine::RequestSceneLoad(int buildIndex) { pendingSceneLoad_ = buildIndex; }

// ---- application ------------------------------------------------------------------------------

void Engine::SetPaused(PauseReason why, bool paused) {
    const uint8_t bit = static_cast<uint8_t>(why);
    const bool was = (pauseReasons_ & bit) != 0;
    if (was == paused) return;
    // Each reason has its own bit, so lifting one leaves the others in force.
    pauseReasons_ = static_cast<uint8_t>(paused ? pauseReasons_ | bit : pauseReasons_ & ~bit);
    // Only a change of focus reaches the OnPause hooks; a pause for another reason stays silent.
    if (why == PauseReason::Focus) NotifyPause(paused);
}

void Engine::NotifyPause(bool paused) {
    // Counted up front, so behaviours created by a hook are not told. Those destroyed meanwhile
    // leave a null slot, which the loop skips.
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = live_[i]; b && b->enabledInTree())
            SafeCall(*b, "OnPause", [&] { b->OnPause(paused); });
}

void Engine::NotifyQuit() {
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = live_[i]; b && b->enabledInTree())
            SafeCall(*b, "OnQuit", [&] { b->OnQuit(); });
    for (auto& fn : quitCallbacks_) fn();
}

// ---- the frame ------------------------------------------------------------------------------

namespace {
// Adds the time since the last lap to one stage of the frame's times; nothing when timing is off.
class StageClock {
public:
    explicit StageClock(Engine::StageTimes* times) : times_(times) {
        if (times_) {
            *times_ = {};
            mark_ = std::chrono::steady_clock::now();
        }
    }
    // Adds to the stage rather than setting it, because Step comes back to the hooks stage several
    // times in a frame.
    void Lap(double Engine::StageTimes::*stage) {
        if (!times_) return;
        const auto now = std::chrono::steady_clock::now();
        times_->*stage += std::chrono::duration<double, std::milli>(now - mark_).count();
        mark_ = now;
    }

private:
    Engine::StageTimes* times_;
    std::chrono::steady_clock::time_point mark_;
};
}  // namespace

void Engine::Step(float realStep) {
    g_current = this;
    RefreshStages();
    TimeState& t = time_;
    ++t.frameCount;
    // A clock that went backwards counts as no time passed.
    realStep = std::max(0.0f, realStep);
    t.unscaledStep = realStep;
    // Paused, no game time passes; real time does (the mixer and the UI keep to the clock).
    t.step = paused() ? 0.0f : std::min(realStep, t.maximumStep) * t.timeScale;
    // The cap applies before the scale: a stall of 0.5 s with maximumStep 0.1 and timeScale 2
    // moves game time on by 0.2 s, and unscaled time by the full 0.5 s.
    t.time += t.step;
    t.unscaledTime += realStep;
    StageClock clock(stageTimes_);

    // 1. physics steps
    fixedAccumulator_ += t.step;
    const double fdt = t.physicsStep;
    // Runs whole steps and carries the rest over: 0.05 s at a physicsStep of 0.02 gives two steps
    // and leaves 0.01 for the next frame. The tolerance keeps rounding from putting off a step
    // that is due, and a physicsStep of 0 runs none instead of looping forever.
    while (fdt > 0 && fixedAccumulator_ >= fdt - 1e-7) {
        fixedAccumulator_ -= fdt;
        t.fixedTime += fdt;
        t.inFixedStep = true;
        // Those created during the pass wait for the next; lists are indexed, as hooks may grow them.
        const size_t n = physicsStepPass_.items.size();
        // started_ is set further down, in the first-frame pass, so a behaviour gets its first
        // OnPhysicsStep in a later frame than its OnFirstFrame.
        for (size_t i = 0; i < n; ++i)
            if (Behaviour* b = physicsStepPass_.items[i]; b && b->started_ && b->enabledInTree())
                SafeCall(*b, "OnPhysicsStep", [&] { b->OnPhysicsStep(); });
        // The systems step after the hooks, so what an OnPhysicsStep sets is in time for the same
        // step.
        for (EngineSystem* s : stages_) s->FixedStep(static_cast<float>(fdt));
        t.inFixedStep = false;
    }
    clock.Lap(&StageTimes::physics);

    // 2. pointer hooks
    for (EngineSystem* s : stages_) s->PointerStage();

    // 3. first-frame hooks, then every-frame hooks
    {
        // OnFrame sees those that were live before the first-frame pass.
        const size_t nUpdates = framePass_.items.size();
        const size_t n = firstFramePass_.items.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = firstFramePass_.items[i];
            // A behaviour that fails one of these tests, such as one that is disabled, stays in
            // the list and is tried again next frame.
            if (b && !b->started_ && b->enableCalled_ && b->enabledFrame_ < t.frameCount && b->enabledInTree()) {
                // Set together with nulling the entry, because LeaveLive takes an unstarted
                // behaviour to be still listed in this pass. Being set before the hook, it also
                // keeps OnFirstFrame from running twice.
                b->started_ = true;
                firstFramePass_.items[i] = nullptr;  // swept out after the pass
                firstFramePass_.hasHoles = true;
                SafeCall(*b, "OnFirstFrame", [&] { b->OnFirstFrame(); });
            }
        }
        // Only this list is swept in mid-frame. Sweeping framePass_ here would shift the entries
        // that nUpdates has already counted.
        if (firstFramePass_.hasHoles) firstFramePass_.Sweep();
        for (size_t i = 0; i < nUpdates; ++i)
            if (Behaviour* b = framePass_.items[i]; b && b->started_ && b->enabledInTree())
                SafeCall(*b, "OnFrame", [&] { b->OnFrame(); });
    }

    clock.Lap(&StageTimes::hooks);
    // 4. navigation
    for (EngineSystem* s : stages_) s->NavigationStage(t.step);
    clock.Lap(&StageTimes::navigation);
    // 5. routines
    routines_->ResumeTimed();
    clock.Lap(&StageTimes::hooks);
    // 6. animation and particles
    for (EngineSystem* s : stages_) s->AnimationStage(t.step);
    clock.Lap(&StageTimes::animation);
    // 7. after-every-frame hooks
    {
        const size_t n = afterFramePass_.items.size();
        for (size_t i = 0; i < n; ++i)
            if (Behaviour* b = afterFramePass_.items[i]; b && b->started_ && b->enabledInTree())
                SafeCall(*b, "OnAfterFrame", [&] { b->OnAfterFrame(); });
    }
    clock.Lap(&StageTimes::hooks);
    // 8. render
    for (EngineSystem* s : stages_) s->RenderStage();
    clock.Lap(&StageTimes::render);
    // 9. end of frame
    routines_->ResumeEndOfFrame();
    // 10. destruction, then a requested scene load
    ProcessDestroys();
    if (pendingSceneLoad_ >= 0) {
        int index = pendingSceneLoad_;
        // Cleared before the handler runs, so a load requested by a hook during this one is kept
        // for the next frame.
        pendingSceneLoad_ = -1;
        if (sceneLoadHandler_)
            sceneLoadHandler_(*this, index);
        else
            Log::Error("a scene load was requested but no scene loader is installed");
    }
    // By now the frame's passes are over, so slots can be renumbered.
    CompactLive();
    input_.EndFrame();
    clock.Lap(&StageTimes::hooks);
}

// ---- static helpers -------------------------------------------------------------------------

// With an object at hand they go to its engine; only a null one (reported there) needs the
// current engine.
namespace {
// Null for a target that is neither an object nor a behaviour, and for a behaviour without an
// object, whose engine() would go through a null pointer.
Engine* EngineOf(const Referable* target) {
    if (auto* g = dynamic_cast<const SceneObject*>(target)) return &g->engine();
    if (auto* b = dynamic_cast<const Behaviour*>(target); b && b->sceneObject()) return &b->engine();
    return nullptr;
}
Engine& EngineFor(const SceneObject* o) { return o ? o->engine() : Engine::Current(); }
}  // namespace

SceneObject* Clone(const SceneObject* o) { return EngineFor(o).Clone(o); }
SceneObject* Clone(const SceneObject* o, Transform* parent, bool stays) { return EngineFor(o).Clone(o, parent, stays); }
SceneObject* Clone(const SceneObject* o, const Vec3& p, const Quat& r, Transform* parent) {
    return EngineFor(o).Clone(o, p, r, parent);
}
void Destroy(Referable* target, float delay) {
    if (!target) return;
    Engine* e = EngineOf(target);
    (e ? *e : Engine::Current()).Destroy(target, delay);  // the current one reports what it cannot destroy
}
void KeepAcrossLoads(SceneObject* g) {
    if (g) g->engine().KeepAcrossLoads(g);
}

}  // namespace rs

namespace rs {
// If two assets share an id the first one wins; null means that none has it.
Asset* Scene::FindAsset(const std::string& id) const {
    for (auto& a : assets_)
        if (a->assetId() == id) return a.get();
    return nullptr;
}
}  // namespace rs
