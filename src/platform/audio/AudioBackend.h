#pragma once
// Where the mixer's output goes. The mixer runs on the game thread once per frame and hands
// each backend the frame's worth of interleaved stereo float samples at the backend's rate;
// playback positions advance by the frame's real time whatever the backend does with them, so
// when a sound ends does not depend on the device.
#include <cstddef>

namespace rs {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual int sampleRate() const = 0;  // output frames per second
    // False when the samples are thrown away anyway: the mixer then only advances positions.
    virtual bool wantsSamples() const { return true; }
    // `frames` stereo frames (2 × frames floats, −1..1).
    virtual void Submit(const float* interleaved, size_t frames) = 0;
};

}  // namespace rs
