#pragma once
// Keeps everything the mixer produces, for tests and tools.
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace rs {

class CaptureAudioBackend final : public AudioBackend {
public:
    explicit CaptureAudioBackend(int rate = 48000) : rate_(rate) {}
    const char* name() const override { return "capture"; }
    int sampleRate() const override { return rate_; }
    void Submit(const float* interleaved, size_t frames) override {
        samples_.insert(samples_.end(), interleaved, interleaved + frames * 2);
    }
    // Interleaved stereo, from the first submitted frame.
    const std::vector<float>& samples() const { return samples_; }
    size_t frames() const { return samples_.size() / 2; }
    void Clear() { samples_.clear(); }

private:
    int rate_;
    std::vector<float> samples_;
};

}  // namespace rs
