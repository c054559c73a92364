#pragma once
// The shell's haptic-feedback interface. The game drives no vibration motor: the one-shot effects do
// nothing, and the continuous effect and the incrementer only keep the manager's state and timing,
// so that callers behave the same as on a device. Everything is gated by GameManager.canVibrate.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Routine.h"

namespace rs {
class Fields;
}
class GameManager;

class Quorl_HapticManager : public rs::Behaviour {
public:
    static rs::Ref<Quorl_HapticManager> Instance;

    rs::Ref<GameManager> manager;  // found on creation: this object or its nearest ancestor
    float intensity = 0;  // 0..1; the latest continuous effect's intensity
    float sharpness = 0;  // 0..1; the latest continuous effect's sharpness
    // Haptic pattern files of the one-shot effects (names only; nothing reads them).
    std::string stampAHAP, starsAHAP, moneyAHAP, splashAHAP;

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;

    void PlayStamp();
    void PlayStars();
    void PlayMoneyShower();
    void PlaySplash();
    void PlayTransient(float _intensity, float _sharpness);
    void PlayContinuous(float _intensity, float _sharpness, float _duration, bool reset);
    rs::Routine _PlayContinuous(float _intensity, float _sharpness, float _duration);
    void StopContinuous();
    void ButtonPress();
    // A timed routine: the caller starts it.
    rs::Routine PlayIncrementer();

    bool IsContinuousPlaying() const { return isContinuousPlaying; }

private:
    bool CanVibrate() const;

    bool isContinuousPlaying = false;
    rs::RoutineHandle continuousPlaying;
};
