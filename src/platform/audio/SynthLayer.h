#pragma once
// One voice of a synthesised sound: a waveform at a pitch (with an optional sweep and vibrato),
// shaped by an envelope, a tremolo and a gate, and filtered. A clip is the sum of its layers.
// In scene files, an element of an AudioClip's "layers":
//   {"wave": "Sine", "start": 0, "duration": 0.15, "frequency": 1320, "frequencyEnd": 1760,
//    "amplitude": 0.4, "attack": 0.002, "release": 0.1, "decay": 12}
#include <cstdint>

#include "platform/core/Reflect.h"

namespace rs {

enum class SynthWave : uint8_t { Sine, Square, Triangle, Saw, Noise };

}  // namespace rs
RS_ENUM_NAMES(rs::SynthWave, "Sine", "Square", "Triangle", "Saw", "Noise")

namespace rs {

struct SynthLayer {
    SynthWave wave = SynthWave::Sine;
    float start = 0;            // s from the clip's start
    float duration = 0;         // s; 0 lasts to the clip's end
    float frequency = 440;      // Hz at the start (noise ignores it)
    float frequencyEnd = 0;     // Hz at the end, swept exponentially; 0 keeps `frequency`
    float amplitude = 0.5f;     // peak, 0..1
    float attack = 0.005f;      // s of fade-in
    float release = 0.02f;      // s of fade-out at the end
    float decay = 0;            // 1/s exponential fall after the attack; 0 holds
    float vibratoRate = 0;      // Hz of pitch wobble
    float vibratoDepth = 0;     // semitones of pitch wobble
    float tremoloRate = 0;      // Hz of loudness wobble
    float tremoloDepth = 0;     // 0..1 of loudness wobble
    float pulseRate = 0;        // Hz of an on/off gate (clicks, rattles); 0 is always on
    float pulseWidth = 0.5f;    // share of each gate period that is on, 0..1
    float lowPass = 0;          // Hz, one-pole low-pass; 0 is off
    float highPass = 0;         // Hz, one-pole high-pass; 0 is off
    float pan = 0;              // −1 left .. 1 right (stereo clips)

    void Reflect(Fields& f) {
        f("wave", wave)("start", start).AtLeast(0)("duration", duration).AtLeast(0);
        f("frequency", frequency).Above(0)("frequencyEnd", frequencyEnd).AtLeast(0);
        f("amplitude", amplitude)("attack", attack).AtLeast(0)("release", release).AtLeast(0)("decay", decay);
        f("vibratoRate", vibratoRate)("vibratoDepth", vibratoDepth)("tremoloRate", tremoloRate);
        f("tremoloDepth", tremoloDepth)("pulseRate", pulseRate)("pulseWidth", pulseWidth);
        f("lowPass", lowPass)("highPass", highPass)("pan", pan);
    }
};

}  // namespace rs
