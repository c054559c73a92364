/*
 * Passes a behaviour's enabling, routines and deletion on to the engine of its object, through
 * detail::EngineAccess. Without an object the calls are refused or only change the flag.
 */
#include "Behaviour.h"

#include "Check.h"
#include "Engine.h"
#include "Log.h"
#include "detail/EngineAccess.h"
#include "detail/RoutineScheduler.h"

namespace rs {

Behaviour::~Behaviour() {
    // A live behaviour's object is live, and live objects die before their engine.
    if (liveIndex_ >= 0 && sceneObject_) detail::EngineAccess::OnBehaviourDeleted({}, *this);
}

std::string Behaviour::ToString() const {
    return (sceneObject_ ? sceneObject_->name() : std::string("?")) + " (" + TypeName() + ")";
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Until the engine has set created_, only the flag changes; the activation pass reads it
    // later.
    if (sceneObject_ && sceneObject_->isLive() && sceneObject_->activeInTree() && created_)
        detail::EngineAccess::OnBehaviourEnabledChanged({}, *this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!sceneObject_ || !sceneObject_->activeInTree()) {
        Report(*this, "StartRoutine: the object is inactive, so the routine does not start");
        return {};
    }
    // Lets teardown and StopAllRoutines skip the scheduler for behaviours that started no routine.
    hasRoutines_ = true;
    return detail::EngineAccess::Routines({}, engine()).Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle& handle) {
    handle.Stop();
}

void Behaviour::StopAllRoutines() {
    if (hasRoutines_) detail::EngineAccess::Routines({}, engine()).StopAllOwnedBy(this);
}

}  // namespace rs
