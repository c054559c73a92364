// The two game modes sound equally loud: the first 40 s of each, played by the built-in player
// from a new game and mixed through the capture backend, are within 3 dB of each other (mean
// power of the 50 ms blocks that are not silent), and neither reaches full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "autoplay/Autoplay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CaptureAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace garage_test {
namespace {

using namespace rs;

struct Heard {
    double loudness = -120;  // dBFS
    float peak = 0;
};

Heard Record(int buildIndex) {
    Preferences::UseInMemory();
    Engine engine;
    auto capture = std::make_unique<CaptureAudioBackend>(48000);
    CaptureAudioBackend* tape = capture.get();
    engine.GetSystem<AudioSystem>().SetBackend(std::move(capture));
    BuildList::Install(engine, rs::testing::SourceDir() + "/assets");
    BuildList::LoadSceneNow(engine, buildIndex);
    std::ostringstream quiet;
    Autoplay player(quiet);
    for (int f = 0; f < 60 * 40; ++f) {
        player.BeforeStep(engine);
        engine.Step(1.0f / 60);
    }
    const std::vector<float>& s = tape->samples();
    Heard h;
    double sum = 0;
    int blocks = 0;
    constexpr size_t kBlock = 2400 * 2;  // 50 ms of stereo
    for (size_t a = 0; a + kBlock <= s.size(); a += kBlock) {
        double p = 0;
        for (size_t i = a; i < a + kBlock; ++i) {
            p += static_cast<double>(s[i]) * s[i];
            h.peak = std::max(h.peak, std::abs(s[i]));
        }
        p /= kBlock;
        if (10 * std::log10(p + 1e-30) > -70) {
            sum += p;
            ++blocks;
        }
    }
    if (blocks > 0) h.loudness = 10 * std::log10(sum / blocks);
    Preferences::UseInMemory();
    return h;
}

TEST(Loudness, TheGarageAndThePuzzleSoundWithin3dBOfEachOther) {
    const Heard garage = Record(1), puzzle = Record(2);
    RecordProperty("GarageDbfs", std::to_string(garage.loudness));
    RecordProperty("PuzzleDbfs", std::to_string(puzzle.loudness));
    EXPECT_GT(garage.loudness, -40.0) << "the garage is all but silent";
    EXPECT_GT(puzzle.loudness, -40.0) << "the puzzle is all but silent";
    EXPECT_NEAR(puzzle.loudness, garage.loudness, 3.0);
    EXPECT_LT(garage.peak, 0.99f) << "the garage's mix reaches full scale";
    EXPECT_LT(puzzle.peak, 0.99f) << "the puzzle's mix reaches full scale";
}

}  // namespace
}  // namespace garage_test
