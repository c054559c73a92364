/*
 * Lets puzzle code ask for a sound through static calls without holding a reference: each one
 * finds the current instance and hands its clip to Play, which checks the channel and the player's
 * setting. A request that cannot be met is dropped silently, not queued.
 */
#include "puzzle/Jello_Sounds.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioChannel.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameController.h"
#include "shell/GameManager.h"

using namespace rs;

Ref<Jello_Sounds> Jello_Sounds::Instance;

void Jello_Sounds::Reflect(Fields& f) {
    f("source", source)("rollClip", rollClip)("matchClip", matchClip)("winClip", winClip)("refuseClip", refuseClip)("volume", volume);
}

void Jello_Sounds::OnCreate() {
    // The most recently created instance takes over the static calls.
    Instance = this;
    if (!source) source = GetBehaviour<AudioChannel>();
}

void Jello_Sounds::Play(AudioClip* clip) {
    AudioChannel* channel = source.Get();
    if (!clip || !channel || !channel->enabledInTree()) return;
    // The player's sound setting lives with the shell; without a shell, sounds stay on.
    const GameController* shell = GameController::Instance.Get();
    const GameManager* manager = shell ? shell->manager.Get() : nullptr;
    // The setting is read at each request, so a change applies from the next sound without any
    // notification.
    if (manager && !manager->canSFX) return;
    channel->PlayOneShot(clip, volume);
}

void Jello_Sounds::PlayRoll() {
    if (Jello_Sounds* s = Instance.Get()) s->Play(s->rollClip.Get());
}

void Jello_Sounds::PlayMatch() {
    if (Jello_Sounds* s = Instance.Get()) s->Play(s->matchClip.Get());
}

void Jello_Sounds::PlayWin() {
    if (Jello_Sounds* s = Instance.Get()) s->Play(s->winClip.Get());
}

void Jello_Sounds::PlayRefuse() {
    if (Jello_Sounds* s = Instance.Get()) s->Play(s->refuseClip.Get());
}

RS_REGISTER_TYPE(Jello_Sounds)
