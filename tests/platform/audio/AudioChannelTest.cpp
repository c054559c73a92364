// Audio channels through the mixer: when a sound ends (pitch, resampling, loops) on the silent
// headless device, and what the mixer makes of volume, mute, pitch and one-shots in the captured
// stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioChannel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CaptureAudioBackend.h"
#include "platform/core/Engine.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Drives an Engine in fixed steps of kDt and checks when a source falls silent and which samples
// reach the output. The fixture puts an AudioChannel on a new scene object; tests that look at
// samples first swap in a CaptureAudioBackend, then step the engine and read the interleaved
// stereo stream. Calling Clear() before a step leaves only what that step and later ones mix.
// Expected values are worked out by hand from constant clips or a ramp.
constexpr float kDt = 1.0f / 60.0f;  // 800 output frames at 48 kHz

// A clip whose every sample is `value`: what comes out is easy to predict.
std::unique_ptr<AudioClip> Constant(float seconds, float value = 0.5f, int rate = 48000, int channels = 1) {
    // Adding 0.5 before the cast rounds to the nearest frame, where truncation could lose one to
    // float error. The channel count is multiplied in afterwards, so the total is whole frames:
    // 0.25 s at 48000 gives 12000.
    const size_t n = static_cast<size_t>(seconds * static_cast<float>(rate) + 0.5f) * static_cast<size_t>(channels);
    return AudioClip::FromSamples(std::vector<float>(n, value), channels, rate);
}

class Audio : public ::testing::Test {
protected:
    AudioChannel* Source(AudioClip* c) {
        SceneObject* g = engine.CreateSceneObject("Speaker");
        auto* s = g->AddBehaviour<AudioChannel>();
        s->clip = c;
        return s;
    }
    CaptureAudioBackend& Capture() {
        auto cap = std::make_unique<CaptureAudioBackend>(48000);
        CaptureAudioBackend& ref = *cap;
        // The system takes ownership here. The reference taken before the move stays valid, since
        // only the pointer moves, until the backend is replaced or the engine is destroyed.
        engine.GetSystem<AudioSystem>().SetBackend(std::move(cap));
        return ref;
    }
    // Frames of the engine until the source stops playing (at most `limit`).
    int FramesUntilSilent(AudioChannel* s, int limit = 1000) {
        // Steps before it looks, so a source that is already silent still gives 1; -1 marks a
        // timeout.
        for (int f = 1; f <= limit; ++f) {
            engine.Step(kDt);
            if (!s->isPlaying()) return f;
        }
        return -1;
    }
    Engine engine;
};

struct EndCase {
    float pitch;
    int clipRate;
    int frames;  // engine frames of 1/60 s until the playing flag falls
};

class SoundEnds : public Audio, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SoundEnds, OnTheSilentDeviceAfterTheClipsLengthOverItsPitch) {
    const EndCase c = GetParam();
    auto clip = Constant(0.5f, 0.5f, c.clipRate);
    AudioChannel* s = Source(clip.get());
    s->pitch = c.pitch;
    s->Play();
    EXPECT_TRUE(s->isPlaying()) << "at once";
    EXPECT_EQ(FramesUntilSilent(s), c.frames);
}

// The count is 30 / pitch whatever the clip's rate: at 44100 Hz and pitch 1.5, 22050 samples last
// 1/3 s, or 16000 output frames, which is 20 steps of 800. Each case ends exactly on a step
// boundary, so a small rounding slip could shift the count by one.
INSTANTIATE_TEST_SUITE_P(PitchAndRate, SoundEnds,
                         ::testing::Values(EndCase{1, 48000, 30}, EndCase{2, 48000, 15}, EndCase{0.5f, 48000, 60},
                                           EndCase{1, 44100, 30}, EndCase{2, 44100, 15}, EndCase{1.5f, 44100, 20}));

TEST_F(Audio, HeadlessRunsEndSoundsOnTheSameFrameEveryTime) {
    auto clip = Constant(0.37f);
    std::vector<int> ends;
    for (int run = 0; run < 3; ++run) {
        // A new engine for each run, so that no playback position or mixer state carries over.
        Engine e;
        SceneObject* g = e.CreateSceneObject("Speaker");
        auto* s = g->AddBehaviour<AudioChannel>();
        s->clip = clip.get();
        s->Play();
        int f = 0;
        while (s->isPlaying() && f < 100) {
            e.Step(kDt);
            ++f;
        }
        ends.push_back(f);
    }
    EXPECT_EQ(ends, std::vector<int>(3, 23));  // 0.37 s is 22.2 frames
}

TEST_F(Audio, LoopingClipKeepsPlayingAndWraps) {
    auto clip = Constant(0.25f);
    CaptureAudioBackend& cap = Capture();
    AudioChannel* s = Source(clip.get());
    s->loop = true;
    s->Play();
    RunFrames(engine, 180);  // 3 s, twelve times the clip
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(s->time(), 0.25f);
    const auto& out = cap.samples();
    ASSERT_EQ(out.size(), 48000u * 3 * 2);
    // Silence is 0, so a single empty sample at a wrap would pull the minimum below 0.5.
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0.5f) << "no gap at the wraps";
    s->loop = false;
    // A source that never stopped would give -1 here.
    EXPECT_GT(FramesUntilSilent(s), 0) << "ends at the end of the pass it is in";
}

TEST_F(Audio, VolumeScalesTheMixedSamplesAndMuteSilencesWhileTimeGoesOn) {
    auto clip = Constant(1.0f, 0.5f);
    CaptureAudioBackend& cap = Capture();
    AudioChannel* s = Source(clip.get());
    s->Play();
    for (float volume : {1.0f, 0.5f, 0.2f, 0.0f}) {
        s->volume = volume;
        cap.Clear();
        engine.Step(kDt);
        ASSERT_EQ(cap.frames(), 800u);
        // Every sample of the step must have the new volume, the first included, so a gradual ramp
        // between volumes would fail.
        for (float v : cap.samples()) ASSERT_FLOAT_EQ(v, 0.5f * volume) << "volume " << volume;
    }
    s->volume = 1;
    s->mute = true;
    cap.Clear();
    RunFrames(engine, 10);
    EXPECT_EQ(*std::max_element(cap.samples().begin(), cap.samples().end()), 0.0f);
    EXPECT_TRUE(s->isPlaying());
    // Four volume steps and ten muted ones make 14; the step at volume 0 counts too.
    EXPECT_NEAR(s->time(), 14 / 60.0f, 1e-4f) << "muted time still passes";
}

TEST_F(Audio, PitchResamplesTheClipAndShortensItInTheStream) {
    // A ramp: sample i is i / n, so each output frame shows where in the clip it read.
    const size_t n = 4800;
    std::vector<float> ramp(n);
    for (size_t i = 0; i < n; ++i) ramp[i] = static_cast<float>(i) / n;
    auto clip = AudioClip::FromSamples(ramp, 1, 48000);
    CaptureAudioBackend& cap = Capture();
    AudioChannel* s = Source(clip.get());
    s->pitch = 2;
    s->Play();
    RunFrames(engine, 6);  // 0.1 s of output; the clip lasts 0.1 s at pitch 1
    const auto& out = cap.samples();
    size_t sounding = 0;
    // Starts at frame 1 because sample 0 of the ramp is itself 0 and would look silent; the + 1
    // below puts it back, 2399 + 1 = 2400.
    for (size_t f = 1; f < out.size() / 2; ++f) sounding += out[f * 2] != 0;
    EXPECT_EQ(sounding + 1, n / 2) << "half the frames";
    EXPECT_FLOAT_EQ(out[100 * 2], 200.0f / n);
    s->pitch = 0.5f;
    s->Play();
    cap.Clear();
    engine.Step(kDt);
    // Play() has restarted the clip from 0, so at pitch 0.5 output frame 101 reads position 50.5,
    // halfway between samples 50 and 51.
    EXPECT_FLOAT_EQ(cap.samples()[101 * 2], 50.5f / n) << "between two samples: interpolated";
}

TEST_F(Audio, OneShotsPlayOverTheClipAndStopEndsEverything) {
    auto music = Constant(2.0f, 0.25f);
    auto pop = Constant(0.1f, 0.5f);
    CaptureAudioBackend& cap = Capture();
    AudioChannel* s = Source(music.get());
    s->Play();
    s->PlayOneShot(pop.get(), 0.5f);
    engine.Step(kDt);
    // The pop's 0.5 is scaled by the one-shot's 0.5 and added to the music's 0.25.
    EXPECT_FLOAT_EQ(cap.samples()[0], 0.25f + 0.25f);
    EXPECT_EQ(s->clip.Get(), music.get());
    // The pop lasts 4800 frames, or 6 steps; with the step above this makes 7, so the last sample
    // holds music alone.
    RunFrames(engine, 6);
    EXPECT_FLOAT_EQ(cap.samples().back(), 0.25f) << "the pop is over";
    s->PlayOneShot(pop.get());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    cap.Clear();
    engine.Step(kDt);
    EXPECT_EQ(*std::max_element(cap.samples().begin(), cap.samples().end()), 0.0f);

    // A one-shot alone keeps the source playing until it ends.
    s->PlayOneShot(pop.get());
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(FramesUntilSilent(s), 6);
}

TEST_F(Audio, PlayRestartsAndChangingTheClipStopsTheOldOne) {
    auto a = Constant(1.0f), b = Constant(1.0f);
    AudioChannel* s = Source(a.get());
    s->Play();
    RunFrames(engine, 30);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0);
    s->clip = b.get();
    engine.Step(kDt);
    // The new clip does not start by itself; it needs its own Play().
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, StereoClipKeepsItsSidesAndPanMovesAMonoOne) {
    std::vector<float> lr;
    for (int i = 0; i < 48000; ++i) lr.insert(lr.end(), {0.4f, -0.2f});
    auto stereo = AudioClip::FromSamples(lr, 2, 48000);
    auto mono = Constant(1.0f, 0.5f);
    CaptureAudioBackend& cap = Capture();
    AudioChannel* s = Source(stereo.get());
    s->Play();
    engine.Step(kDt);
    // Samples 10 and 11 are the left and right of output frame 5.
    EXPECT_FLOAT_EQ(cap.samples()[10], 0.4f);
    EXPECT_FLOAT_EQ(cap.samples()[11], -0.2f);
    s->clip = mono.get();
    s->panStereo = -1;
    s->Play();
    cap.Clear();
    engine.Step(kDt);
    EXPECT_FLOAT_EQ(cap.samples()[10], 0.5f);
    EXPECT_FLOAT_EQ(cap.samples()[11], 0.0f);
}

TEST_F(Audio, DisabledSourceStopsAndRefusesToPlay) {
    auto clip = Constant(1.0f);
    AudioChannel* s = Source(clip.get());
    s->Play();
    s->sceneObject()->SetActive(false);
    // No step comes in between: deactivating must stop the sound at once.
    EXPECT_FALSE(s->isPlaying());
    LogCapture log;
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains("cannot play while disabled or inactive"));
}

}  // namespace
}  // namespace rs::testing
