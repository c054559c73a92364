/*
 * Turns the shell's level number into a board, a target and a running score. OnEnable hooks
 * InitializeLevel to the shell's level-load event, and the setup there depends on its order: level
 * settings, random state, colours, grid size and target, then the reset score and the board. After
 * that IncrementScore drives the progress bar and decides the win from the score and the move
 * count. The grid, the shell and the UI are reached through their Instance references, and each is
 * checked before use because a scene may lack it.
 */
#include "puzzle/Huvo_GameController.h"

#include <algorithm>
#include <string>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/Jello_Grid.h"
#include "puzzle/Jello_Sounds.h"
#include "shell/GameController.h"
#include "shell/UIController.h"

using namespace rs;

Ref<Huvo_GameController> Huvo_GameController::Instance;

namespace {
// The near end of the camera's travel: where it looks at a board whose longer side is 2.
const Vec3 kNearCamera{0, 17.5f, -5};
}  // namespace

void Huvo_GameController::Reflect(Fields& f) {
    f("targetScore", targetScore)("currentScore", currentScore)("incrementRate", incrementRate)("isGameplay", isGameplay)("movesTaken", movesTaken)(
        "colorsUsed", colorsUsed)("currentLvlTxt", currentLvlTxt)("nextLvlTxt", nextLvlTxt)("maxRows", maxRows)(
        "maxColumns", maxColumns)("maxColors", maxColors)("allColors", allColors)("availableColors", availableColors);
}

// Reflect exposes these constants as fields, so scene data could carry other numbers; the message
// names the group that differs. The checks stop at the first mismatch.
std::string Huvo_GameController::ValidateFields() const {
    if (incrementRate != 20) return "incrementRate: the points per removed cube are a constant (20), not scene data";
    if (maxRows != 5 || maxColumns != 5 || maxColors != 4)
        return "maxRows, maxColumns, maxColors: the level table's limits are constants (5, 5, 4), not scene data";
    return {};
}

void Huvo_GameController::OnCreate() { Instance = this; }

void Huvo_GameController::OnEnable() {
    // Once per scene: enabling again must not build the board a second time on the level load.
    if (listening_) return;
    GameController* shell = GameController::Instance.Get();
    if (!shell) {
        Log::Error("Huvo_GameController: no GameController in the scene to raise OnLevelLoad; the level is not built");
        // `listening_` stays false here, so a later enable tries again.
        return;
    }
    shell->OnLevelLoad.AddListener(this, &Huvo_GameController::InitializeLevel);
    listening_ = true;
}

// Picks a row by level range, then cuts it to the limits. The branches are tested in rising order,
// so each one only needs its upper bound.
Huvo_GameController::LevelSettings Huvo_GameController::LevelFor(int level) const {
    LevelSettings s;
    const int L = level;
    if (L == 1) {
        s = {2, 3, 2, 50};
    } else if (L <= 4) {
        // Targets here are 120, 140 and 160 for levels 2 to 4. A level of -4 or lower would bring
        // the target to zero or below, which UpdateProgressBar allows for.
        s = {2, 3, 2, 20 * L + 80};
    } else if (L <= 9) {
        // Columns grow from 3 at level 5 to 7 at level 9; the limit below holds levels 8 and 9 at
        // 5.
        s = {3, L - 2, 3, 30 * L + 150};
    } else if (L <= 24) {
        // Integer division steps the colours every five levels: 3 for levels 10 to 14, 4 for 15 to
        // 19, and 5 from 20, which the limit cuts to 4.
        s = {4, 4, (L - 10) / 5 + 3, 40 * L + 100};
    } else if (L <= 49) {
        s = {5, 5, (L - 25) / 10 + 4, 50 * L - 350};
    } else {
        // Levels ending in 0 have the steepest target and those ending in 5 the mildest: level 50
        // needs 2500, level 51 needs 2060 and level 55 needs 2100.
        const int target = L % 10 == 0 ? 60 * L - 500 : L % 10 == 5 ? 60 * L - 1200 : 60 * L - 1000;
        s = {6, 6, 6, target};
    }
    s.rows = std::min(s.rows, maxRows);
    s.columns = std::min(s.columns, maxColumns);
    s.colors = std::min(s.colors, maxColors);
    return s;
}

void Huvo_GameController::InitializeLevel() {
    GameController* shell = GameController::Instance.Get();
    const int level = shell ? shell->progressedLevels : 1;
    UpdateLevelTxt(level);
    const LevelSettings s = LevelFor(level);
    // Must be set before InitializeColors, which takes this many colours from the shuffled list.
    colorsUsed = s.colors;
    // The board is drawn from the running random state mixed with the level, so levels of one size
    // (1 to 4 are all 2 x 3) start from boards of their own even in a fresh start from the same
    // seed, and a seeded run still plays the same boards.
    Random::InitState(Random::Source().NextU32() ^ (static_cast<uint32_t>(level) * 0x9E3779B1u));
    PositionCamera(s.rows, s.columns);
    InitializeColors();
    SetupLevel(s.rows, s.columns, s.targetScore);
    StartLevel();
}

void Huvo_GameController::UpdateLevelTxt(int level) {
    if (Text* t = currentLvlTxt.Get()) t->text = std::to_string(level);
    if (Text* t = nextLvlTxt.Get()) t->text = std::to_string(level + 1);
}

// Slides the camera between kNearCamera and the position it has on entry, which serves as the far
// end. A 2 x 3 board gives t = 1/3, and a longer side of 5 gives 1 and leaves the camera in place.
// A second call in the same scene would start from the moved position, not the original one.
void Huvo_GameController::PositionCamera(int rows, int columns) {
    Camera* camera = Camera::Main();
    if (!camera) return;
    float t = maxRows == 2 ? 0.0f
                           : static_cast<float>(std::max(rows, columns) - 2) / static_cast<float>(maxRows - 2);
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec3 placed = camera->transform()->position();
    camera->transform()->SetPosition(kNearCamera + (placed - kNearCamera) * t);
}

void Huvo_GameController::InitializeColors() {
    allColors = {JelloColor::Red, JelloColor::Blue, JelloColor::Green, JelloColor::Purple};
    allColors = Shuffle(allColors);
    // The count is held between 0 and the list's size, so the iterator range below stays inside
    // the list.
    const size_t n = std::min(allColors.size(), static_cast<size_t>(std::max(colorsUsed, 0)));
    availableColors.assign(allColors.begin(), allColors.begin() + static_cast<std::ptrdiff_t>(n));
}

// InitializeLevel passes the row count as `gridWidth` and the column count as `gridHeight`. The
// target is set even without a grid.
void Huvo_GameController::SetupLevel(int gridWidth, int gridHeight, int _targetScore) {
    if (Jello_Grid* grid = Jello_Grid::Instance.Get())
        grid->SetupGrid(gridWidth, gridHeight);
    else
        Log::Error("Huvo_GameController: no Jello_Grid in the scene to build the board");
    targetScore = _targetScore;
}

// Runs after SetupLevel: the progress bar divides by the new target, and the grid needs its size
// before it generates cubes.
void Huvo_GameController::StartLevel() {
    currentScore = 0;
    movesTaken = 0;
    UpdateProgressBar();
    if (Jello_Grid* grid = Jello_Grid::Instance.Get()) grid->GenerateGrid();
}

void Huvo_GameController::UpdateProgressBar() {
    UIController* ui = UIController::Instance.Get();
    Image* bar = ui ? ui->progressBarFill.Get() : nullptr;
    if (!bar) return;
    // A target at or below zero (only from a corrupt saved level) counts as reached, rather than
    // dividing by zero.
    bar->fillAmount = targetScore > 0 ? static_cast<float>(currentScore) / static_cast<float>(targetScore) : 1.0f;
}

void Huvo_GameController::IncrementScore() {
    currentScore += incrementRate;
    UpdateProgressBar();
    // Cubes removed after the win still add to the score, but the `isGameplay` test keeps the
    // panel and the sound to a single win. With a target of 50 and 20 points a cube, the third
    // cube wins at 60.
    if (currentScore >= targetScore && isGameplay) {
        if (UIController* ui = UIController::Instance.Get())
            ui->ActivateLevelComplete(true, StarsFor(targetScore, movesTaken));
        Jello_Sounds::PlayWin();
        isGameplay = false;
    }
}

int Huvo_GameController::StarsFor(int target, int moves) {
    // Adding 59 rounds the integer division up: a target of 180 gives par 3, so up to 6 moves earn
    // three stars and up to 12 earn two. The floor of 1 keeps par positive for a zero or negative
    // target.
    const int par = std::max(1, (target + 59) / 60);
    if (moves <= 2 * par) return 3;
    if (moves <= 4 * par) return 2;
    return 1;
}

void Huvo_GameController::NextLevel() {
    GameController* shell = GameController::Instance.Get();
    if (!shell) {
        Log::Error("Huvo_GameController.NextLevel: no GameController to save the level");
        return;
    }
    // The number must go up before SaveGameData and the restart, so that the saved data and the
    // reloaded scene both see the new level.
    shell->progressedLevels = shell->progressedLevels + 1;
    shell->SaveGameData();
    // The finished level is the player's progress: it goes to disk now, not only at a clean quit.
    Preferences::Save();
    shell->RestartLevel();
}

RS_REGISTER_TYPE(Huvo_GameController)
RS_REGISTER_METHOD(Huvo_GameController, InitializeLevel)
RS_REGISTER_METHOD(Huvo_GameController, IncrementScore)
RS_REGISTER_METHOD(Huvo_GameController, NextLevel)
