/*
 * Counts how long the board stays quiet and, once the wait is long enough, runs a routine that
 * squashes one cube beside the gap. The cube is chosen from the grid's model alone, by trying each
 * neighbour's move on paper without touching the board. The per-frame check and the routine share
 * hintedCube and restScale_, so a wobble cut short by a busy board, by play ending or by this
 * behaviour being disabled can still be undone.
 */
#include "puzzle/Jello_Hint.h"

#include <cmath>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "puzzle/Huvo_GameController.h"
#include "puzzle/Jello_Controller.h"
#include "puzzle/Jello_Grid.h"

using namespace rs;

void Jello_Hint::Reflect(Fields& f) {
    f("idleSeconds", idleSeconds)("wobbleSeconds", wobbleSeconds)("wobbleAmount", wobbleAmount)("hintedCube", hintedCube);
}

std::string Jello_Hint::ValidateFields() const {
    if (!(idleSeconds > 0)) return "idleSeconds: must be above 0";
    if (!(wobbleSeconds > 0)) return "wobbleSeconds: must be above 0";
    if (!(wobbleAmount >= 0 && wobbleAmount <= 0.5f)) return "wobbleAmount: must be within 0..0.5";
    return {};
}

void Jello_Hint::OnFrame() {
    const Jello_Grid* grid = Jello_Grid::Instance.Get();
    const Huvo_GameController* level = Huvo_GameController::Instance.Get();
    if (!grid || grid->IsBusy() || (level && !level->isGameplay)) {
        idle_ = 0;
        StopWobble();
        return;
    }
    idle_ += Time::step();
    // idle_ restarts when a wobble starts, not when it ends, so with 5 s and 0.8 s a waiting
    // player sees hints begin about 5 s apart.
    if (idle_ < idleSeconds || wobble_.IsRunning()) return;
    idle_ = 0;
    if (SceneObject* cube = FindHintCube()) wobble_ = StartRoutine(Wobble(cube));
}

void Jello_Hint::OnDisable() { StopWobble(); }

SceneObject* Jello_Hint::FindHintCube() const {
    const Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid) return nullptr;
    const int er = grid->emptySlotRow, ec = grid->emptySlotColumn;
    if (grid->isSlotOccupied(er, ec)) return nullptr;
    // Reads the board as it would stand after the move: the gap holds the moving colour and the
    // cell the cube left is empty.
    auto colorAt = [&](int r, int c, int fromR, int fromC, JelloColor moving) {
        if (r == er && c == ec) return moving;
        if (r == fromR && c == fromC) return JelloColor::None;
        auto rec = grid->FindCubeInGrid(r, c);
        return rec ? rec->color : JelloColor::None;
    };
    // Whether moving the cube at (fromR, fromC) into the empty slot lines up three there.
    auto makesLine = [&](int fromR, int fromC, JelloColor color) {
        // Empty cells read as None, so a cube without a colour would match them.
        if (color == JelloColor::None) return false;
        for (auto [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}}) {
            // The moving cube counts as one, and the break ends one direction only: a gap at
            // column 2 with the same colour at columns 1 and 3 gives 1 + 1 + 1 = 3.
            int run = 1;
            for (int s : {1, -1})
                for (int k = 1; k < 3; ++k) {
                    const int r = er + s * k * dr, c = ec + s * k * dc;
                    if (!grid->InBoard(r, c) || colorAt(r, c, fromR, fromC, color) != color) break;
                    ++run;
                }
            if (run >= 3) return true;
        }
        return false;
    };
    SceneObject* first = nullptr;
    for (auto [dr, dc] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
        auto rec = grid->FindCubeInGrid(er + dr, ec + dc);
        if (!rec || !rec->HasCube()) continue;
        SceneObject* cube = rec->cube.Get();
        if (makesLine(rec->row, rec->column, rec->color)) return cube;
        if (!first) first = cube;
    }
    return first;
}

Routine Jello_Hint::Wobble(Ref<SceneObject> cube) {
    hintedCube = cube;
    restScale_ = cube->transform()->localScale();
    float t = 0;
    while (t < wobbleSeconds) {
        SceneObject* g = cube.Get();
        if (!g) co_return;
        // Two squashes, fading out.
        const float phase = t / wobbleSeconds;
        // At an eighth of the time the sine peaks: s = 0.12 * 0.875 = 0.105, so the height shrinks
        // to 0.895 and the width grows to 1.0525.
        const float s = wobbleAmount * std::sin(phase * 4 * math::kPi) * (1 - phase);
        g->transform()->SetLocalScale(restScale_ * Vec3(1 + s * 0.5f, 1 - s, 1 + s * 0.5f));
        t += Time::step();
        co_await WaitFrame();
    }
    if (SceneObject* g = cube.Get()) g->transform()->SetLocalScale(restScale_);
    hintedCube = nullptr;
}

void Jello_Hint::StopWobble() {
    if (!wobble_.IsRunning()) return;
    wobble_.Stop();
    // A stopped routine never reaches its own restore, so the scale is put back here.
    if (SceneObject* g = hintedCube.Get()) g->transform()->SetLocalScale(restScale_);
    hintedCube = nullptr;
}

RS_REGISTER_TYPE(Jello_Hint)
