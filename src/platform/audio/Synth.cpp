/*
 * Describes sounds as layers and renders them into clamped, interleaved PCM. Tone, Sweep and Noise
 * only fill in a SynthLayer; Render does the work, taking each layer sample by sample through
 * oscillator, filters, envelope and pan, and adding it to a shared buffer. Phase, filter and noise
 * state start afresh for each layer, so layers meet only in the sum.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace rs {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

// Noise of its own so a clip's sound depends on its seed only.
struct NoiseSource {
    uint32_t state;
    float Next() {
        // A xorshift step: a state of 0 would stay 0 for good, so the seed must not be 0.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits fit a float exactly; 0 maps to −1, 8388608 to 0 and 16777215 to just
        // under 1.
        return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// The share of the gap to the input that the filter closes per sample: 1000 Hz at 48000 Hz gives
// about 0.123.
float OnePoleCoefficient(float hz, int rate) {
    return 1.0f - std::exp(-kTwoPi * hz / static_cast<float>(rate));
}
}  // namespace

SynthLayer Synth::Tone(float hz, float seconds, float amplitude, SynthWave wave) {
    SynthLayer l;
    l.wave = wave;
    l.frequency = hz;
    l.duration = seconds;
    l.amplitude = amplitude;
    // Short tones get shorter fades so that the two cannot overlap: 0.01 s gets 0.0025 s of attack
    // and 0.005 s of release.
    l.attack = std::min(0.005f, seconds * 0.25f);
    l.release = std::min(0.03f, seconds * 0.5f);
    return l;
}

SynthLayer Synth::Sweep(float fromHz, float toHz, float seconds, float amplitude, SynthWave wave) {
    SynthLayer l = Tone(fromHz, seconds, amplitude, wave);
    l.frequencyEnd = toHz;
    return l;
}

SynthLayer Synth::Noise(float seconds, float amplitude, float lowPassHz, float highPassHz) {
    SynthLayer l = Tone(440, seconds, amplitude, SynthWave::Noise);
    l.lowPass = lowPassHz;
    l.highPass = highPassHz;
    return l;
}

float Synth::EndOf(const std::vector<SynthLayer>& layers) {
    float end = 0;
    // A layer without a duration counts as ending where it starts, so it adds no length beyond its
    // start.
    for (const auto& l : layers) end = std::max(end, l.start + std::max(0.0f, l.duration));
    return end;
}

std::vector<float> Synth::Render(const std::vector<SynthLayer>& layers, int sampleRate, int channels,
                                 float seconds, uint32_t seed) {
    channels = std::clamp(channels, 1, 2);
    const float total = seconds > 0 ? seconds : EndOf(layers);
    const size_t frames = static_cast<size_t>(std::max(0.0f, total) * static_cast<float>(sampleRate) + 0.5f);
    std::vector<float> out(frames * static_cast<size_t>(channels), 0.0f);
    const float dt = 1.0f / static_cast<float>(sampleRate);

    for (size_t li = 0; li < layers.size(); ++li) {
        const SynthLayer& l = layers[li];
        const size_t first = static_cast<size_t>(std::max(0.0f, l.start) * static_cast<float>(sampleRate) + 0.5f);
        // Also keeps frames - first below from wrapping around, as both are unsigned.
        if (first >= frames) continue;
        const float dur = l.duration > 0 ? l.duration : total - l.start;
        const size_t count =
            std::min(frames - first, static_cast<size_t>(std::max(0.0f, dur) * static_cast<float>(sampleRate) + 0.5f));
        // The layer index goes into the seed so that two noise layers in a clip do not repeat the
        // same sequence.
        NoiseSource noise{seed * 2654435761u + static_cast<uint32_t>(li) * 40503u + 1u};
        // A coefficient of 1 makes the low-pass follow its input exactly, so an unfiltered layer
        // needs no branch.
        const float lp = l.lowPass > 0 ? OnePoleCoefficient(l.lowPass, sampleRate) : 1.0f;
        const float hp = l.highPass > 0 ? OnePoleCoefficient(l.highPass, sampleRate) : 0.0f;
        float low = 0, slow = 0;  // filter states
        const float gainL = channels == 2 ? std::min(1.0f, 1.0f - l.pan) : 1.0f;
        const float gainR = channels == 2 ? std::min(1.0f, 1.0f + l.pan) : 1.0f;
        // Used as a ratio so that equal times cover equal musical intervals: 440 to 1760 Hz is a
        // ratio of 4 and passes 880 Hz halfway.
        const float sweep = (l.frequencyEnd > 0 && l.frequency > 0) ? l.frequencyEnd / l.frequency : 1.0f;
        double phase = 0;
        for (size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) * dt;
            float f = l.frequency * (sweep != 1.0f ? std::pow(sweep, t / dur) : 1.0f);
            if (l.vibratoDepth != 0 && l.vibratoRate > 0)
                f *= std::exp2(l.vibratoDepth / 12.0f * std::sin(kTwoPi * l.vibratoRate * t));
            // Adding up the phase keeps the wave continuous while sweep and vibrato change the
            // frequency; computing it from f × t would make it jump.
            phase += static_cast<double>(f) * dt;
            phase -= std::floor(phase);
            const float p = static_cast<float>(phase);
            float s = 0;
            switch (l.wave) {
                case SynthWave::Sine: s = std::sin(kTwoPi * p); break;
                case SynthWave::Square: s = p < 0.5f ? 1.0f : -1.0f; break;
                case SynthWave::Triangle: s = 1.0f - 4.0f * std::abs(p - 0.5f); break;
                case SynthWave::Saw: s = 2.0f * p - 1.0f; break;
                case SynthWave::Noise: s = noise.Next(); break;
            }
            low += (s - low) * lp;
            s = low;
            if (hp > 0) {
                // The high-pass subtracts a slow average of the signal, which leaves the fast
                // part.
                slow += (s - slow) * hp;
                s -= slow;
            }
            float env = 1;
            if (l.attack > 0 && t < l.attack) env = t / l.attack;
            else if (l.decay > 0) env = std::exp(-l.decay * (t - l.attack));
            const float left = dur - t;
            // Measured against the layer's own duration, so a layer cut off by the clip's end is
            // not faded there.
            if (l.release > 0 && left < l.release) env *= std::max(0.0f, left / l.release);
            if (l.tremoloDepth > 0 && l.tremoloRate > 0)
                env *= 1.0f - l.tremoloDepth * (0.5f - 0.5f * std::cos(kTwoPi * l.tremoloRate * t));
            if (l.pulseRate > 0) {
                const float g = l.pulseRate * t;
                // The fraction is the place within the gate period: at 10 Hz and width 0.5 the
                // layer sounds for 0.05 s, then is silent for 0.05 s.
                if (g - std::floor(g) >= l.pulseWidth) env = 0;
            }
            const float v = s * l.amplitude * env;
            float* frame = &out[(first + i) * static_cast<size_t>(channels)];
            if (channels == 1) {
                frame[0] += v;
            } else {
                frame[0] += v * gainL;
                frame[1] += v * gainR;
            }
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

}  // namespace rs
