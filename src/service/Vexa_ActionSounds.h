#pragma once
// The garage's answers in sound: watches what the player and the workers do and plays a short cue
// for each — a tyre picked up or fitted, a car's service done, money paid into a zone, a zone
// unlocked or a lift upgraded, a player level gained, a camera sweep over a new area — loops the
// fuel sound while a pump runs and keeps an engine note that follows the truck's speed. Cues go
// through the shell's sound player, so the sound setting silences them.
//
// It reads state the game already keeps (carried tyres, fitted wheels, zones' remaining prices,
// the level, the sequence's highlight flag), so no game class calls it. The state found on its
// first frame (a restored save) is taken as the starting point, not as events.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

namespace rs {
class AudioClip;
class AudioChannel;
class RigidBody;
}  // namespace rs
class Quorl_AudioManager;
class Unlockable;
class UnlockableUpgrades;

class Vexa_ActionSounds : public rs::Behaviour {
public:
    rs::Ref<rs::AudioClip> tyrePickupClip, tyreFitClip, serviceDoneClip, payInClip, unlockClip, levelUpClip,
        revealClip;
    rs::Ref<rs::AudioChannel> fuel;    // loops its clip while a pump runs
    rs::Ref<rs::AudioChannel> engine;  // loops its clip; pitch and volume follow the truck's speed
    float cueVolume = 1;              // 0..1 on every cue
    float payInInterval = 0.09f;      // s between ticks while money drains into a zone
    float engineTopSpeed = 11;        // m/s at which the engine note is at its highest
    float engineIdleVolume = 0.35f;   // 0..1 of the channel's volume at rest
    float engineIdlePitch = 0.8f;     // playback rate at rest; 1.5 × this at top speed

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    struct Seen {
        int carried = 0, fitted = 0, level = 1;
        bool revealing = false;
    };
    void Cue(const rs::Ref<rs::AudioClip>& clip, float vol = 1);
    void Watch(bool baseline);
    void UpdateEngine(bool soundOn);
    void UpdateFuel(bool pumping, bool soundOn);

    rs::Ref<Quorl_AudioManager> audio_;
    rs::Ref<rs::RigidBody> truck_;
    std::vector<rs::Ref<Unlockable>> zones_;
    std::vector<rs::Ref<UnlockableUpgrades>> upgrades_;
    Seen seen_;
    std::unordered_map<int64_t, int> remaining_;  // zone or upgrade object id → price left (or level)
    std::unordered_map<int64_t, bool> done_;      // car object id → its service was done
    float sincePayIn_ = 1e9f;
    float engineVolume_ = -1;  // the engine channel's own volume, read on the first frame
};
