#pragma once
// Reveals the garage step by step: objects of steps not reached yet are hidden; when the current
// step's goal is reported met, the next step's objects appear, the step is saved, the camera sweeps
// over them and back, and both moments go to the analytics reporter.
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

class SequenceManager : public rs::Behaviour {
public:
    struct SequenceStep {
        int index = 0;                             // shown when the current step is >= index
        std::vector<rs::Ref<rs::SceneObject>> objects;  // also the camera's targets in a highlight
        void Reflect(rs::Fields& f) { f("index", index)("objects", objects); }
    };

    static rs::Ref<SequenceManager> Instance;

    std::vector<SequenceStep> sequenceSteps;  // position k holds the step with index k
    int currentStepIndex = 0;                 // saved
    std::string currentStepKey = "CurrentSequenceStep";
    bool isRoutineRunning = false;            // a camera highlight is running

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;

    void CompleteSequenceStep(int i);
    void MoveToNextStep();
    void AddObjectToStep(rs::SceneObject* obj, int stepIndex);
    void RemoveObjectFromStep(rs::SceneObject* obj, int stepIndex);
    size_t queuedHighlights() const { return routineQueue_.size(); }

private:
    void Initialize();
    void UpdateVisibility();
    void QueueHighlight();
    void StartNextRoutine();
    rs::Routine _CameraHighlight();
    static void ReportStart(int step);
    static bool HoldsBoughtZone(const SequenceStep& step);  // an income zone among it, bought

    std::deque<rs::Routine> routineQueue_;
};
