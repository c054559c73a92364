#pragma once
// The sound device through SDL2's queue: each frame's mix is queued on the device, with a small
// lead so frame-time jitter does not starve it, and a cap so a stall cannot build up latency.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace rs::detail {

class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Opens the default device (stereo float, 48000 Hz or what the device prefers). Returns false
    // with `error` set when there is no device.
    bool Open(std::string* error);
    const char* name() const override { return deviceName_.c_str(); }
    int sampleRate() const override { return rate_; }
    void Submit(const float* interleaved, size_t frames) override;
    // Frames waiting on the device.
    size_t queuedFrames() const;

private:
    uint32_t device_ = 0;
    bool subsystem_ = false;
    int rate_ = 48000;
    std::string deviceName_ = "SDL audio";
    std::vector<float> silence_;
};

}  // namespace rs::detail
