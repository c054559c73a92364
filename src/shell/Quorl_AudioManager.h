#pragma once
// The shell's sound-effect player, on two channels: `effects` for short one-shots (each cuts off
// the one before), `gameplay` for sounds that may loop and carry a pitch. Every operation that
// starts a sound first checks GameManager.canSFX; stopping ignores the setting, and switching sound
// off lets a playing sound run out rather than cutting it.
//
// Beyond the two channels: every button in the scene clicks and game code (the garage's sound
// watcher) plays short cues, layered on `cues` so none cuts another off; quiet background music
// loops on `music` while the music setting is on.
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
    rs::Ref<rs::AudioChannel> cues;   // button clicks and action cues, layered; plays under a menu; optional
                                     // (falls back to `effects`)
    rs::Ref<rs::AudioChannel> music;  // background music; optional
    rs::Ref<rs::AudioClip> buttonClip, musicClip;

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // vol 0..1; pitch is the playback rate (1 = as recorded).
    void PlayEffect(rs::AudioClip* effect, float vol);
    void PlayGameplay(rs::AudioClip* effect, float vol, float pitch, bool canLoop);
    // Start their clip only once the gameplay channel is silent, keeping its pitch and looping.
    void PlayRipple();
    void PlaySpray();
    void StopEffect();
    void StopGameplay();
    // A short answer to an action, layered over whatever plays (nothing is cut off); vol 0..1.
    void PlayCue(rs::AudioClip* cue, float vol);
    void PlayButton();
    bool CanSFX() const;

private:
    bool CanMusic() const;
    rs::AudioChannel* Channel(const rs::Ref<rs::AudioChannel>& channel, const char* name) const;
    void PlayWhenSilent(const rs::Ref<rs::AudioClip>& clip, float vol);
};
