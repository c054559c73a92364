/*
 * Moves a voice through its clip in 32.32 fixed point, with or without making samples. VoiceStep
 * gives the distance per output frame, which the caller passes to MixVoice or AdvanceVoice. Those
 * two must leave the same position and return the same result; integer steps make that exact.
 */
#include "AudioVoice.h"

#include <algorithm>
#include <cmath>

namespace rs::detail {

namespace {
constexpr double kOne = 4294967296.0;  // 2^32
}

uint64_t VoiceStep(float pitch, int clipRate, int outputRate) {
    // A 44100 Hz clip at pitch 1 on a 48000 Hz output moves 0.91875 clip frames per output frame.
    const double ratio = static_cast<double>(pitch) * clipRate / std::max(1, outputRate);
    // Rounded up, so resampling never makes a sound outlast its clip.
    return static_cast<uint64_t>(std::ceil(std::max(0.0, ratio) * kOne));
}

bool AdvanceVoice(AudioVoice& v, const AudioClip& clip, uint64_t step, bool loop, size_t frames) {
    const uint64_t end = static_cast<uint64_t>(clip.frames()) << 32;
    if (end == 0) return false;
    v.position += step * frames;
    if (v.position < end) return true;
    if (!loop) return false;
    // A remainder and not one subtraction, since a single call may run through a short loop
    // several times.
    v.position %= end;
    return true;
}

bool MixVoice(AudioVoice& v, const AudioClip& clip, uint64_t step, bool loop, float gainLeft, float gainRight,
              float* out, size_t frames) {
    const size_t n = clip.frames();
    if (n == 0) return false;
    const uint64_t end = static_cast<uint64_t>(n) << 32;
    const bool stereo = clip.channels == 2;
    const float* s = clip.samples().data();
    uint64_t pos = v.position;
    for (size_t f = 0; f < frames; ++f) {
        if (pos >= end) {
            if (!loop) {
                v.position = pos + step * (frames - f);  // as AdvanceVoice would have it
                return false;
            }
            pos %= end;
        }
        const size_t i = static_cast<size_t>(pos >> 32);
        // The low 32 bits are the fraction: position 2.25 blends three quarters of frame 2 with
        // one quarter of frame 3.
        const float frac = static_cast<float>(static_cast<double>(pos & 0xffffffffu) / kOne);
        // The sample after the last is the first again when looping, silence when not.
        const size_t j = i + 1 < n ? i + 1 : (loop ? 0 : n);
        float l, r;
        if (stereo) {
            const float l0 = s[i * 2], r0 = s[i * 2 + 1];
            const float l1 = j < n ? s[j * 2] : 0.0f, r1 = j < n ? s[j * 2 + 1] : 0.0f;
            l = l0 + (l1 - l0) * frac;
            r = r0 + (r1 - r0) * frac;
        } else {
            const float a = s[i], b = j < n ? s[j] : 0.0f;
            l = r = a + (b - a) * frac;
        }
        out[f * 2] += l * gainLeft;
        out[f * 2 + 1] += r * gainRight;
        pos += step;
    }
    // The last step may reach the end after the final output frame; testing here ends the voice in
    // this call, as AdvanceVoice does, and not in the next.
    if (pos >= end) {
        if (!loop) {
            v.position = pos;
            return false;
        }
        pos %= end;
    }
    v.position = pos;
    return true;
}

}  // namespace rs::detail
