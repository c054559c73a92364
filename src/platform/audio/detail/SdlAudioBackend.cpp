#include "SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>

namespace rs::detail {

namespace {
constexpr double kLeadSeconds = 0.05;  // queued ahead when the device has run dry
constexpr double kMaxQueuedSeconds = 0.25;
}  // namespace

SdlAudioBackend::~SdlAudioBackend() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the game thread
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    rate_ = have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    deviceName_ = std::string("SDL audio (") + (driver ? driver : "?") + ", " + std::to_string(rate_) + " Hz)";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

size_t SdlAudioBackend::queuedFrames() const {
    return device_ ? SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)) : 0;
}

void SdlAudioBackend::Submit(const float* interleaved, size_t frames) {
    if (!device_ || frames == 0) return;
    const size_t queued = queuedFrames();
    if (queued > static_cast<size_t>(kMaxQueuedSeconds * rate_)) return;  // far ahead: drop, keep latency low
    if (queued == 0) {
        // Ran dry (start-up or a stall): lead with a little silence so the next frames arrive in time.
        silence_.assign(static_cast<size_t>(kLeadSeconds * rate_) * 2, 0.0f);
        SDL_QueueAudio(device_, silence_.data(), static_cast<Uint32>(silence_.size() * sizeof(float)));
    }
    SDL_QueueAudio(device_, interleaved, static_cast<Uint32>(frames * 2 * sizeof(float)));
}

}  // namespace rs::detail
