/*
 * Plays the puzzle as a state machine that does at most one thing with the pointer per call. While
 * looking or settling, BeforeStep first checks for the NEXT button, then has ReadBoard rebuild the
 * grid from world positions. Once that reading has stayed the same long enough, ChooseMove ranks
 * the cubes beside the free cell and the swipe is pressed. The following call releases it, and the
 * board must come to rest again before another move. Nothing about the board is kept between calls
 * except a position sum and the last move, so every decision rests on what the scene shows now.
 */
#include "autoplay/PuzzlePlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "autoplay/Screen.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Material.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"
#include "puzzle/Grid_Slot.h"
#include "puzzle/Jello_Controller.h"

namespace rs {

namespace {
constexpr float kSwipePixels = 80;   // length of a swipe on the screen
constexpr int kStillFrames = 8;      // a board this long at rest is settled
constexpr float kAligned = 0.05f;    // world units a resting cube may sit off its cell centre
constexpr float kCubeHeight = 1.0f;  // a resting cube's centre above its tile

Vec2 ToScreen(const Vec3& world) {
    const Vec3 s = Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

// The level number the HUD's current-level badge shows, or 0 when it does not show.
int ShownLevel(Engine& engine) {
    // A missing badge, a missing label and text that std::stoi cannot read all end as 0, which the
    // caller takes as "keep the last known level".
    SceneObject* badge = engine.Find("CurrentLevel");
    const Text* label = badge ? badge->GetBehaviourInDescendants<Text>() : nullptr;
    if (!label) return 0;
    try {
        return std::stoi(label->text);
    } catch (const std::exception&) {
        return 0;
    }
}

// Counts the start cell too, so the result is at least 1. The bounds are tested before At, which
// does no checking of its own.
int LineLength(const PuzzlePlayer::Board& b, int r, int c, int dr, int dc) {
    const int colour = b.At(r, c);
    int n = 0;
    while (r >= 0 && r < b.rows && c >= 0 && c < b.columns && b.At(r, c) == colour) {
        ++n;
        r += dr;
        c += dc;
    }
    return n;
}
}  // namespace

bool PuzzlePlayer::HasLine(const Board& b) {
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < b.columns; ++c) {
            if (b.At(r, c) < 0) continue;
            // Looking only right and down is enough, because every run is also measured from its
            // leftmost or topmost cell.
            if (LineLength(b, r, c, 0, 1) >= 3 || LineLength(b, r, c, 1, 0) >= 3) return true;
        }
    return false;
}

bool PuzzlePlayer::ChooseMove(const Board& board, int er, int ec, int lastRow, int lastColumn, uint32_t roll,
                              int& fromRow, int& fromColumn) {
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    struct Option {
        int r, c, rank;  // rank: 3 makes a line, 2 sets one up, 1 any other, 0 undoes the last move
    };
    std::vector<Option> options;
    for (const auto& s : kSteps) {
        const int r = er + s[0], c = ec + s[1];
        if (r < 0 || r >= board.rows || c < 0 || c >= board.columns || board.At(r, c) < 0) continue;
        // The move is tried on a copy: the cube goes into the free cell and its old cell becomes
        // the free one.
        Board after = board;
        after.At(er, ec) = after.At(r, c);
        after.At(r, c) = -1;
        int rank = (r == lastRow && c == lastColumn) ? 0 : 1;
        if (HasLine(after)) {
            rank = 3;
        } else {
            // Looks one move further, at the cubes around the newly freed cell. The cube just
            // moved is among them, but rolling it back only restores the starting board.
            for (const auto& t : kSteps) {
                const int r2 = r + t[0], c2 = c + t[1];
                if (r2 < 0 || r2 >= board.rows || c2 < 0 || c2 >= board.columns || after.At(r2, c2) < 0) continue;
                Board next = after;
                next.At(r, c) = next.At(r2, c2);
                next.At(r2, c2) = -1;
                // This can lift an undo from 0 to 2, so going back is avoided only when it leads
                // to nothing.
                if (HasLine(next)) rank = std::max(rank, 2);
            }
        }
        options.push_back({r, c, rank});
    }
    if (options.empty()) return false;
    int best = 0;
    for (const Option& o : options) best = std::max(best, o.rank);
    std::vector<Option> top;
    for (const Option& o : options)
        if (o.rank == best) top.push_back(o);
    // At least one option has the best rank, so the modulo never divides by zero. With ranks 2, 1,
    // 2 the list holds two entries, and a roll of 7 picks index 1, the second.
    const Option& pick = top[roll % top.size()];
    fromRow = pick.r;
    fromColumn = pick.c;
    return true;
}

PuzzlePlayer::Seen PuzzlePlayer::ReadBoard(Engine& engine) const {
    Seen seen;
    std::vector<Vec3> tiles;
    for (Grid_Slot* t : engine.FindAll<Grid_Slot>()) tiles.push_back(t->sceneObject()->transform()->position());
    if (tiles.empty() || !Camera::Main()) return seen;
    float minX = tiles[0].x, minZ = tiles[0].z, spacing = 0;
    for (const Vec3& p : tiles) {
        minX = std::min(minX, p.x);
        minZ = std::min(minZ, p.z);
    }
    for (const Vec3& a : tiles)
        for (const Vec3& b : tiles) {
            // Takes the larger axis distance, so a diagonal neighbour counts the same as a side
            // one: tiles 2 apart on both axes give 2. The 0.5 limit below skips a tile compared
            // with itself.
            const float d = std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
            if (d > 0.5f && (spacing == 0 || d < spacing)) spacing = d;
        }
    if (spacing == 0) spacing = 2;  // a one-cell board: any spacing reads it
    int rows = 0, columns = 0;
    for (const Vec3& p : tiles) {
        rows = std::max(rows, static_cast<int>(std::lround((p.z - minZ) / spacing)) + 1);
        columns = std::max(columns, static_cast<int>(std::lround((p.x - minX) / spacing)) + 1);
    }
    // The grid must be a full rectangle. If tiles span 3 rows and 3 columns but only 8 exist, 9
    // differs from 8 and the reading is refused.
    if (rows * columns != static_cast<int>(tiles.size())) return seen;  // tiles still being laid
    seen.board.rows = rows;
    seen.board.columns = columns;
    seen.board.cells.assign(static_cast<size_t>(rows * columns), -1);
    seen.cubeAt.assign(seen.board.cells.size(), Vec3(0));
    const float tileY = tiles[0].y;

    std::vector<Color> colours;  // the colours seen so far; a cube's id is its colour's index
    int cubes = 0;
    for (Jello_Controller* cube : engine.FindAll<Jello_Controller>()) {
        const Vec3 p = cube->sceneObject()->transform()->position();
        // Unequal weights make a step along x change the sum differently from the same step along
        // z. An early return leaves a partial sum, which does no harm because a reading that is
        // not ok restarts the still count anyway.
        seen.snapshot += p.x + 3.1f * p.y + 7.3f * p.z;
        const float fc = (p.x - minX) / spacing, fr = (p.z - minZ) / spacing;
        const int c = static_cast<int>(std::lround(fc)), r = static_cast<int>(std::lround(fr));
        if (r < 0 || r >= rows || c < 0 || c >= columns) return seen;
        // Multiplying by the spacing turns the cell fraction back into world units. With a spacing
        // of 2, a cube 0.1 off centre gives a fraction of 0.05, then 0.1 again, and is refused.
        if (std::abs(fc - static_cast<float>(c)) * spacing > kAligned ||
            std::abs(fr - static_cast<float>(r)) * spacing > kAligned || std::abs(p.y - tileY - kCubeHeight) > kAligned)
            return seen;  // on its way somewhere
        // Two cubes rounding to one cell mean the board is not at rest.
        if (seen.board.At(r, c) >= 0) return seen;
        Color shown = Color::White();
        if (auto* renderer = cube->sceneObject()->GetBehaviour<MeshRenderer>())
            if (Material* m = renderer->material()) shown = m->color();
        // Ids follow the order in which cubes are found, so they can be compared only within one
        // reading.
        int id = -1;
        for (size_t i = 0; i < colours.size(); ++i)
            if (std::abs(colours[i].r - shown.r) + std::abs(colours[i].g - shown.g) + std::abs(colours[i].b - shown.b) <
                0.05f)
                id = static_cast<int>(i);
        if (id < 0) {
            id = static_cast<int>(colours.size());
            colours.push_back(shown);
        }
        seen.board.At(r, c) = id;
        seen.cubeAt[static_cast<size_t>(r * columns + c)] = p;
        ++cubes;
    }
    // As no cell holds two cubes, this count leaves exactly one free cell for the scan below.
    if (cubes != rows * columns - 1) return seen;  // a refill is still to come
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (seen.board.At(r, c) < 0) {
                seen.emptyRow = r;
                seen.emptyColumn = c;
            }
    seen.ok = true;
    return seen;
}

uint32_t PuzzlePlayer::NextRoll() {
    // A xorshift step: a non-zero state never becomes zero, so the seed must not be zero. The
    // fixed seed gives each new player the same sequence of rolls.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
}

void PuzzlePlayer::BeforeStep(Engine& engine) {
    InputState& input = engine.input();
    if (wait_ > 0) {
        --wait_;
        return;
    }
    switch (phase_) {
        case Phase::Release:
            // The press came in the previous call, so the swipe spans two frames.
            input.PointerMove(swipeTo_);
            input.PointerRelease(swipeTo_);
            phase_ = Phase::Settle;
            wait_ = 3;
            stillFrames_ = 0;
            return;
        case Phase::PressNext:
            input.PointerPress(nextAt_);
            phase_ = Phase::ReleaseNext;
            return;
        case Phase::ReleaseNext:
            input.PointerRelease(nextAt_);
            phase_ = Phase::AfterNext;
            wait_ = 10;
            return;
        case Phase::AfterNext:
            // Still showing: the press was missed (or the scene has not reloaded yet); try again.
            phase_ = VisibleButton(engine, "NEXT") ? Phase::PressNext : Phase::Look;
            stillFrames_ = 0;
            // The next board has no move to undo, and -1 matches no cell.
            lastFromRow_ = lastFromColumn_ = -1;
            return;
        case Phase::Look:
        case Phase::Settle:
            break;
    }

    if (UiRect* next = VisibleButton(engine, "NEXT")) {
        // Counted once per panel, since a retried press goes from AfterNext straight to PressNext
        // without passing here.
        ++levelsWon_;
        out_ << "puzzle: level " << level_ << " won at " << engine.time().time << " s (frame "
             << engine.time().frameCount << ", " << movesMade_ << " moves)" << std::endl;
        nextAt_ = next->GetScreenRect().center();
        phase_ = Phase::PressNext;
        wait_ = 20;  // let the panel finish appearing, as a person would
        return;
    }

    // The HUD's badge hides with the level-complete panel, so the player remembers it from play.
    if (const int shown = ShownLevel(engine); shown > 0) level_ = shown;
    const Seen seen = ReadBoard(engine);
    // The first reading that differs only sets the reference; kStillFrames equal ones must follow
    // it.
    if (!seen.ok || seen.snapshot != lastSnapshot_) {
        lastSnapshot_ = seen.snapshot;
        stillFrames_ = 0;
        return;
    }
    if (++stillFrames_ < kStillFrames) return;

    int fr = -1, fc = -1;
    if (!ChooseMove(seen.board, seen.emptyRow, seen.emptyColumn, lastFromRow_, lastFromColumn_, NextRoll(), fr, fc))
        return;
    // After this move the cube stands in the free cell; moving it back is the undo.
    lastFromRow_ = seen.emptyRow;
    lastFromColumn_ = seen.emptyColumn;
    const Vec3 cube = seen.cubeAt[static_cast<size_t>(fr * seen.board.columns + fc)];
    swipeFrom_ = ToScreen(cube + Vec3(0, 0.9f, 0));  // the top face faces the camera
    // The free cell is a direct neighbour, so this has length 1. A cube in column 0 with column 1
    // free gives (1, 0), a swipe of 80 pixels along x.
    const Vec2 dir(static_cast<float>(seen.emptyColumn - fc), static_cast<float>(seen.emptyRow - fr));
    swipeTo_ = swipeFrom_ + dir * kSwipePixels;
    input.PointerPress(swipeFrom_);
    ++movesMade_;
    phase_ = Phase::Release;
    stillFrames_ = 0;
}

}  // namespace rs
