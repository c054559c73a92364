#pragma once
// Sound synthesis for clips made at start-up (the game ships no sound files): renders layers of
// tones and noise into PCM, and builds the common layers in one call.
//
//   auto coin = AudioClip::Synthesize({Synth::Tone(1320, 0.08f, 0.4f),
//                                      At(Synth::Tone(1760, 0.25f, 0.4f), 0.08f)});
#include <cstdint>
#include <vector>

#include "platform/audio/SynthLayer.h"

namespace rs {

class Synth {
public:
    // A tone of `seconds` at `hz` with a quick attack and a short release.
    static SynthLayer Tone(float hz, float seconds, float amplitude = 0.5f, SynthWave wave = SynthWave::Sine);
    // A tone gliding from `fromHz` to `toHz`.
    static SynthLayer Sweep(float fromHz, float toHz, float seconds, float amplitude = 0.5f,
                            SynthWave wave = SynthWave::Sine);
    // White noise, optionally band-limited (0 leaves a side open).
    static SynthLayer Noise(float seconds, float amplitude = 0.3f, float lowPassHz = 0, float highPassHz = 0);

    // Renders the layers into interleaved samples of `channels` (1 or 2) at `sampleRate`, over
    // `seconds` (0: up to the end of the last layer). Noise comes from `seed`, so a clip sounds the
    // same on every run. Samples are clamped to −1..1.
    static std::vector<float> Render(const std::vector<SynthLayer>& layers, int sampleRate, int channels,
                                     float seconds, uint32_t seed);
    // Where the last layer ends (s).
    static float EndOf(const std::vector<SynthLayer>& layers);
};

// Chaining helpers on a layer.
inline SynthLayer At(SynthLayer l, float start) {
    l.start = start;
    return l;
}

}  // namespace rs
