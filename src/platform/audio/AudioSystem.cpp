/*
 * Works out how many output frames are due from the real time passed, mixes that many from the
 * registered channels and submits them to the backend. Channels add themselves and are held as
 * plain pointers, so they must unregister before they die. There is a backend at all times, the
 * silent one by default.
 */
#include "AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioChannel.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/detail/SdlAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rs {

AudioSystem::AudioSystem(Engine& engine) : EngineSystem(engine), backend_(std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    // Both counters belong to the old backend's rate; kept across a change from 48000 to 44100 Hz,
    // mixed_ would run ahead of what is due.
    elapsed_ = 0;
    mixed_ = 0;
}

bool AudioSystem::OpenDevice() {
    auto device = std::make_unique<detail::SdlAudioBackend>();
    std::string error;
    if (device->Open(&error)) {
        Log::Info(std::string("Sound: ") + device->name());
        SetBackend(std::move(device));
        return true;
    }
    Log::Info("No sound device (" + error + "); playing silently");
    SetBackend(std::make_unique<NullAudioBackend>());
    return false;
}

void AudioSystem::Register(AudioChannel& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::Unregister(AudioChannel& s) {
    auto it = std::find(sources_.begin(), sources_.end(), &s);
    if (it == sources_.end()) return;
    // Erasing here would shift the list under the loop in RenderStage(), so the slot is emptied
    // and swept out after mixing.
    if (mixing_) *it = nullptr;
    else sources_.erase(it);
}

void AudioSystem::RenderStage() {
    const int rate = backend_->sampleRate();
    elapsed_ += engine().time().unscaledStep;
    // Counted from the running total so that fractions are not lost: at 44100 Hz and 144 steps a
    // second, 306.25 frames each, every fourth step gets 307. The small addition keeps a total
    // just under a whole number from losing a frame.
    const uint64_t due = static_cast<uint64_t>(std::floor(elapsed_ * rate + 1e-6));
    if (due <= mixed_) return;
    const size_t frames = static_cast<size_t>(due - mixed_);
    // Moved on even when paused below, so held time is not made up in one burst afterwards.
    mixed_ = due;
    // In the background everything holds where it is; under a menu only what plays while paused goes on.
    const bool menu = engine().paused(Engine::PauseReason::Menu);
    if (paused || engine().paused(Engine::PauseReason::Focus)) {
        if (backend_->wantsSamples()) {
            buffer_.assign(frames * 2, 0.0f);
            backend_->Submit(buffer_.data(), frames);
        }
        return;
    }
    mixing_ = true;
    if (backend_->wantsSamples()) {
        // Cleared each time because the channels add into it.
        buffer_.assign(frames * 2, 0.0f);
        const float master = std::clamp(masterVolume, 0.0f, 1.0f);
        for (AudioChannel* s : sources_)
            if (s && s->hasVoices() && (!menu || s->playsWhilePaused)) s->Mix(buffer_.data(), frames, rate, master);
        // Sums can leave the range: two sources at 0.8 make 1.6, which is cut to 1.
        for (float& v : buffer_) v = std::clamp(v, -1.0f, 1.0f);
        backend_->Submit(buffer_.data(), frames);
    } else {
        for (AudioChannel* s : sources_)
            if (s && s->hasVoices() && (!menu || s->playsWhilePaused)) s->Advance(frames, rate);
    }
    mixing_ = false;
    std::erase(sources_, nullptr);
}

}  // namespace rs
