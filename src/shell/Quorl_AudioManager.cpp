/*
 * Plays clips on two channels, subject to the manager's sound setting. PlayEffect and PlayGameplay
 * replace whatever their channel is playing, whereas PlayRipple and PlaySpray go through
 * PlayWhenSilent, which gives way to a sound already running. Channel settings outlive a call, so
 * a pitch set by PlayGameplay still shapes the next ripple or spray.
 */
#include "shell/Quorl_AudioManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioChannel.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"

using namespace rs;

void Quorl_AudioManager::Reflect(Fields& f) {
    f("manager", manager)("effects", effects)("gameplay", gameplay)("rippleClip", rippleClip)(
        "canSprayClip", canSprayClip)("splashClip", splashClip)("dipOutClip", dipOutClip)("steamClip", steamClip)(
        "steamPuffClip", steamPuffClip)("canShakeClip", canShakeClip)("stampClip", stampClip)(
        "levelCompleteClip", levelCompleteClip)("starClip", starClip)("starBurstClip", starBurstClip)(
        "counterCashClip", counterCashClip)("counterPercentageClip", counterPercentageClip)("cheerClip", cheerClip)(
        "confettiClip", confettiClip)("soldClip", soldClip)("customerClip", customerClip);
}

void Quorl_AudioManager::OnCreate() {
    manager = GetBehaviourInAncestors<GameManager>();
    if (!manager) Log::Error("Quorl_AudioManager on \"" + sceneObject()->Path() + "\": no GameManager above it; sound counts as on");
}

// Without a manager the setting keeps its default, on.
bool Quorl_AudioManager::CanSFX() const {
    GameManager* m = manager.Get();
    return !m || m->canSFX;
}

// Logs a missing channel on each call, so the play methods need only a null check. The stop
// methods read the handles directly and stay silent.
AudioChannel* Quorl_AudioManager::Channel(const Ref<AudioChannel>& channel, const char* name) const {
    AudioChannel* s = channel.Get();
    if (!s) Log::Error(std::string("Quorl_AudioManager on \"") + sceneObject()->Path() + "\": no " + name + " channel");
    return s;
}

void Quorl_AudioManager::PlayEffect(AudioClip* effect, float vol) {
    // Tested before the channel is touched, so with sound off a call neither cuts the current
    // sound nor reports a missing channel.
    if (!CanSFX()) return;
    AudioChannel* s = Channel(effects, "effects");
    if (!s) return;
    if (s->isPlaying()) s->Stop();
    s->clip = effect;
    s->volume = vol;
    s->Play();
}

void Quorl_AudioManager::PlayGameplay(AudioClip* effect, float vol, float pitch, bool canLoop) {
    if (!CanSFX()) return;
    AudioChannel* s = Channel(gameplay, "gameplay");
    if (!s) return;
    // Stops the old sound first, so that the new volume, pitch and looping are not applied to it.
    StopGameplay();
    s->clip = effect;
    s->volume = vol;
    s->pitch = pitch;
    s->loop = canLoop;
    s->Play();
}

void Quorl_AudioManager::PlayWhenSilent(const Ref<AudioClip>& clip, float vol) {
    if (!CanSFX()) return;
    AudioChannel* s = Channel(gameplay, "gameplay");
    // Repeated calls let the running clip finish instead of restarting it. A looping sound holds
    // this off until the channel is stopped.
    if (!s || s->isPlaying()) return;
    s->clip = clip;
    s->volume = vol;
    s->Play();
}

void Quorl_AudioManager::PlayRipple() { PlayWhenSilent(rippleClip, 0.3f); }

void Quorl_AudioManager::PlaySpray() { PlayWhenSilent(canSprayClip, 0.2f); }

void Quorl_AudioManager::StopEffect() {
    if (AudioChannel* s = effects.Get(); s && s->isPlaying()) s->Stop();
}

void Quorl_AudioManager::StopGameplay() {
    if (AudioChannel* s = gameplay.Get(); s && s->isPlaying()) s->Stop();
}

RS_REGISTER_TYPE(Quorl_AudioManager)
RS_REGISTER_METHOD(Quorl_AudioManager, PlayRipple)
RS_REGISTER_METHOD(Quorl_AudioManager, PlaySpray)
RS_REGISTER_METHOD(Quorl_AudioManager, StopEffect)
RS_REGISTER_METHOD(Quorl_AudioManager, StopGameplay)
