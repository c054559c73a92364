#include "Behaviour.h"

#include "Check.h"
#include "Engine.h"
#include "Log.h"

namespace rs {

Behaviour::~Behaviour() {
    if (liveIndex_ >= 0)
        if (Engine* e = Engine::CurrentOrNull()) e->OnBehaviourDeleted(*this);
}

std::string Behaviour::ToString() const {
    return (sceneObject_ ? sceneObject_->name() : std::string("?")) + " (" + TypeName() + ")";
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (sceneObject_ && sceneObject_->isLive() && sceneObject_->activeInTree() && created_)
        Engine::Current().OnBehaviourEnabledChanged(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!sceneObject_ || !sceneObject_->activeInTree()) {
        Report(*this, "StartRoutine: the object is inactive, so the routine does not start");
        return {};
    }
    hasRoutines_ = true;
    return Engine::Current().routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle& handle) {
    handle.Stop();
}

void Behaviour::StopAllRoutines() {
    if (hasRoutines_) Engine::Current().routines().StopAllOwnedBy(this);
}

}  // namespace rs
