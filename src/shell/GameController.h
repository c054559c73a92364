#pragma once
// The shell's keeper of saved game data and of the scene flow. On its first frame it loads the saved
// values and settings, raises OnLevelLoad (on which the game modes start), remembers the last played
// scene and refreshes the level label and money counter. It also picks the scene that follows a
// finished level, counts play time and offers two development keys (F1 reload, F2 save).
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

class FloatVariable;
class GameManager;
class UIController;

class GameController : public rs::Behaviour {
public:
    // What the next button loads once every scene of the build has been played.
    enum class ReplayStates { Loop = 0, Random = 1 };

    // Money never leaves 0..kMoneyLimit.
    static constexpr int kMoneyLimit = 9999999;

    static rs::Ref<GameController> Instance;

    rs::Ref<GameManager> manager;  // found on creation: this object or its nearest ancestor
    ReplayStates replayState = ReplayStates::Loop;
    int currentLevel = 1;      // saved; build index the next button loads while scenes remain [>= 1]
    int progressedLevels = 1;  // saved; levels played, raised by the game mode
    int currentMoney = 0;      // saved; money shown in the counter [0..kMoneyLimit]
    int highScore = 0;         // saved
    rs::Vec3 gravity{0, -10, 0};  // m/s², applied on the first frame unless zero
    rs::Ref<UIController> ui;     // found on creation: below the manager
    rs::Ref<FloatVariable> timeElapsed;  // required; play time in seconds of scaled time
    rs::Event<> OnLevelLoad;             // raised once the saved data is loaded

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPause(bool paused) override;

    void RestartLevel();
    void LevelComplete(bool starsPanel, int stars);
    void OnNextButton();
    void IncrementMoney(int income);
    void UpdateHighScore(int score);
    void SaveGameData();
    // Saves, then loads the playable scene `buildIndex` (1..scenes−1): the title's button to the
    // other game mode.
    void SwitchMode(int buildIndex);

private:
    void CallRestart();
    void LoadPlayerData();
    void LoadLevelData();
    void LoadNextLevel();
    void LoadPlayable(int buildIndex);

    bool reportedNoTimer_ = false;
};

RS_ENUM_NAMES(GameController::ReplayStates, "Loop", "Random")
