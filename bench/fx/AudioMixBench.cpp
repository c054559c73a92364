// The mixer's cost per frame: N sources playing resampled clips into the 800 frames of one
// 1/60 s frame at 48 kHz, and the same with the silent device (positions only).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioChannel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CaptureAudioBackend.h"
#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"

namespace rs {
namespace {

// Throws the samples away, but wants them made.
class DiscardBackend final : public AudioBackend {
public:
    const char* name() const override { return "discard"; }
    int sampleRate() const override { return 48000; }
    void Submit(const float* s, size_t frames) override { benchmark::DoNotOptimize(s[frames]); }
};

void Mix(benchmark::State& state, bool makeSamples) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    AudioSystem& audio = engine.GetSystem<AudioSystem>();
    if (makeSamples) audio.SetBackend(std::make_unique<DiscardBackend>());
    auto clip = AudioClip::Synthesize({Synth::Sweep(200, 400, 1.0f, 0.1f)}, 44100, 1);
    for (int i = 0; i < n; ++i) {
        auto* s = engine.CreateSceneObject("Speaker")->AddBehaviour<AudioChannel>();
        s->clip = clip.get();
        s->loop = true;
        s->pitch = 0.8f + 0.05f * static_cast<float>(i);
        s->Play();
    }
    for (auto _ : state) engine.Step(1.0f / 60.0f);
}
void BM_MixFrame(benchmark::State& state) { Mix(state, true); }
void BM_SilentFrame(benchmark::State& state) { Mix(state, false); }
BENCHMARK(BM_MixFrame)->Arg(2)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SilentFrame)->Arg(16)->Unit(benchmark::kMicrosecond);

// Synthesising one second of a three-layer clip at start-up.
void BM_SynthesiseSecond(benchmark::State& state) {
    const std::vector<SynthLayer> recipe = {Synth::Tone(110, 1, 0.3f, SynthWave::Saw), Synth::Noise(1, 0.1f, 2000, 100),
                                            Synth::Sweep(600, 900, 1, 0.2f)};
    for (auto _ : state) benchmark::DoNotOptimize(Synth::Render(recipe, 44100, 1, 0, 1));
}
BENCHMARK(BM_SynthesiseSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rs
