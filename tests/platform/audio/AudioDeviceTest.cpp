// The real device path through SDL: with no usable driver the mixer falls back to silence with one
// information line (and sounds still end on time); SDL's disk driver receives the mixed stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioChannel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // Must save the old value before overwriting it, and copies it because setenv may invalidate
    // what getenv returned. The name is kept as a bare pointer, so it has to outlive this object;
    // string literals do.
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Goes backwards so that, if a name was set twice, its earliest saved value is restored
        // last and wins.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first, it->second->c_str(), 1);
            else unsetenv(it->first);
        }
    }

private:
    // An empty optional means the variable was not set, so it is unset again rather than left as
    // an empty string.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(AudioDevice, WithoutADeviceItPlaysSilentlyAndSaysSoOnce) {
    ScopedEnv env;
    // Has to be set before OpenDevice(), which is where the driver gets chosen.
    env.Set("SDL_AUDIODRIVER", "no-such-driver");
    Engine engine;
    AudioSystem& audio = engine.GetSystem<AudioSystem>();
    LogCapture log;
    EXPECT_FALSE(audio.OpenDevice());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("No sound device"), std::string::npos) << log.lines()[0];
    EXPECT_STREQ(audio.backend().name(), "silent");

    auto clip = AudioClip::FromSamples(std::vector<float>(24000, 0.5f), 1, 48000);
    auto* s = engine.CreateSceneObject("Speaker")->AddBehaviour<AudioChannel>();
    s->clip = clip.get();
    s->Play();
    // 24000 samples at 48000 Hz last 0.5 s, or 30 steps: still playing after 29, over after one
    // more.
    RunFrames(engine, 29);
    EXPECT_TRUE(s->isPlaying());
    RunFrames(engine, 1);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioDevice, SdlDiskDriverReceivesTheMix) {
    TempDir dir;
    const std::string file = (dir.path() / "mix.raw").string();
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "disk");
    env.Set("SDL_DISKAUDIOFILE", file);
    env.Set("SDL_DISKAUDIODELAY", "1");  // ms between buffers: drain fast
    {
        // The inner scope ends the engine before the file is read back.
        Engine engine;
        AudioSystem& audio = engine.GetSystem<AudioSystem>();
        if (!audio.OpenDevice()) GTEST_SKIP() << "SDL has no disk audio driver here";
        auto clip = AudioClip::FromSamples(std::vector<float>(48000, 0.5f), 1, 48000);
        auto* s = engine.CreateSceneObject("Speaker")->AddBehaviour<AudioChannel>();
        s->clip = clip.get();
        s->volume = 0.5f;
        s->Play();
        for (int f = 0; f < 10; ++f) {
            engine.Step(1.0f / 60.0f);
            // The disk driver drains in real time on its own, so the loop gives it time between
            // steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        audio.SetBackend(nullptr);  // closes the device, flushing the file
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<float> data;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) data.push_back(v);
    ASSERT_FALSE(data.empty());
    // Clip value 0.5 at volume 0.5 gives 0.25. One match is enough, since silence may surround the
    // sound in the file.
    EXPECT_NE(std::find(data.begin(), data.end(), 0.25f), data.end()) << "the source at half volume";
}

}  // namespace
}  // namespace rs::testing
