// The garage answers what the player does: played by the built-in player from a new game, every
// kind of action starts its sound (through the real mixer, watched where sounds start), the engine
// note rises with the truck's speed, and with sound off only the music plays.
#include <map>
#include <set>

#include "GarageFixture.h"
#include "platform/audio/AudioChannel.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/RigidBody.h"
#include "shell/GameManager.h"

namespace garage_test {
namespace {

class SoundTest : public GarageTest {
protected:
    void Listen() {
        engine.GetSystem<AudioSystem>().onSoundStarted = [this](const AudioChannel&, const AudioClip& clip, float) {
            ++started[clip.assetId()];
        };
    }
    // Plays until every sound in `wanted` has started, or `seconds` pass.
    void PlayUntilHeard(const std::set<std::string>& wanted, double seconds) {
        player.Bind(engine);
        while (Now() < seconds) {
            bool all = true;
            for (const auto& w : wanted) all = all && started.count(w);
            if (all) return;
            player.BeforeStep(engine);
            Frames(1);
            if (auto* e = engine.Find("Engine")) {
                auto* ch = e->GetBehaviour<AudioChannel>();
                const float speed = glm::length(Truck()->GetBehaviour<RigidBody>()->velocity());
                if (speed < 0.1f) idlePitch = std::min(idlePitch, ch->pitch);
                if (speed > 10.5f) fastPitch = std::max(fastPitch, ch->pitch);
            }
        }
    }
    std::map<std::string, int> started;
    float idlePitch = 10, fastPitch = 0;
};

TEST_F(SoundTest, EveryKindOfActionIsAnsweredAndTheEngineFollowsTheTruck) {
    Load();
    Listen();
    const std::set<std::string> wanted = {
        "sfxButton",       // PLAY on the title
        "sfxReveal",       // the camera sweeps over a new step
        "sfxClunk",        // a car hooked, a car docked
        "sfxTyrePickup", "sfxTyreFit", "sfxServiceDone",
        "sfxCoin",         // tips and cash collected
        "sfxPayIn", "sfxUnlock", "sfxLevelUp",
        "sfxFuel",         // the pump running
        "sfxMusic", "sfxEngine"};
    PlayUntilHeard(wanted, 15 * 60);
    for (const auto& w : wanted) EXPECT_TRUE(started.count(w)) << w << " never sounded";
    EXPECT_GT(fastPitch, idlePitch * 1.3f) << "the engine note did not rise with the speed";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(SoundTest, WithSoundOffOnlyTheMusicPlays) {
    Load([] { Preferences::SetInt("canSFX", 0); });
    Listen();
    PlayUntilHeard({"sfxUnlock"}, 200);
    EXPECT_TRUE(started.count("sfxMusic"));
    for (const auto& [clip, n] : started) EXPECT_EQ(clip, "sfxMusic") << clip << " played with sound off";
}

// A saved game comes back as it was left: what the save restores is no purchase, level or payment.
TEST_F(SoundTest, ARestoredSaveIsNotTakenForActions) {
    Load([] {
        Preferences::SetInt("CurrentSequenceStep", 5);
        Preferences::SetInt("Income", 120);
        Preferences::SetInt("Experience", 60);
        Preferences::SetInt("Level", 2);
        Preferences::SetInt("Unlockable_300_unlocked", 1);
        Preferences::SetInt("Unlockable_300_remainingValue", 0);
        Preferences::SetInt("Unlockable_400_unlocked", 1);
        Preferences::SetInt("Unlockable_400_remainingValue", 0);
    });
    Listen();
    Frames(120);
    for (const char* clip : {"sfxUnlock", "sfxLevelUp", "sfxPayIn", "sfxTyrePickup", "sfxServiceDone"})
        EXPECT_FALSE(started.count(clip)) << clip << " played for the restored save";
    EXPECT_TRUE(Zone(300)->isUnlocked) << "the save was restored";
}

// The music has its own setting, saved like the others and shown on its settings button.
TEST_F(SoundTest, TheMusicToggleStopsAndRestartsTheMusicAndIsSaved) {
    Load();
    Frames(3);
    auto* music = engine.Find("Music")->GetBehaviour<AudioChannel>();
    auto* manager = engine.FindFirst<GameManager>();
    ASSERT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    manager->ToggleMusic();
    Frames(1);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(Preferences::GetInt("canMusic", -1), 0);
    EXPECT_TRUE(manager->musicBtn->transform()->GetChild(1)->sceneObject()->active()) << "off marker shown";
    manager->ToggleMusic();
    Frames(1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Preferences::GetInt("canMusic", -1), 1);

    // Loaded off, it never starts.
    BuildList::LoadSceneNow(engine, kGarage);
    Preferences::SetInt("canMusic", 0);
    BuildList::LoadSceneNow(engine, kGarage);
    Frames(3);
    EXPECT_FALSE(engine.Find("Music")->GetBehaviour<AudioChannel>()->isPlaying());
}

}  // namespace
}  // namespace garage_test
