#pragma once
// A sound: PCM samples as floats in −1..1, mono or stereo (interleaved), at 44100 or 48000 Hz.
// The game has no sound files, so a clip in a scene file is a synthesis recipe, rendered when the
// scene loads:
//   {"id": "coin", "type": "AudioClip", "fields": {"layers": [
//      {"wave": "Sine", "frequency": 1320, "duration": 0.08, "amplitude": 0.4},
//      {"wave": "Sine", "frequency": 1760, "start": 0.08, "duration": 0.25, "amplitude": 0.4, "decay": 10}]}}
// Code can make clips from samples or layers directly.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/SynthLayer.h"
#include "platform/core/Asset.h"

namespace rs {

class AudioClip : public Asset {
public:
    // --- recipe (scene files) ---
    int sampleRate = 44100;      // Hz: 44100 or 48000
    int channels = 1;            // 1 or 2
    float length = 0;            // s; 0 lasts to the end of the last layer
    float volume = 1;            // gain on the rendered layers, 0..1
    int seed = 1;                // noise seed
    std::vector<SynthLayer> layers;

    void Reflect(Fields& f) override;
    // Renders the layers; throws std::invalid_argument naming the clip and what is wrong.
    void OnLoaded() override;

    // Takes `samples` (interleaved). Throws std::invalid_argument for a rate other than 44100 or
    // 48000, channels other than 1 or 2, or a sample count that is not a whole number of frames.
    void SetData(std::vector<float> samples, int channelCount, int rate);
    static std::unique_ptr<AudioClip> FromSamples(std::vector<float> samples, int channelCount, int rate);
    static std::unique_ptr<AudioClip> Synthesize(std::vector<SynthLayer> recipe, int rate = 44100, int channelCount = 1,
                                                 float seconds = 0, uint32_t noiseSeed = 1);

    const std::vector<float>& samples() const { return samples_; }
    size_t frames() const { return channels > 0 ? samples_.size() / static_cast<size_t>(channels) : 0; }
    float lengthSeconds() const { return static_cast<float>(frames()) / static_cast<float>(sampleRate); }
    // One channel's sample at `frame` (the left one of a stereo clip for channel 0).
    float Sample(size_t frame, int channel) const {
        return samples_[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel < channels ? channel : 0)];
    }

private:
    std::vector<float> samples_;
};

}  // namespace rs
