// The two sound channels: effects cut each other off, ripple and spray wait for a silent gameplay
// channel and keep its pitch and looping, and the sound setting gates starting but not stopping.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioChannel.h"
#include "shell/GameManager.h"
#include "shell/Quorl_AudioManager.h"

namespace rs::testing {
namespace {

std::string Clip(const char* id, float seconds) {
    return std::string(R"({"id": ")") + id + R"(", "type": "AudioClip", "fields": {"layers": [
        {"wave": "Sine", "frequency": 440, "duration": )" + std::to_string(seconds) + "}]}}";
}

class AudioShell : public ::testing::Test {
protected:
    AudioShell()
        : s(ShellJson({.shellChildren = R"(
              { "id": 5, "name": "Audio", "components": [ {"type": "Quorl_AudioManager", "fields": {
                  "effects": 6, "gameplay": 7, "rippleClip": "ripple", "canSprayClip": "spray", "splashClip": "splash"}} ],
                "children": [ {"id": 6, "name": "Effects", "components": [ {"type": "AudioChannel"} ]},
                              {"id": 7, "name": "Gameplay", "components": [ {"type": "AudioChannel"} ]} ] })",
                       .assets = Clip("ripple", 0.25f) + ", " + Clip("spray", 0.25f) + ", " + Clip("splash", 0.5f) +
                                 ", " + Clip("engine", 0.3f)})) {}
    void SetUp() override {
        s.Frames(1);
        audio = s.Get<Quorl_AudioManager>();
        manager = s.Get<GameManager>();
        effects = s.Obj(6)->GetBehaviour<AudioChannel>();
        gameplay = s.Obj(7)->GetBehaviour<AudioChannel>();
        ASSERT_EQ(audio->manager.Get(), manager);
    }
    AudioClip* ClipOf(const char* id) { return s.AssetOf<AudioClip>(id); }

    ShellScene s;
    Quorl_AudioManager* audio = nullptr;
    GameManager* manager = nullptr;
    AudioChannel *effects = nullptr, *gameplay = nullptr;
};

TEST_F(AudioShell, EachEffectCutsOffThePreviousOneAndStartsFromItsBeginning) {
    audio->PlayEffect(ClipOf("splash"), 0.8f);
    s.Frames(12);
    EXPECT_GT(effects->time(), 0.15f);
    audio->PlayEffect(ClipOf("ripple"), 0.4f);
    EXPECT_EQ(effects->clip.Get(), ClipOf("ripple"));
    EXPECT_FLOAT_EQ(effects->volume, 0.4f);
    EXPECT_FLOAT_EQ(effects->time(), 0);
    s.Frames(18);  // 0.3 s: the ripple is over, and nothing of the splash is left
    EXPECT_FALSE(effects->isPlaying());
    audio->PlayEffect(ClipOf("splash"), 1);
    audio->StopEffect();
    EXPECT_FALSE(effects->isPlaying());
}

TEST_F(AudioShell, RippleAndSprayWaitForSilenceAndKeepTheChannelsPitchAndLooping) {
    audio->PlayGameplay(ClipOf("engine"), 0.6f, 1.5f, true);
    audio->PlaySpray();
    audio->PlayRipple();
    EXPECT_EQ(gameplay->clip.Get(), ClipOf("engine"));
    s.Frames(30);  // a looping sound never falls silent
    audio->PlayRipple();
    EXPECT_EQ(gameplay->clip.Get(), ClipOf("engine"));

    audio->StopGameplay();
    audio->PlayRipple();
    EXPECT_EQ(gameplay->clip.Get(), ClipOf("ripple"));
    EXPECT_FLOAT_EQ(gameplay->volume, 0.3f);
    EXPECT_FLOAT_EQ(gameplay->pitch, 1.5f);
    EXPECT_TRUE(gameplay->loop);
    s.Frames(30);  // longer than the ripple: it loops until stopped
    EXPECT_TRUE(gameplay->isPlaying());
    audio->PlaySpray();  // not while the ripple plays
    EXPECT_EQ(gameplay->clip.Get(), ClipOf("ripple"));

    // Called every frame on a channel that does not loop, the sound repeats back to back and is
    // never restarted part-way.
    audio->PlayGameplay(ClipOf("spray"), 0.2f, 1, false);
    audio->StopGameplay();
    float last = 0;
    int starts = 0;
    for (int i = 0; i < 60; ++i) {
        audio->PlaySpray();
        if (gameplay->time() < last) ++starts;
        last = gameplay->time();
        s.Frames(1);
    }
    EXPECT_FLOAT_EQ(gameplay->volume, 0.2f);
    EXPECT_GE(starts, 3);
    EXPECT_LE(starts, 4);
}

TEST_F(AudioShell, WithSoundOffNothingStartsNothingIsCutAndStopsStillWork) {
    audio->PlayGameplay(ClipOf("engine"), 1, 1, true);
    audio->PlayEffect(ClipOf("splash"), 1);
    manager->ToggleSFX();
    audio->PlayEffect(ClipOf("ripple"), 1);
    audio->PlayGameplay(ClipOf("spray"), 1, 1, false);
    EXPECT_EQ(effects->clip.Get(), ClipOf("splash"));
    EXPECT_EQ(gameplay->clip.Get(), ClipOf("engine"));
    EXPECT_TRUE(effects->isPlaying());
    audio->StopGameplay();
    EXPECT_FALSE(gameplay->isPlaying());
    audio->PlayRipple();
    EXPECT_FALSE(gameplay->isPlaying());
    s.Frames(40);  // the splash plays to its end
    EXPECT_FALSE(effects->isPlaying());
}

}  // namespace
}  // namespace rs::testing
