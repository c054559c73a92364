#pragma once
// Runs the levels of the cube puzzle. When the shell has loaded the saved data it reads the level
// number, takes the board size, the colours in play and the target score from the level table,
// places the camera to suit the board, picks the colours and has the grid build the board. Every
// removed cube scores; reaching the target opens the level-complete panel and ends play, and the
// panel's control calls NextLevel, which saves the next level number and reloads the scene.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Random.h"
#include "puzzle/JelloColor.h"

namespace rs {
class Fields;
class Text;
}  // namespace rs

class Huvo_GameController : public rs::Behaviour {
public:
    // One row of the level table after the limits.
    struct LevelSettings {
        int rows = 0;
        int columns = 0;
        int colors = 0;
        int targetScore = 0;
        friend bool operator==(const LevelSettings&, const LevelSettings&) = default;
    };

    static rs::Ref<Huvo_GameController> Instance;

    int targetScore = 1000;      // score that wins the level; set when the level starts
    int currentScore = 0;        // score reached in this level
    int incrementRate = 20;      // points per removed cube; a constant, not scene data
    bool isGameplay = true;      // swipes are taken and the level can be won
    int movesTaken = 0;          // the player's rolls in this level; the stars of a win follow it
    int colorsUsed = 3;          // colours in play; set when the level starts [1..maxColors]
    rs::Ref<rs::Text> currentLvlTxt;  // shows the level number
    rs::Ref<rs::Text> nextLvlTxt;     // shows the level number + 1
    int maxRows = 5;             // constant limits of the level table
    int maxColumns = 5;
    int maxColors = 4;
    std::vector<JelloColor> allColors;        // the four colours in a random order
    std::vector<JelloColor> availableColors;  // the first colorsUsed of them

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnCreate() override;
    void OnEnable() override;

    void InitializeLevel();
    void IncrementScore();
    void NextLevel();

    // Shuffles in place (every order equally likely) and returns the same list.
    template <class T>
    std::vector<T>& Shuffle(std::vector<T>& ts) {
        const int n = static_cast<int>(ts.size());
        if (n <= 1) return ts;
        for (int i = 1; i < n; ++i) {
            const int j = rs::Random::Range(i - 1, n);
            std::swap(ts[static_cast<size_t>(i - 1)], ts[static_cast<size_t>(j)]);
        }
        return ts;
    }

    // The level table for level L (levels below 1 count as the 2..4 row), with the limits applied.
    LevelSettings LevelFor(int level) const;
    // A roll the player started (a swipe into a free cell).
    void CountMove() { ++movesTaken; }
    // Stars for winning a level of `targetScore` in `moves` moves: a move removes at best one line
    // of three (60 points), so par is the target over 60, rounded up; three stars within twice
    // par, two within four times, one beyond.
    static int StarsFor(int targetScore, int moves);

private:
    void UpdateProgressBar();
    void UpdateLevelTxt(int level);
    void PositionCamera(int rows, int columns);
    void SetupLevel(int gridWidth, int gridHeight, int _targetScore);
    void StartLevel();
    void InitializeColors();

    bool listening_ = false;  // InitializeLevel is on the level-load event
};
