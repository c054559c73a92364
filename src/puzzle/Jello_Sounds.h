#pragma once
// The puzzle's sound effects: a roll, a refused swipe, a removed line and a won level, played as one-shots on the
// scene's puzzle channel when the player has sound effects on (GameManager.canSFX).
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

namespace rs {
class AudioClip;
class AudioChannel;
class Fields;
}  // namespace rs

class Jello_Sounds : public rs::Behaviour {
public:
    static rs::Ref<Jello_Sounds> Instance;

    rs::Ref<rs::AudioChannel> source;  // the channel; none: the AudioChannel on this object
    rs::Ref<rs::AudioClip> rollClip;
    rs::Ref<rs::AudioClip> matchClip;
    rs::Ref<rs::AudioClip> winClip;
    rs::Ref<rs::AudioClip> refuseClip;  // a soft bump: the swipe cannot move the cube
    float volume = 0.8f;  // 0..1

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;

    // Each does nothing without a Jello_Sounds in the scene, a clip or with sound effects off.
    static void PlayRoll();
    static void PlayMatch();
    static void PlayWin();
    static void PlayRefuse();

private:
    void Play(rs::AudioClip* clip);
};
