/*
 * Drives the step sequence from the saved step to the last one. Initialize runs on OnStatsLoaded,
 * restores the step, moves it past steps whose zones are already bought and sets which objects
 * show. Afterwards the unlock and upgrade zones call CompleteSequenceStep, and MoveToNextStep
 * reveals, saves and queues a camera highlight. Highlights run one at a time from routineQueue_,
 * each starting the next when it ends.
 */
#include "SequenceManager.h"

#include <algorithm>

#include "behaviours/view/CameraControllerRig.h"
#include "economy/Player_Stats.h"
#include "economy/Unlockable.h"
#include "platform/core/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/Analytics.h"
#include "platform/services/PreferenceStore.h"

using namespace rs;

RS_REGISTER_TYPE(SequenceManager)
RS_REGISTER_METHOD(SequenceManager, CompleteSequenceStep)
RS_REGISTER_METHOD(SequenceManager, MoveToNextStep)

Ref<SequenceManager> SequenceManager::Instance;

namespace {
// Counts as 0 while there is no Player_Stats, so a report can still be sent.
int Income() { return Player_Stats::Instance ? Player_Stats::Instance->income : 0; }
}  // namespace

void SequenceManager::Reflect(Fields& f) {
    f("sequenceSteps", sequenceSteps)("currentStepIndex", currentStepIndex)("currentStepKey", currentStepKey)(
        "isRoutineRunning", isRoutineRunning);
}

void SequenceManager::OnCreate() { Instance = this; }

void SequenceManager::OnEnable() {
    if (Player_Stats* stats = Player_Stats::Instance.Get())
        stats->OnStatsLoaded.AddListener(this, &SequenceManager::Initialize);
}

void SequenceManager::ReportStart(int step) { Analytics::LevelStart(step, 1, Income(), "Level", "Level"); }

void SequenceManager::Initialize() {
    const int saved = Preferences::GetInt(currentStepKey, 0);
    // An empty sequence gives 0 rather than -1, which keeps the bounds valid for std::clamp.
    const int last = std::max(static_cast<int>(sequenceSteps.size()) - 1, 0);
    currentStepIndex = std::clamp(saved, 0, last);
    if (currentStepIndex != saved)
        Log::Warning(Cat("SequenceManager: the saved step ", saved, " is outside the sequence (0 to ", last,
                         "); starting at step ", currentStepIndex));
    // A zone bought on a step means that step was done: a save whose step lags behind its bought
    // zones would hide what the player paid for (and a bought fuel zone would send fuel cars to a
    // hidden station), and the step could never be completed again.
    for (const SequenceStep& step : sequenceSteps) {
        // Steps already passed need no repair, and an index beyond the last position cannot become
        // the current step.
        if (step.index < currentStepIndex || step.index >= last + 1) continue;
        if (!HoldsBoughtZone(step)) continue;
        // With steps 0 to 11 and 3 saved, a bought zone on step 4 moves on to 5, and a further one
        // on step 7 then moves on to 8. A bought zone on step 11 stays at 11.
        const int next = std::min(step.index + 1, last);
        if (next <= currentStepIndex) continue;
        Log::Warning(Cat("SequenceManager: a zone of step ", step.index, " is bought but the saved step is ",
                         currentStepIndex, "; going on at step ", next));
        currentStepIndex = next;
    }
    if (currentStepIndex != saved) Preferences::SetInt(currentStepKey, currentStepIndex);
    ReportStart(currentStepIndex);
    UpdateVisibility();
}

// Level zones don't count, since they open by the player's level and say nothing about a step
// being done. Unlockable loads isUnlocked in OnCreate, so for income zones the answer doesn't
// depend on which OnStatsLoaded listener runs first.
bool SequenceManager::HoldsBoughtZone(const SequenceStep& step) {
    for (const Ref<SceneObject>& o : step.objects) {
        const SceneObject* g = o.Get();
        if (!g) continue;
        for (const Unlockable* zone : g->GetBehavioursInDescendants<Unlockable>(true))
            if (zone->unlockType == Unlockable::UnlockType::Income && zone->isUnlocked) return true;
    }
    return false;
}

// Steps add up: at step 4 the objects of steps 0 to 4 are active and those from 5 on are hidden.
void SequenceManager::UpdateVisibility() {
    for (const SequenceStep& step : sequenceSteps)
        for (const Ref<SceneObject>& o : step.objects)
            if (SceneObject* g = o.Get()) g->SetActive(currentStepIndex >= step.index);
}

void SequenceManager::CompleteSequenceStep(int i) {
    // Zones may report a step that isn't current: each equipment upgrade reports step 5, which
    // counts only while the sequence stands there.
    if (i != currentStepIndex) return;
    Analytics::LevelComplete(i, 1, Income(), "Level", "Level");
    MoveToNextStep();
}

void SequenceManager::MoveToNextStep() {
    // The cast comes before the subtraction, so an empty sequence compares with -1 and returns; an
    // unsigned size would wrap round to a huge number.
    if (currentStepIndex >= static_cast<int>(sequenceSteps.size()) - 1) return;
    ++currentStepIndex;
    // The new objects are switched on before the highlight is queued, so the camera has them to
    // frame.
    UpdateVisibility();
    Preferences::SetInt(currentStepKey, currentStepIndex);
    Preferences::Save();
    QueueHighlight();
    ReportStart(currentStepIndex);
}

void SequenceManager::AddObjectToStep(SceneObject* obj, int stepIndex) {
    auto it = std::find_if(sequenceSteps.begin(), sequenceSteps.end(),
                           [&](const SequenceStep& s) { return s.index == stepIndex; });
    if (it == sequenceSteps.end()) {
        // A new step goes to the end, while _CameraHighlight looks steps up by position. Callers
        // must therefore add steps in order: after steps 0 to 4, the next new index is 5.
        // Visibility isn't touched here; it follows at the next UpdateVisibility.
        sequenceSteps.push_back({stepIndex, {}});
        // push_back may reallocate the vector, so the old iterator can't be used any more.
        it = sequenceSteps.end() - 1;
    }
    if (std::none_of(it->objects.begin(), it->objects.end(), [&](const Ref<SceneObject>& o) { return o.Get() == obj; }))
        it->objects.push_back(obj);
}

void SequenceManager::RemoveObjectFromStep(SceneObject* obj, int stepIndex) {
    auto it = std::find_if(sequenceSteps.begin(), sequenceSteps.end(),
                           [&](const SequenceStep& s) { return s.index == stepIndex; });
    if (it == sequenceSteps.end()) return;
    // The step itself stays even when its list becomes empty, so the positions of later steps
    // don't shift.
    it->objects.erase(std::remove_if(it->objects.begin(), it->objects.end(),
                                     [&](const Ref<SceneObject>& o) { return o.Get() == obj; }),
                      it->objects.end());
}

void SequenceManager::QueueHighlight() {
    routineQueue_.push_back(_CameraHighlight());
    if (!isRoutineRunning) StartNextRoutine();
}

void SequenceManager::StartNextRoutine() {
    if (routineQueue_.empty() || isRoutineRunning) return;
    Routine next = std::move(routineQueue_.front());
    routineQueue_.pop_front();
    // Set before the start, because the routine clears the flag itself when it ends or finds no
    // rig.
    isRoutineRunning = true;
    StartRoutine(std::move(next));
}

// Frames the step's objects for 2 seconds, then gives the rig its earlier targets and keeps the
// changed damping for 1.5 seconds more. Running one highlight at a time ensures that the settings
// saved here are not those of another highlight.
Routine SequenceManager::_CameraHighlight() {
    Camera* cam = Camera::Main();
    CameraControllerRig* rig = cam ? cam->GetBehaviourInAncestors<CameraControllerRig>() : nullptr;
    if (!rig) {
        Log::Error("Reference object not assigned.");
        isRoutineRunning = false;
        co_return;
    }
    // The rig may be destroyed during the waits, so it is checked again through this reference
    // before each write.
    Ref<CameraControllerRig> rigRef = rig;
    float savedDamp = rig->dampTime;
    CameraControllerRig::TargetSource savedTargets = rig->targetSource();
    rig->dampTime = 1.0f;
    // The step's own list, read each step, so objects added to it meanwhile are framed too.
    const size_t position = static_cast<size_t>(std::max(currentStepIndex, 0));
    Ref<SequenceManager> self = this;
    rig->SetTargetSource([self, position]() -> const std::vector<Ref<SceneObject>>* {
        SequenceManager* m = self.Get();
        return m && position < m->sequenceSteps.size() ? &m->sequenceSteps[position].objects : nullptr;
    });
    co_await WaitSeconds(2.0f);
    if (rigRef) rigRef->SetTargetSource(savedTargets);
    co_await WaitSeconds(1.5f);
    if (rigRef) rigRef->dampTime = savedDamp;
    // Cleared first, since StartNextRoutine returns at once while the flag is set.
    isRoutineRunning = false;
    StartNextRoutine();
}
