#pragma once
// The built-in player of the cube puzzle. It plays like a person: it reads the board off the
// scene (where the floor tiles and cubes stand, the colour each cube shows, which tile is free),
// picks a move, swipes it with the pointer from the cube's place on the screen, waits for the
// board to come to rest, and when the level-complete panel shows presses its NEXT button. It
// never calls a game operation or writes game state.
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/core/Math.h"

namespace rs {

class Engine;

class PuzzlePlayer {
public:
    explicit PuzzlePlayer(std::ostream& out) : out_(out) {}

    // Looks at the scene and gives this frame's pointer input; call before every engine step.
    void BeforeStep(Engine& engine);

    int levelsWon() const { return levelsWon_; }
    int movesMade() const { return movesMade_; }

    // A board as the player sees it: colour ids per cell (row-major, -1 = no cube).
    struct Board {
        int rows = 0, columns = 0;
        std::vector<int> cells;
        int At(int r, int c) const { return cells[static_cast<size_t>(r * columns + c)]; }
        int& At(int r, int c) { return cells[static_cast<size_t>(r * columns + c)]; }
    };
    // True when some row or column holds three or more cubes of one colour in a row.
    static bool HasLine(const Board& board);
    // The neighbour (row, column) of the free cell to roll into it, chosen to make a line now,
    // else to make one possible next move, else any move but undoing `lastFrom` (-1: none).
    // `roll` picks among equal choices. False when no cube can move.
    static bool ChooseMove(const Board& board, int emptyRow, int emptyColumn, int lastFromRow, int lastFromColumn,
                           uint32_t roll, int& fromRow, int& fromColumn);

private:
    enum class Phase { Look, Release, Settle, PressNext, ReleaseNext, AfterNext };

    struct Seen {
        bool ok = false;  // a settled, readable board
        Board board;
        int emptyRow = -1, emptyColumn = -1;
        std::vector<Vec3> cubeAt;  // world position of each cell's cube (row-major)
        float snapshot = 0;        // sum of cube coordinates, to tell a still board from a moving one
    };
    Seen ReadBoard(Engine& engine) const;
    uint32_t NextRoll();

    std::ostream& out_;
    Phase phase_ = Phase::Look;
    int wait_ = 0;            // frames still to wait in this phase
    int stillFrames_ = 0;     // frames the board has looked the same and settled
    float lastSnapshot_ = 0;
    Vec2 swipeFrom_{0}, swipeTo_{0}, nextAt_{0};
    int lastFromRow_ = -1, lastFromColumn_ = -1;
    int level_ = 0;           // the level number last seen on the HUD
    int levelsWon_ = 0;
    int movesMade_ = 0;
    uint32_t rng_ = 0x9e3779b9u;  // the player's own choices; never the game's generator
};

}  // namespace rs
