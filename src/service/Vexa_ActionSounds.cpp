#include "service/Vexa_ActionSounds.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioChannel.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/RigidBody.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_TowableObject.h"
#include "service/detail/ServicePeers.h"
#include "shell/Quorl_AudioManager.h"

using namespace rs;

void Vexa_ActionSounds::Reflect(Fields& f) {
    f("tyrePickupClip", tyrePickupClip)("tyreFitClip", tyreFitClip)("serviceDoneClip", serviceDoneClip)(
        "payInClip", payInClip)("unlockClip", unlockClip)("levelUpClip", levelUpClip)("revealClip", revealClip)(
        "fuel", fuel)("engine", engine);
    f("cueVolume", cueVolume).Within(0, 1)("payInInterval", payInInterval).Above(0);
    f("engineTopSpeed", engineTopSpeed).Above(0)("engineIdleVolume", engineIdleVolume).Within(0, 1);
    f("engineIdlePitch", engineIdlePitch).Above(0);
}

void Vexa_ActionSounds::OnFirstFrame() {
    audio_ = FindFirst<Quorl_AudioManager>();
    if (SceneObject* t = Engine::Current().FindFirstWithTag("Player")) truck_ = t->GetBehaviour<RigidBody>();
    if (AudioChannel* e = engine.Get()) engineVolume_ = e->volume;
    // The zones are the scene's own (shown or hidden): found once, not looked for every frame.
    peers::FindZones(zones_, upgrades_);
    Watch(true);
}

void Vexa_ActionSounds::Cue(const Ref<AudioClip>& clip, float vol) {
    if (Quorl_AudioManager* a = audio_.Get()) a->PlayCue(clip.Get(), vol * cueVolume);
}

void Vexa_ActionSounds::OnFrame() {
    // Before the save has loaded, what is there is not yet the garage's state.
    const std::optional<peers::Stats> stats = peers::PlayerStats();
    Watch(!stats || !stats->loaded);
    const Quorl_AudioManager* a = audio_.Get();
    const bool soundOn = a && a->CanSFX();
    UpdateEngine(soundOn);
}

// What changed since the last frame; with `baseline` it is only noted.
void Vexa_ActionSounds::Watch(bool baseline) {
    sincePayIn_ += Time::step();
    // Tyres: the truck picked one up, or someone fitted one; the last wheel is the service done.
    if (const Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance.Get()) {
        if (!baseline && carrier->currentCarryCount > seen_.carried) Cue(tyrePickupClip);
        seen_.carried = carrier->currentCarryCount;
    }
    int fitted = 0;
    bool pumping = false;
    for (Vexa_TowableObject* car : Engine::Current().Live<Vexa_TowableObject>()) {
        if (!car->sceneObject()->activeInTree()) continue;
        fitted += car->wheelsReplacedCount;
        // A fuel car is served from the nozzle's arrival until it drives off (it leaves the station then).
        const bool served = car->isStaffTaskCompleted || (car->wheelsToReplaceCount > 0 &&
                                                          car->wheelsReplacedCount >= car->wheelsToReplaceCount);
        if (car->type == ServiceTypes::Fuel && car->isStaffTaskCompleted && car->transform()->parent()) pumping = true;
        bool& was = done_[car->sceneObject()->id()];
        if (!baseline && served && !was) Cue(serviceDoneClip);
        was = served;
    }
    if (!baseline && fitted > seen_.fitted) Cue(tyreFitClip);
    seen_.fitted = fitted;

    // Zones: money draining in ticks; a zone bought or a lift upgraded.
    bool paying = false, bought = false;
    for (const Ref<Unlockable>& ref : zones_) {
        peers::UnlockZone z;
        if (!peers::ReadUnlockZone(ref, z)) continue;
        const int left = z.unlocked ? -1 : z.priceLeft;
        auto [it, fresh] = remaining_.try_emplace(z.id, left);
        if (!fresh && left != it->second) {
            if (left < 0) bought = true;
            else if (left < it->second) paying = true;
        }
        it->second = left;
    }
    for (const Ref<UnlockableUpgrades>& ref : upgrades_) {
        peers::UpgradeZone u;
        if (!peers::ReadUpgradeZone(ref, u)) continue;
        // Level and money spent in one number: a purchase moves the level, a payment the money.
        const int state = u.level * 1000000 + u.spent;
        auto [it, fresh] = remaining_.try_emplace(u.id, state);
        if (!fresh && state != it->second) {
            if (state / 1000000 > it->second / 1000000) bought = true;
            else if (state > it->second) paying = true;
        }
        it->second = state;
    }
    // A purchase brings the camera sweep and often a level with it: together they stay below full scale.
    if (!baseline) {
        if (bought) Cue(unlockClip, 0.7f);
        else if (paying && sincePayIn_ >= payInInterval) {
            Cue(payInClip, 0.8f);
            sincePayIn_ = 0;
        }
    }

    if (const std::optional<peers::Stats> stats = peers::PlayerStats()) {
        if (!baseline && stats->level > seen_.level) Cue(levelUpClip, 0.7f);
        seen_.level = stats->level;
    }
    if (const std::optional<bool> revealing = peers::SequenceRevealing()) {
        if (!baseline && *revealing && !seen_.revealing) Cue(revealClip, 0.6f);
        seen_.revealing = *revealing;
    }
    const Quorl_AudioManager* a = audio_.Get();
    UpdateFuel(pumping, a && a->CanSFX());
}

void Vexa_ActionSounds::UpdateFuel(bool pumping, bool soundOn) {
    AudioChannel* f = fuel.Get();
    if (!f || !f->clip) return;
    const bool want = pumping && soundOn;
    if (want && !f->isPlaying()) {
        f->loop = true;
        f->Play();
    } else if (!want && f->isPlaying()) {
        f->Stop();
    }
}

// The note rises with the truck's speed and eases back when it stops; silent with sound off.
void Vexa_ActionSounds::UpdateEngine(bool soundOn) {
    AudioChannel* e = engine.Get();
    if (!e || !e->clip) return;
    const RigidBody* body = truck_.Get();
    if (!soundOn || !body || !body->sceneObject()->activeInTree()) {
        if (e->isPlaying()) e->Stop();
        return;
    }
    if (!e->isPlaying()) {
        e->loop = true;
        e->Play();
    }
    Vec3 v = body->velocity();
    v.y = 0;
    const float s = std::clamp(glm::length(v) / engineTopSpeed, 0.0f, 1.0f);
    // Smoothed over about a tenth of a second, so the note glides rather than jumps.
    const float dt = Time::step();
    const float k = dt > 0 ? 1 - std::exp(-dt / 0.1f) : 0;
    const float targetPitch = engineIdlePitch * (1 + 0.5f * s);
    const float base = engineVolume_ >= 0 ? engineVolume_ : 1;
    const float targetVolume = base * (engineIdleVolume + (1 - engineIdleVolume) * s);
    e->pitch += (targetPitch - e->pitch) * k;
    e->volume += (targetVolume - e->volume) * k;
}

RS_REGISTER_TYPE(Vexa_ActionSounds)
