/*
 * Gives a clip its samples, either rendered from its synthesis layers or handed over by code.
 * OnLoaded() checks the recipe before it renders, while SetData() checks ready-made samples and is
 * the way in for both factory functions. Each of the two stores its result only after its checks
 * have passed, so a throw leaves the earlier samples in place.
 */
#include "AudioClip.h"

#include <stdexcept>
#include <string>

#include "platform/audio/Synth.h"
#include "platform/core/TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(AudioClip)

void AudioClip::Reflect(Fields& f) {
    f("sampleRate", sampleRate)("channels", channels)("length", length).AtLeast(0);
    f("volume", volume)("seed", seed)("layers", layers);
}

namespace {
void CheckFormat(const std::string& who, int rate, int channelCount) {
    // The message names the caller's clip through who, so a bad recipe can be found by its asset
    // id.
    if (rate != 44100 && rate != 48000)
        throw std::invalid_argument(who + ": sample rate " + std::to_string(rate) + " Hz (use 44100 or 48000)");
    if (channelCount != 1 && channelCount != 2)
        throw std::invalid_argument(who + ": " + std::to_string(channelCount) + " channels (use 1 or 2)");
}
}  // namespace

void AudioClip::OnLoaded() {
    const std::string who = "AudioClip \"" + assetId() + "\"";
    CheckFormat(who, sampleRate, channels);
    if (layers.empty()) throw std::invalid_argument(who + ": no layers to synthesise");
    // A scene file cannot break the declared limits; a clip put together by code is held to them here.
    auto keepLimits = [](const std::string& at, Fields fields) {
        // Stops at the first field outside its limit; at says whether it belongs to the clip or to
        // which layer.
        for (const FieldEntry& e : fields.entries())
            if (std::string problem = LimitProblem(e); !problem.empty())
                throw std::invalid_argument(at + e.name + ": " + problem);
    };
    keepLimits(who + ": ", FieldsOf(*this));
    for (size_t i = 0; i < layers.size(); ++i) {
        SynthLayer& l = layers[i];
        const std::string at = who + ": layers[" + std::to_string(i) + "]: ";
        keepLimits(at, FieldsOf(l));
        // With both at 0 nothing says when the layer ends. A duration of 0 passes when the clip's
        // length is, say, 2.
        if (l.duration == 0 && length == 0)
            throw std::invalid_argument(at + "a layer without a duration needs the clip's length");
    }
    std::vector<float> s = Synth::Render(layers, sampleRate, channels, length, static_cast<uint32_t>(seed));
    // The gain is baked into the samples, so changing volume later has no effect until the clip is
    // rendered again.
    if (volume != 1)
        for (float& v : s) v *= volume;
    samples_ = std::move(s);
}

void AudioClip::SetData(std::vector<float> s, int channelCount, int rate) {
    CheckFormat("AudioClip \"" + assetId() + "\"", rate, channelCount);
    // Three samples in stereo would leave half a frame, which frames() would silently round away.
    if (s.size() % static_cast<size_t>(channelCount) != 0)
        throw std::invalid_argument("AudioClip \"" + assetId() + "\": " + std::to_string(s.size()) +
                                    " samples is not a whole number of " + std::to_string(channelCount) +
                                    "-channel frames");
    // These three change together, because frames() and Sample() read samples_ by the channel
    // count.
    samples_ = std::move(s);
    channels = channelCount;
    sampleRate = rate;
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> s, int channelCount, int rate) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetData(std::move(s), channelCount, rate);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::Synthesize(std::vector<SynthLayer> recipe, int rate, int channelCount,
                                                 float seconds, uint32_t noiseSeed) {
    auto clip = std::make_unique<AudioClip>();
    std::vector<float> s = Synth::Render(recipe, rate, channelCount, seconds, noiseSeed);
    clip->SetData(std::move(s), channelCount, rate);
    // Moved only now, as the render above still needed the recipe. Keeping it with the length and
    // seed lets the clip be saved or rendered again.
    clip->layers = std::move(recipe);
    clip->length = seconds;
    // A seed above the int range is stored as a negative number, and the cast back in OnLoaded()
    // restores it.
    clip->seed = static_cast<int>(noiseSeed);
    return clip;
}

}  // namespace rs
