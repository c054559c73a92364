#pragma once
// One playing sound inside a source: a clip and a position in it. Positions are 32.32 fixed-point
// clip frames, so advancing without mixing (the silent device) lands on exactly the same frame as
// mixing sample by sample, and a sound ends on the same frame either way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Referable.h"

namespace rs::detail {

struct AudioVoice {
    Ref<AudioClip> clip;
    uint64_t position = 0;  // clip frames × 2^32
    float volumeScale = 1;
    bool active = false;
};

// What one channel plays: its clip, and the one-shots on top.
struct ChannelVoices {
    AudioVoice main;
    std::vector<AudioVoice> oneShots;
};

// Clip frames per output frame (× 2^32) for a pitch, with resampling from the clip's rate.
uint64_t VoiceStep(float pitch, int clipRate, int outputRate);

// Adds `frames` output frames of the voice into stereo `out` with the two gains, resampling
// linearly, and advances it. Returns false once a voice that does not loop has passed its end.
bool MixVoice(AudioVoice& v, const AudioClip& clip, uint64_t step, bool loop, float gainLeft, float gainRight,
              float* out, size_t frames);
// The same without making samples.
bool AdvanceVoice(AudioVoice& v, const AudioClip& clip, uint64_t step, bool loop, size_t frames);

}  // namespace rs::detail
