#pragma once
// An audio channel on an object: plays its clip (looping or once) at its volume and pitch, plus
// any number of one-shot sounds on top. The mixer advances it once per frame by the frame's real
// time, so isPlaying() falls on the frame the clip ends — on a real device and on the silent
// one alike. A pitch of 2 plays twice as fast (and an octave up), so it ends in half the time.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"

namespace rs {

namespace detail {
struct ChannelVoices;
}

class AudioChannel : public Behaviour {
public:
    Ref<AudioClip> clip;
    float volume = 1;         // 0..1
    // The bounds the declared limit and the clamp of a pitch set at run time share.
    static constexpr float kMinPitch = 0.01f, kMaxPitch = 8;

    float pitch = 1;          // playback rate
    bool loop = false;
    bool mute = false;        // silent, but time goes on
    bool playOnCreate = false; // plays `clip` whenever the object becomes active
    float panStereo = 0;      // −1 left .. 1 right
    bool playsWhilePaused = false;  // goes on while a menu pauses the world (buttons, music)

    AudioChannel();
    ~AudioChannel() override;
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // Starts `clip` from its beginning (restarting it when it plays). Without a clip nothing
    // happens; on a disabled or inactive source a warning is logged.
    void Play();
    // Ends the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `sound` once on top of whatever plays, at volume × `volumeScale`, with this source's
    // pitch; it does not touch `clip`.
    void PlayOneShot(AudioClip* sound, float volumeScale = 1);

    // The clip or a one-shot is playing (and the source is not paused).
    bool isPlaying() const;
    // Seconds into the clip (0 when not playing).
    float time() const;
    void SetTime(float seconds);

    // Mixer side: adds `frames` stereo frames at `outputRate` into `out`, or only advances.
    void Mix(float* out, size_t frames, int outputRate, float masterVolume);
    void Advance(size_t frames, int outputRate);
    bool hasVoices() const;

private:
    bool Usable(const char* operation) const;
    uint64_t StepFor(const AudioClip& c, int outputRate) const;

    std::unique_ptr<detail::ChannelVoices> voices_;  // never null
    bool paused_ = false;
    bool registered_ = false;
};

}  // namespace rs
