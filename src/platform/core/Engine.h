#pragma once
// The engine as game code uses it: owns the live scene, the behaviours' update list, the timed routines, time, input
// and random state, and the systems; runs the frame loop.
//
// One frame (Step):
//   1. as many physics steps as the accumulated scaled time asks for, each: OnPhysicsStep hooks,
//      then every system's FixedStep (simulation, then trigger enter / stay / exit hooks);
//   2. pointer press / release hooks (systems' PointerStage);
//   3. OnFirstFrame of behaviours enabled in an earlier frame and not yet started, then OnFrame;
//   4. navigation agents move;
//   5. routines waiting for a frame, for a time that has passed, or for a routine that ended resume;
//   6. animation states and particles advance;
//   7. OnAfterFrame;
//   8. render;
//   9. routines waiting for the end of the frame resume;
//  10. requested (and due delayed) destructions happen, then a requested scene load.
//
// Every scene object belongs to the engine that made it and talks to that one alone, whichever is
// current. The plumbing other platform parts need (building scenes, the objects' change reports,
// running hooks for systems, the hierarchy's version) is in detail/EngineAccess.h, behind a key.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Behaviour.h"
#include "SceneObject.h"
#include "Input.h"
#include "LiveList.h"
#include "Random.h"
#include "Routine.h"
#include "Scene.h"
#include "System.h"
#include "Time.h"

namespace rs {

class CloneContext;
namespace detail {
class TypeLists;
class RoutineScheduler;
struct EngineAccess;
}  // namespace detail

struct EngineConfig {
    uint32_t seed = 1;
    int screenWidth = 540;   // pixels; the window backend updates these
    int screenHeight = 960;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of the running game (the one made or stepped last); the static helpers game code
    // uses (Time, Input, Random, Clone, Destroy, FindFirst ...) reach it through this.
    static Engine& Current();
    static Engine* CurrentOrNull();

    TimeState& time() { return time_; }
    InputState& input() { return input_; }
    RandomSource& random() { return random_; }
    // Routines running now, over all behaviours.
    size_t runningRoutineCount() const;

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int w, int h);

    // ---- scene and objects ------------------------------------------------------------------
    Scene& scene() { return *scene_; }
    const Scene& scene() const { return *scene_; }
    // Destroys every object (except those kept across loads) and starts an empty scene.
    void ResetScene(std::string name = "Untitled", int buildIndex = -1);

    // A new live, active object under `parent` (or at the root).
    SceneObject* CreateSceneObject(std::string name = "SceneObject", Transform* parent = nullptr);

    // Cloning copies the whole subtree; references inside it are redirected to the copies, those
    // outside keep their targets. The clone's OnCreate and OnEnable hooks run before these return.
    // At the template's own world pose, at the root:
    SceneObject* Clone(const SceneObject* original);
    // Under `parent`, keeping the template's local transform (or its world pose when asked):
    SceneObject* Clone(const SceneObject* original, Transform* parent, bool keepWorldPose = false);
    // At a world position and rotation, optionally under a parent:
    SceneObject* Clone(const SceneObject* original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    template <class T>
    T* Clone(const T* behaviour, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
        return CounterpartIn<T>(behaviour, Clone(behaviour->sceneObject(), position, rotation, parent));
    }

    // Destruction happens at the end of the frame (or after `delaySeconds` of game time); until
    // then the object is still there. Works on objects and on single behaviours.
    void Destroy(Referable* target, float delaySeconds = 0);
    // At once; for tools and tests, never from inside the target's own hooks.
    void DestroyNow(Referable* target);
    void KeepAcrossLoads(SceneObject* g);

    // ---- lookups (active objects only unless asked) -------------------------------------------
    template <class T>
    T* FindFirst(bool includeInactive = false) {
        T* found = nullptr;
        VisitAll(includeInactive, [&](SceneObject* g) {
            found = g->GetBehaviour<T>();
            return !found;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) {
        std::vector<T*> out;
        VisitAll(includeInactive, [&](SceneObject* g) {
            for (auto& c : g->behaviours())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    SceneObject* FindFirstWithTag(std::string_view tag);
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
    // By name, or by path of names from a root ("Garage/Bay1/Lift").
    SceneObject* Find(std::string_view nameOrPath);
    SceneObject* FindById(int64_t id, bool includeTemplates = true);
    // Visits live objects depth-first from each root (persistent objects last); `fn` returns false
    // to stop.
    template <class Fn>
    void VisitAll(bool includeInactive, Fn&& fn) {
        for (auto* list : {&scene_->roots_, &persistentRoots_})
            for (size_t i = 0; i < list->size(); ++i)
                if (!(*list)[i]->VisitSubtree(includeInactive, [&](const SceneObject* g) {
                        return fn(const_cast<SceneObject*>(g));
                    }))
                    return;
    }
    const std::vector<std::unique_ptr<SceneObject>>& persistentRoots() const { return persistentRoots_; }
    // Every live behaviour of type T or derived from it, inactive objects' too, in OnCreate order
    // (see LiveList.h). Kept up to date from the first call on, so a walk costs only the list.
    template <class T>
    LiveList<T> Live() {
        return LiveList<T>(LiveEntriesOf(typeid(T), [](const Behaviour& b) { return dynamic_cast<const T*>(&b) != nullptr; }));
    }

    // ---- the frame ------------------------------------------------------------------------------
    void Step(float realStep);
    // Milliseconds each frame spent per stage, for the inspector's graph. Off (null) by default;
    // while off a frame only checks the pointer between stages.
    struct StageTimes {
        double physics = 0, hooks = 0, navigation = 0, animation = 0, render = 0;
    };
    void SetStageTimes(StageTimes* times) { stageTimes_ = times; }

    // ---- scene loading (the scene module installs the handler) ---------------------------------
    using SceneLoadHandler = std::function<void(Engine&, int buildIndex)>;
    void SetSceneLoadHandler(SceneLoadHandler h) { sceneLoadHandler_ = std::move(h); }
    // Loads at the end of the current frame; the last request in a frame wins.
    void RequestSceneLoad(int buildIndex);
    bool sceneLoadPending() const { return pendingSceneLoad_ >= 0; }
    // Scenes in the build list; the scene module sets it from the list (a test without one may
    // set it itself).
    int sceneCount() const { return sceneCount_; }
    void SetSceneCount(int n) { sceneCount_ = n; }

    // ---- systems ----------------------------------------------------------------------------------
    template <class S>
    S& GetSystem() {
        if (S* s = FindSystem<S>()) return *s;
        auto sys = std::make_unique<S>(*this);
        S* raw = sys.get();
        AddSystem(std::move(sys), typeid(S));
        return *raw;
    }
    template <class S>
    S* FindSystem() const {
        auto it = systemsByType_.find(typeid(S));
        return it == systemsByType_.end() ? nullptr : static_cast<S*>(it->second);
    }
    const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }

    // ---- pause ------------------------------------------------------------------------------------
    // While any reason holds, the world stands: a frame passes no game time (no physics steps, no
    // scaled waits or motion), yet pointer hooks, UI and drawing go on and real time still counts.
    // The audio mixer holds every sound for Focus, and all but the sources that play while paused
    // for Menu. Setting Focus also raises the pause hooks.
    enum class PauseReason : uint8_t { Focus = 1, Menu = 2 };
    void SetPaused(PauseReason why, bool paused);
    bool paused() const { return pauseReasons_ != 0; }
    bool paused(PauseReason why) const { return (pauseReasons_ & static_cast<uint8_t>(why)) != 0; }

    // ---- application events -------------------------------------------------------------------
    void NotifyPause(bool paused);
    // Runs OnQuit hooks and the quit callbacks (the preference store saves there).
    void NotifyQuit();
    void AddQuitCallback(std::function<void()> fn) { quitCallbacks_.push_back(std::move(fn)); }
    // Asks the application to end after this frame (the window's close button asks too).
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    friend struct detail::EngineAccess;

    SceneObject* NewBuildObject(Scene& target, std::string name, SceneObject* parent, bool asTemplate);
    void StartUp(const std::vector<SceneObject*>& roots);
    void SwapScene(std::unique_ptr<Scene> next);
    void NotifySceneLoaded();
    void OnActiveChanged(SceneObject& g, bool nowActive);
    void OnBehaviourDeleted(Behaviour& b);
    void OnBehaviourAttached(Behaviour& b);
    void OnBehaviourEnabledChanged(Behaviour& b);
    void OnParentChanged(SceneObject& g, bool wasActive);
    std::vector<std::unique_ptr<SceneObject>>& RootListFor(const SceneObject& g);
    template <class Fn>
    void SafeCall(Behaviour& b, const char* hook, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportHookError(b, hook, e.what());
        }
    }

    void AddSystem(std::unique_ptr<EngineSystem> s, std::type_index t);
    void RefreshStages();
    void ReportHookError(Behaviour& b, const char* hook, const char* what);
    const LiveEntries& LiveEntriesOf(std::type_index type, bool (*matches)(const Behaviour&));
    void RunCreate(Behaviour& b);
    void Enable(Behaviour& b);
    void Disable(Behaviour& b);
    void CollectSubtree(SceneObject& g, std::vector<SceneObject*>& out, bool activeOnly);
    void RunActivation(const std::vector<SceneObject*>& objects);
    void RunDeactivation(const std::vector<SceneObject*>& objects);
    void DestroyAtOnce(Referable* target);
    void DestroyBehaviourNow(Behaviour& b, bool detach);
    void LeaveLive(Behaviour& b);
    void ProcessDestroys();
    void CompactLive();
    void CopySubtree(const SceneObject& src, SceneObject* dstParent, CloneContext& ctx,
                     std::vector<std::pair<Behaviour*, const Behaviour*>>& pairs, SceneObject*& outRoot);
    SceneObject* CloneDetached(const SceneObject* original);
    template <class T>
    T* CounterpartIn(const T* behaviour, SceneObject* clone) {
        if (!clone) return nullptr;
        auto src = behaviour->sceneObject()->template GetBehaviours<T>();
        auto dst = clone->template GetBehaviours<T>();
        for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
            if (src[i] == behaviour) return dst[i];
        return nullptr;
    }

    EngineConfig config_;
    TimeState time_;
    InputState input_;
    RandomSource random_;
    std::unique_ptr<detail::RoutineScheduler> routines_;
    int screenWidth_, screenHeight_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<SceneObject>> persistentRoots_;
    std::vector<Behaviour*> live_;
    bool liveHasGaps_ = false;
    size_t firstGap_ = SIZE_MAX;  // lowest live_ slot emptied since the last compaction
    std::unique_ptr<detail::TypeLists> typeLists_;  // live_ by type, for the types asked for
    // The behaviours one of the frame's passes calls, in live_ order, so a pass touches only those
    // (in the 1000-car field about a thousand of a hundred thousand). Beside each its live_ slot,
    // ascending, so a destruction finds its entry. An entry is null where its behaviour has gone
    // (or, in the first-frame list, has started) until the list is swept.
    struct PassList {
        std::vector<Behaviour*> items;
        std::vector<uint32_t> slots;
        bool hasHoles = false;
        void Add(Behaviour* b, size_t slot);
        void Remove(size_t slot);
        void Sweep();
    };
    PassList physicsStepPass_, firstFramePass_, framePass_, afterFramePass_;  // firstFramePass_: created, OnFirstFrame not run yet
    std::vector<Ref<Referable>> pendingDestroy_;
    struct Delayed {
        double due;
        Ref<Referable> target;
    };
    std::vector<Delayed> delayedDestroy_;
    double fixedAccumulator_ = 0;
    uint8_t pauseReasons_ = 0;  // PauseReason bits
    int pendingSceneLoad_ = -1;
    SceneLoadHandler sceneLoadHandler_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systemsByType_;
    std::vector<EngineSystem*> stages_;  // the systems this frame's stages run, in order
    bool stagesDirty_ = false;
    StageTimes* stageTimes_ = nullptr;
    std::vector<std::function<void()>> quitCallbacks_;
    uint64_t hierarchyVersion_ = 0;
    int sceneCount_ = 0;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

// Static helpers in the names game classes use. Clone, Destroy and KeepAcrossLoads act in the
// engine of the object they are given; the lookups, having none, search the current engine.
SceneObject* Clone(const SceneObject* original);
SceneObject* Clone(const SceneObject* original, Transform* parent, bool keepWorldPose = false);
SceneObject* Clone(const SceneObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
void Destroy(Referable* target, float delaySeconds = 0);
void KeepAcrossLoads(SceneObject* g);
template <class T>
T* FindFirst(bool includeInactive = false) {
    return Engine::Current().FindFirst<T>(includeInactive);
}
template <class T>
std::vector<T*> FindAll(bool includeInactive = false) {
    return Engine::Current().FindAll<T>(includeInactive);
}

}  // namespace rs
