#pragma once
// The shell's sound-effect player, on two channels: `effects` for short one-shots (each cuts off
// the one before), `gameplay` for sounds that may loop and carry a pitch. Every operation that
// starts a sound first checks GameManager.canSFX; stopping ignores the setting, and switching sound
// off lets a playing sound run out rather than cutting it.
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

namespace rs {
class AudioClip;
class AudioChannel;
class Fields;
}  // namespace rs
class GameManager;

class Quorl_AudioManager : public rs::Behaviour {
public:
    rs::Ref<GameManager> manager;  // found on creation: this object or its nearest ancestor
    rs::Ref<rs::AudioChannel> effects;   // one-shot effects
    rs::Ref<rs::AudioChannel> gameplay;  // gameplay sounds (volume, pitch, looping)
    rs::Ref<rs::AudioClip> rippleClip;    // PlayRipple
    rs::Ref<rs::AudioClip> canSprayClip;  // PlaySpray
    // Named clips for callers to hand to PlayEffect / PlayGameplay.
    rs::Ref<rs::AudioClip> splashClip, dipOutClip, steamClip, steamPuffClip, canShakeClip, stampClip,
        levelCompleteClip, starClip, starBurstClip, counterCashClip, counterPercentageClip, cheerClip, confettiClip,
        soldClip, customerClip;

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;

    // vol 0..1; pitch is the playback rate (1 = as recorded).
    void PlayEffect(rs::AudioClip* effect, float vol);
    void PlayGameplay(rs::AudioClip* effect, float vol, float pitch, bool canLoop);
    // Start their clip only once the gameplay channel is silent, keeping its pitch and looping.
    void PlayRipple();
    void PlaySpray();
    void StopEffect();
    void StopGameplay();

private:
    bool CanSFX() const;
    rs::AudioChannel* Channel(const rs::Ref<rs::AudioChannel>& channel, const char* name) const;
    void PlayWhenSilent(const rs::Ref<rs::AudioClip>& clip, float vol);
};
