/*
 * Tracks one continuous effect through a flag and a routine handle: PlayContinuous starts the
 * routine, which raises the flag and waits, and StopContinuous clears both. The routine and the
 * stop each read the vibration setting at the moment they run, so a change halfway through an
 * effect also affects how it ends.
 */
#include "shell/Quorl_HapticManager.h"

#include "platform/core/Log.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"

using namespace rs;

Ref<Quorl_HapticManager> Quorl_HapticManager::Instance;

void Quorl_HapticManager::Reflect(Fields& f) {
    f("manager", manager)("intensity", intensity)("sharpness", sharpness)("stampAHAP", stampAHAP)(
        "starsAHAP", starsAHAP)("moneyAHAP", moneyAHAP)("splashAHAP", splashAHAP);
}

void Quorl_HapticManager::OnCreate() {
    Instance = this;
    manager = GetBehaviourInAncestors<GameManager>();
    if (!manager) Log::Error("Quorl_HapticManager on \"" + sceneObject()->Path() + "\": no GameManager above it; vibration counts as on");
}

// Without a manager the setting keeps its default, on.
bool Quorl_HapticManager::CanVibrate() const {
    GameManager* m = manager.Get();
    return !m || m->canVibrate;
}

void Quorl_HapticManager::PlayStamp() {}
void Quorl_HapticManager::PlayStars() {}
void Quorl_HapticManager::PlayMoneyShower() {}
void Quorl_HapticManager::PlaySplash() {}
void Quorl_HapticManager::PlayTransient(float, float) {}

void Quorl_HapticManager::PlayContinuous(float _intensity, float _sharpness, float _duration, bool) {
    // Without this, the older routine would end the newer effect: a 5 s effect begun 3 s ago would
    // cut it off after 2 s.
    if (isContinuousPlaying) StopContinuous();
    continuousPlaying = StartRoutine(_PlayContinuous(_intensity, _sharpness, _duration));
}

Routine Quorl_HapticManager::_PlayContinuous(float _intensity, float _sharpness, float _duration) {
    // With vibration off the flag, intensity and sharpness keep their previous values.
    if (!CanVibrate()) co_return;
    isContinuousPlaying = true;
    intensity = _intensity;
    sharpness = _sharpness;
    co_await WaitSeconds(_duration);
    // An effect that runs its full time ends by the same path as one stopped early.
    StopContinuous();
}

void Quorl_HapticManager::StopContinuous() {
    // Refused with vibration off: the mark then stays until a stop arrives with vibration on.
    if (!isContinuousPlaying || !CanVibrate()) return;
    StopRoutine(continuousPlaying);
    continuousPlaying.Reset();
    isContinuousPlaying = false;
}

void Quorl_HapticManager::ButtonPress() {
    if (CanVibrate()) StopContinuous();
}

Routine Quorl_HapticManager::PlayIncrementer() {
    if (!CanVibrate()) co_return;
    if (isContinuousPlaying) StopContinuous();
    // Lasts about one second of scaled time, up to the frame whose step brings the sum to 1: steps
    // of 0.4 take three frames.
    for (float t = 0; t < 1;) {
        t += Time::step();
        co_await WaitFrame();
    }
}

RS_REGISTER_TYPE(Quorl_HapticManager)
RS_REGISTER_METHOD(Quorl_HapticManager, PlayStamp)
RS_REGISTER_METHOD(Quorl_HapticManager, PlayStars)
RS_REGISTER_METHOD(Quorl_HapticManager, PlayMoneyShower)
RS_REGISTER_METHOD(Quorl_HapticManager, PlaySplash)
RS_REGISTER_METHOD(Quorl_HapticManager, StopContinuous)
RS_REGISTER_METHOD(Quorl_HapticManager, ButtonPress)
