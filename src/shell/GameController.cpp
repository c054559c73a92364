#include "shell/GameController.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"
#include "shell/FloatVariable.h"
#include "shell/GameManager.h"
#include "shell/LevelLoader.h"
#include "shell/UIController.h"

using namespace rs;

Ref<GameController> GameController::Instance;

void GameController::Reflect(Fields& f) {
    f("manager", manager)("replayState", replayState)("currentLevel", currentLevel)(
        "progressedLevels", progressedLevels)("currentMoney", currentMoney)("highScore", highScore)(
        "gravity", gravity)("ui", ui)("timeElapsed", timeElapsed)("OnLevelLoad", OnLevelLoad);
}

void GameController::OnCreate() {
    Instance = this;
    manager = GetBehaviourInAncestors<GameManager>();
    ui = manager ? manager->GetBehaviourInDescendants<UIController>() : nullptr;
    if (Game::targetFrameRate() != 60) Game::SetTargetFrameRate(60);
}

void GameController::OnFirstFrame() {
    LoadPlayerData();
    LoadLevelData();
    if (ui) ui->UpdateLevelStats();
    if (glm::dot(gravity, gravity) >= 1e-10f) Physics::SetGravity(gravity);
}

void GameController::OnFrame() {
    if (FloatVariable* t = timeElapsed.Get()) {
        t->Value += Time::step();
    } else if (!reportedNoTimer_) {
        reportedNoTimer_ = true;
        Log::Error("GameController on \"" + sceneObject()->Path() + "\": timeElapsed is not assigned");
    }
    if (Input::KeyPressed(Key::F1)) RestartLevel();
    if (Input::KeyPressed(Key::F2)) SaveGameData();
}

// A phone app is usually killed in the background rather than quit, so settle the store then.
void GameController::OnPause(bool paused) {
    if (paused) Preferences::Save();
}

void GameController::RestartLevel() { CallRestart(); }

void GameController::CallRestart() { BuildList::LoadScene(BuildList::activeSceneBuildIndex()); }

void GameController::LevelComplete(bool starsPanel, int stars) {
    if (ui) ui->ActivateLevelComplete(starsPanel, stars);
}

void GameController::OnNextButton() {
    SaveGameData();
    LoadNextLevel();
}

void GameController::IncrementMoney(int income) {
    // Widened so that no income can overflow the sum before it is clamped.
    int64_t sum = static_cast<int64_t>(currentMoney) + income;
    currentMoney = static_cast<int>(std::clamp<int64_t>(sum, 0, kMoneyLimit));
}

void GameController::UpdateHighScore(int score) { highScore = score; }

void GameController::SaveGameData() {
    Preferences::SetInt("currentLevel", currentLevel);
    Preferences::SetInt("progressedLevels", progressedLevels);
    Preferences::SetInt("currentMoney", currentMoney);
    Preferences::SetInt("highScore", highScore);
}

void GameController::LoadPlayerData() {
    if (Preferences::HasKey("currentLevel")) {
        currentLevel = Preferences::GetInt("currentLevel", 0);
        progressedLevels = Preferences::GetInt("progressedLevels", 0);
        currentMoney = Preferences::GetInt("currentMoney", 0);
        highScore = Preferences::GetInt("highScore", 0);
    } else {
        SaveGameData();  // first run: the scene's values become the saved ones
    }
    GameManager* m = manager.Get();
    UIController* u = ui.Get();
    if (Preferences::HasKey("canSFX")) {
        bool on = Preferences::GetInt("canSFX") == 1;
        if (m) m->canSFX = on;
        if (u) GameManager::ShowOffMarker(u->sfxBtn, !on);
    }
    if (Preferences::HasKey("canVibrate")) {
        bool on = Preferences::GetInt("canVibrate") == 1;
        if (m) m->canVibrate = on;
        if (u) GameManager::ShowOffMarker(u->vibrationBtn, !on);
    }
    OnLevelLoad.Invoke();
}

void GameController::LoadLevelData() {
    int active = BuildList::activeSceneBuildIndex();
    // The boot scene (0) never counts as played. A first run started straight in a playable scene
    // remembers that scene; a first run through the boot scene remembers scene 1.
    if (active > 0)
        Preferences::SetInt("LastScene", active);
    else if (!Preferences::HasKey("LastScene"))
        Preferences::SetInt("LastScene", 1);
    if (LevelLoader* loader = GetBehaviour<LevelLoader>()) loader->LoadLevel();
}

void GameController::LoadNextLevel() {
    const int n = BuildList::sceneCount();
    if (progressedLevels <= n - 1) {
        LoadPlayable(currentLevel);
        return;
    }
    const int active = BuildList::activeSceneBuildIndex();
    if (replayState == ReplayStates::Random) {
        // Any scene from 2 up other than the active one, in one draw, so the choice always ends.
        std::vector<int> choices;
        for (int i = 2; i < n; ++i)
            if (i != active) choices.push_back(i);
        if (choices.empty()) {
            // Too few scenes to vary (no scene from 2 up, or only the active one): scene 1, the one
            // playable scene left, even if that replays it.
            LoadPlayable(1);
            return;
        }
        LoadPlayable(choices[static_cast<size_t>(Random::Range(0, static_cast<int>(choices.size())))]);
        return;
    }
    currentLevel = 1;
    const int r = progressedLevels % n;
    // Every full round through the build lands where the first one did: on scene 2 (or on the
    // last playable scene when the build has no scene 2).
    LoadPlayable(r != 0 ? r : std::min(2, n - 1));
}

void GameController::SwitchMode(int buildIndex) {
    SaveGameData();
    LoadPlayable(buildIndex);
}

void GameController::LoadPlayable(int buildIndex) {
    const int n = BuildList::sceneCount();
    if (n < 2) {
        Log::Error("GameController: the build has no playable scene to load");
        return;
    }
    if (buildIndex < 1 || buildIndex >= n) {
        Log::Error(Cat("GameController: level ", buildIndex, " is not a playable scene (1..", n - 1,
                       "); loading scene 1"));
        buildIndex = 1;
    }
    BuildList::LoadScene(buildIndex);
}

RS_REGISTER_TYPE(GameController)
RS_REGISTER_METHOD(GameController, RestartLevel)
RS_REGISTER_METHOD(GameController, OnNextButton)
RS_REGISTER_METHOD(GameController, SaveGameData)
RS_REGISTER_METHOD(GameController, IncrementMoney)
RS_REGISTER_METHOD(GameController, UpdateHighScore)
RS_REGISTER_METHOD(GameController, SwitchMode)
