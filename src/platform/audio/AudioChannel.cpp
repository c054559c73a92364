/*
 * Holds the voices of one sound source, a main voice for its clip and a list of one-shots, and
 * moves them on when the mixer asks. Play() and PlayOneShot() only set voices up; time passes in
 * Mix() or Advance(), which step positions at the same rate and drop voices that have ended. The
 * channel is registered with the AudioSystem while it is enabled. One pause flag holds the main
 * voice and the one-shots together.
 */
#include "AudioChannel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/detail/AudioVoice.h"
#include "platform/core/Check.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(AudioChannel)

AudioChannel::AudioChannel() : voices_(std::make_unique<detail::ChannelVoices>()) {}

AudioChannel::~AudioChannel() {
    // Still set when the channel is destroyed without OnDisable() having run; the system keeps
    // plain pointers, so it must forget this one.
    if (!registered_) return;
    if (auto* sys = engine().FindSystem<AudioSystem>()) sys->Unregister(*this);
}

void AudioChannel::Reflect(Fields& f) {
    f("clip", clip)("volume", volume)("pitch", pitch).Within(kMinPitch, kMaxPitch);
    f("loop", loop)("mute", mute)("playOnCreate", playOnCreate)("panStereo", panStereo);
    f("playsWhilePaused", playsWhilePaused);
}

void AudioChannel::OnEnable() {
    engine().GetSystem<AudioSystem>().Register(*this);
    registered_ = true;
    // Plays on each enabling, not just the first, since OnDisable() has stopped whatever was
    // there.
    if (playOnCreate) Play();
}

void AudioChannel::OnDisable() {
    Stop();
    if (auto* sys = engine().FindSystem<AudioSystem>()) sys->Unregister(*this);
    registered_ = false;
}

bool AudioChannel::Usable(const char* operation) const {
    if (enabledInTree()) return true;
    ReportWarning(*this, Cat("cannot ", operation, " while disabled or inactive"));
    return false;
}

void AudioChannel::Play() {
    if (!Usable("play")) return;
    if (!clip) return;
    // A fresh voice starts at position 0, which is what restarts a clip already playing. One-shots
    // are left alone, though clearing the pause lets held ones go on as well.
    voices_->main = {};
    voices_->main.clip = clip;
    voices_->main.active = true;
    paused_ = false;
    engine().GetSystem<AudioSystem>().NoteStarted(*this, *clip.Get(), volume);
}

void AudioChannel::Stop() {
    voices_->main = {};
    voices_->oneShots.clear();
    paused_ = false;
}

void AudioChannel::Pause() { paused_ = true; }
void AudioChannel::UnPause() { paused_ = false; }

void AudioChannel::PlayOneShot(AudioClip* sound, float volumeScale) {
    if (!Usable("play a one-shot")) return;
    if (!sound) return;
    detail::AudioVoice v;
    v.clip = sound;
    v.volumeScale = std::max(0.0f, volumeScale);
    v.active = true;
    // The pause flag is not touched, so a one-shot started on a paused channel waits for UnPause()
    // or Play().
    voices_->oneShots.push_back(v);
    engine().GetSystem<AudioSystem>().NoteStarted(*this, *sound, volume * v.volumeScale);
}

bool AudioChannel::isPlaying() const {
    if (paused_) return false;
    if (voices_->main.active) return true;
    const auto& oneShots = voices_->oneShots;
    return std::any_of(oneShots.begin(), oneShots.end(), [](const detail::AudioVoice& v) { return v.active; });
}

// Ignores the pause, unlike isPlaying(): a paused channel still has voices, and Mix() and
// Advance() return early for it.
bool AudioChannel::hasVoices() const { return voices_->main.active || !voices_->oneShots.empty(); }

float AudioChannel::time() const {
    const AudioClip* c = voices_->main.clip.Get();
    if (!voices_->main.active || !c) return 0;
    // Positions are clip frames in fixed point with 32 fraction bits, hence the division by 2^32.
    // Frame 22050 of a 44100 Hz clip gives 0.5 s.
    return static_cast<float>(static_cast<double>(voices_->main.position) / 4294967296.0 / c->sampleRate);
}

void AudioChannel::SetTime(float seconds) {
    const AudioClip* c = voices_->main.active ? voices_->main.clip.Get() : nullptr;
    if (!c || !std::isfinite(seconds)) return;
    // A negative time goes to the start and one past the end to the clip's frame count, so the
    // conversion to an unsigned position below never sees a negative value.
    const double frames = std::clamp(static_cast<double>(seconds) * c->sampleRate, 0.0, static_cast<double>(c->frames()));
    voices_->main.position = static_cast<uint64_t>(frames * 4294967296.0);
}

uint64_t AudioChannel::StepFor(const AudioClip& c, int outputRate) const {
    // Clamped again because code can set pitch directly, past the limits declared in Reflect().
    return detail::VoiceStep(std::clamp(pitch, kMinPitch, kMaxPitch), c.sampleRate, outputRate);
}

void AudioChannel::Mix(float* out, size_t frames, int outputRate, float masterVolume) {
    if (paused_) return;
    detail::AudioVoice& main = voices_->main;
    std::vector<detail::AudioVoice>& oneShots = voices_->oneShots;
    const float pan = std::clamp(panStereo, -1.0f, 1.0f);
    const float base = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * masterVolume;
    // Panning only turns the far side down: at 0 both sides get the full base, at 0.5 the left
    // gets half and the right stays at 1 × base.
    const float gl = base * std::min(1.0f, 1.0f - pan), gr = base * std::min(1.0f, 1.0f + pan);
    if (main.active) {
        // A clip changed while playing stops the old one.
        const AudioClip* c = main.clip.Get();
        if (!c || c != clip.Get()) {
            main = {};
        } else if (base > 0) {
            main.active = detail::MixVoice(main, *c, StepFor(*c, outputRate), loop, gl, gr, out, frames);
        } else {
            // A silent voice still moves on, so a muted sound ends on the same frame as an audible
            // one.
            main.active = detail::AdvanceVoice(main, *c, StepFor(*c, outputRate), loop, frames);
        }
    }
    for (auto& v : oneShots) {
        const AudioClip* c = v.clip.Get();
        if (!c) {
            v.active = false;
            continue;
        }
        // The scale has no upper limit, so a one-shot may be louder than the channel's own volume.
        const float k = v.volumeScale;
        v.active = base * k > 0 ? detail::MixVoice(v, *c, StepFor(*c, outputRate), false, gl * k, gr * k, out, frames)
                                : detail::AdvanceVoice(v, *c, StepFor(*c, outputRate), false, frames);
    }
    // Removed after the loop, since erasing inside it would invalidate the iteration.
    std::erase_if(oneShots, [](const detail::AudioVoice& v) { return !v.active; });
}

void AudioChannel::Advance(size_t frames, int outputRate) {
    if (paused_) return;
    detail::AudioVoice& main = voices_->main;
    std::vector<detail::AudioVoice>& oneShots = voices_->oneShots;
    if (main.active) {
        const AudioClip* c = main.clip.Get();
        // The same rule as in Mix(): assigning another clip, or none, ends the old voice, so both
        // paths agree on when a sound stops.
        if (!c || c != clip.Get()) main = {};
        else main.active = detail::AdvanceVoice(main, *c, StepFor(*c, outputRate), loop, frames);
    }
    for (auto& v : oneShots) {
        const AudioClip* c = v.clip.Get();
        v.active = c && detail::AdvanceVoice(v, *c, StepFor(*c, outputRate), false, frames);
    }
    std::erase_if(oneShots, [](const detail::AudioVoice& v) { return !v.active; });
}

}  // namespace rs
