#include "shell/TimeManagerScript.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/Event.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

namespace {
constexpr float kNormalFixedStep = 0.02f;  // seconds
}

void TimeManagerScript::Reflect(Fields& f) { f("slowdownFactor", slowdownFactor)("slowdownLength", slowdownLength); }

void TimeManagerScript::OnFirstFrame() { Time::SetPhysicsStep(kNormalFixedStep); }

void TimeManagerScript::OnFrame() {
    if (activeSlowMo || Time::timeScale() == 1.0f) return;
    // A zero or negative length would divide into infinity (and NaN on a zero step): snap back.
    float scale = slowdownLength > 0 ? Time::timeScale() + (1.0f / slowdownLength) * Time::unscaledStep() : 1.0f;
    Time::SetTimeScale(std::clamp(scale, 0.0f, 1.0f));
}

void TimeManagerScript::DoSlowMotion() {
    Time::SetTimeScale(slowdownFactor);
    // Physics keeps its number of steps per scaled second, so slowed bodies still move smoothly. A
    // zero scale leaves the step as it was (physics is paused anyway).
    Time::SetPhysicsStep(Time::timeScale() * kNormalFixedStep);
}

void TimeManagerScript::ActivateSlowMo() {
    DoSlowMotion();
    activeSlowMo = true;
}

void TimeManagerScript::DeactivateSlowMo() { activeSlowMo = false; }

RS_REGISTER_TYPE(TimeManagerScript)
RS_REGISTER_METHOD(TimeManagerScript, DoSlowMotion)
RS_REGISTER_METHOD(TimeManagerScript, ActivateSlowMo)
RS_REGISTER_METHOD(TimeManagerScript, DeactivateSlowMo)
