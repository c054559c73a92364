#pragma once
// The silent device of headless runs (and the fallback when no sound device opens): no samples
// are made, but playback positions still advance with the frames.
#include "platform/audio/AudioBackend.h"

namespace rs {

class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(int rate = 48000) : rate_(rate) {}
    const char* name() const override { return "silent"; }
    int sampleRate() const override { return rate_; }
    bool wantsSamples() const override { return false; }
    void Submit(const float*, size_t) override {}

private:
    int rate_;
};

}  // namespace rs
