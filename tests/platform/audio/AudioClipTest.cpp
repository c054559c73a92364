// Clips synthesised from recipes: the length, pitch and envelope they are asked for, the same
// sound for the same seed, and recipes that cannot be played are errors naming the clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace rs::testing {
namespace {

// Loads clip recipes through SceneLoader, as a scene file would, and measures the rendered samples
// instead of comparing them with stored audio. LoadClip wraps a recipe's JSON in a scene with one
// asset and hands back the clip, which the scene still owns, or null if no asset has the id or it
// is not an AudioClip. Pitch is judged by counting sign changes, loudness by peaks. Other tests
// skip the loader and call Synth and AudioClip directly.
AudioClip* LoadClip(Engine& engine, const std::string& fields, const std::string& id = "clip") {
    Scene& s = SceneLoader::LoadText(engine, R"({ "assets": [ {"id": ")" + id + R"(", "type": "AudioClip", "fields": )" +
                                                 fields + "} ], \"objects\": [] }");
    for (const auto& a : s.assets())
        if (a->assetId() == id) return dynamic_cast<AudioClip*>(a.get());
    return nullptr;
}

// Counts sign changes between neighbouring samples, with 0 taken as positive, so touching zero
// from above is no crossing. A sine gives two per period.
int ZeroCrossings(const AudioClip& c, int channel = 0) {
    int n = 0;
    for (size_t f = 1; f < c.frames(); ++f) n += (c.Sample(f - 1, channel) < 0) != (c.Sample(f, channel) < 0);
    return n;
}

TEST(AudioClipRecipe, RendersTheAskedLengthPitchAndEnvelope) {
    Engine engine;
    AudioClip* c = LoadClip(engine, R"({"sampleRate": 48000, "layers": [
        {"wave": "Sine", "frequency": 1000, "duration": 0.5, "amplitude": 0.4, "attack": 0.01, "release": 0.05}]})");
    ASSERT_NE(c, nullptr);
    // The recipe has no length of its own, so the layer's 0.5 s sets it: 0.5 * 48000 = 24000.
    EXPECT_EQ(c->frames(), 24000u);
    EXPECT_FLOAT_EQ(c->lengthSeconds(), 0.5f);
    EXPECT_NEAR(ZeroCrossings(*c), 1000, 2) << "1000 Hz: two crossings per period";
    float peak = 0;
    for (float s : c->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.4f, 0.005f);
    EXPECT_LT(std::abs(c->Sample(0, 0)), 1e-3f) << "fades in";
    EXPECT_LT(std::abs(c->Sample(c->frames() - 1, 0)), 0.01f) << "fades out";
}

TEST(AudioClipRecipe, SweepsLayersAndStereoPan) {
    Engine engine;
    // The sweep has no duration and so fills the clip's 1 s; the square starts at 0.5 s, which is
    // frame 22050 at 44100 Hz.
    AudioClip* c = LoadClip(engine, R"({"channels": 2, "length": 1, "layers": [
        {"wave": "Sine", "frequency": 200, "frequencyEnd": 800, "pan": -1},
        {"wave": "Square", "start": 0.5, "duration": 0.5, "frequency": 100, "amplitude": 0.2, "pan": 1}]})");
    EXPECT_EQ(c->frames(), 44100u);
    // An exponential sweep 200 → 800 Hz over 1 s averages 600 / ln 4 ≈ 433 Hz.
    EXPECT_NEAR(ZeroCrossings(*c, 0), 2 * 433, 10);
    // The square wave is on the right only, in the second half.
    float leftOfSecondHalf = 0, rightOfFirstHalf = 0;
    for (size_t f = 0; f < c->frames(); ++f) {
        // Must be exactly 0: neither the sweep, panned hard left, nor an early square may leak in.
        if (f < 22050) rightOfFirstHalf = std::max(rightOfFirstHalf, std::abs(c->Sample(f, 1)));
    }
    for (size_t f = 22050; f < c->frames(); ++f) leftOfSecondHalf = std::max(leftOfSecondHalf, std::abs(c->Sample(f, 0)));
    EXPECT_EQ(rightOfFirstHalf, 0.0f);
    // The square's amplitude is only 0.2, so a peak above 0.4 must come from the sweep.
    EXPECT_GT(leftOfSecondHalf, 0.4f) << "the sweep goes on on the left";
}

TEST(AudioClipRecipe, NoiseIsTheSameForASeedAndFilteredWhereAsked) {
    auto noise = [](int seed, float lowPass) {
        SynthLayer l = Synth::Noise(0.2f, 0.5f, lowPass);
        return Synth::Render({l}, 44100, 1, 0, static_cast<uint32_t>(seed));
    };
    // Compares whole sample vectors, so the noise must repeat exactly and not just sound alike.
    EXPECT_EQ(noise(1, 0), noise(1, 0));
    EXPECT_NE(noise(1, 0), noise(2, 0));
    auto crossings = [](const std::vector<float>& s) {
        int n = 0;
        for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    EXPECT_LT(crossings(noise(1, 500)), crossings(noise(1, 0)) / 3) << "a low-pass takes the hiss out";
}

TEST(AudioClipRecipe, CodeCanBuildClipsFromLayers) {
    // The second tone starts at 0.08 s and lasts 0.25 s, so the clip ends with it at 0.33 s.
    auto coin = AudioClip::Synthesize({Synth::Tone(1320, 0.08f, 0.4f), At(Synth::Tone(1760, 0.25f, 0.4f), 0.08f)});
    EXPECT_NEAR(coin->lengthSeconds(), 0.33f, 1e-4f);
    EXPECT_EQ(coin->sampleRate, 44100);
    // Three samples cannot be split into whole stereo frames.
    EXPECT_THROW(AudioClip::FromSamples({0, 0, 0}, 2, 48000), std::invalid_argument);
    EXPECT_THROW(AudioClip::FromSamples({0}, 1, 22050), std::invalid_argument);
}

// A recipe that must fail to load, and a piece of text its error must contain.
struct BadRecipe {
    const char* fields;
    const char* expected;
};

class AudioClipRecipeErrors : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(AudioClipRecipeErrors, NameTheClipAndTheProblem) {
    Engine engine;
    try {
        LoadClip(engine, GetParam().fields, "horn");
        // Reached only if the load did not throw.
        FAIL() << "loaded";
    } catch (const std::exception& e) {
        const std::string m = e.what();
        // The quotes are part of the search, so the id must appear quoted in the message.
        EXPECT_NE(m.find("\"horn\""), std::string::npos) << m;
        EXPECT_NE(m.find(GetParam().expected), std::string::npos) << m;
    }
}

// Each recipe breaks one rule. In the fourth, layer 0 is valid and layer 1 is not, so the message
// must carry the zero-based index [1]. The fifth gives neither a layer duration nor a clip length,
// leaving nothing to size the sound by.
INSTANTIATE_TEST_SUITE_P(All, AudioClipRecipeErrors,
                         ::testing::Values(BadRecipe{R"({"sampleRate": 22050, "layers": [{"duration": 1}]})", "sample rate 22050"},
                                           BadRecipe{R"({"channels": 3, "layers": [{"duration": 1}]})", "3 channels"},
                                           BadRecipe{R"({"layers": []})", "no layers"},
                                           BadRecipe{R"({"layers": [{"duration": 1}, {"frequency": 0, "duration": 1}]})",
                                                     "[1]: frequency: must be above 0, got 0"},
                                           BadRecipe{R"({"layers": [{"wave": "Sine"}]})", "needs the clip's length"},
                                           BadRecipe{R"({"layers": [{"wave": "Hum", "duration": 1}]})",
                                                     "unknown value \"Hum\""}));

}  // namespace
}  // namespace rs::testing
