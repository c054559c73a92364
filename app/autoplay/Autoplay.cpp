/*
 * Picks, from what the loaded scene contains, which of two automatic players acts in a frame, and
 * gathers figures for a closing report. The run loop calls BeforeStep ahead of each engine step,
 * and the chosen player acts there. Report reads the totals both players leave behind and counts
 * objects once more, so it needs the engine still alive.
 */
#include "autoplay/Autoplay.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Engine.h"
#include "puzzle/Grid_Slot.h"
#include "service/Vexa_PlayerServiceController.h"

namespace rs {

namespace {
long CountObjects(Engine& engine) {
    long n = 0;
    engine.VisitAll(true, [&](SceneObject*) {
        ++n;
        return true;
    });
    return n;
}
}  // namespace

void Autoplay::BeforeStep(Engine& engine) {
    // What a person sees: floor tiles of the puzzle board, or the tow truck in the garage. Looked
    // at again when the scene changes, and each frame while neither shows (the boot scene).
    Playing now = playing_;
    // Starting again from None keeps the last scene's player from acting in one that shows neither
    // sign. The board is looked for first, so it wins if both are present.
    if (&engine.scene() != scene_ || now == Playing::None) {
        scene_ = &engine.scene();
        now = Playing::None;
        if (engine.FindFirst<Grid_Slot>())
            now = Playing::Puzzle;
        else if (Vexa_PlayerServiceController::Instance && engine.FindFirstWithTag("Player"))
            now = Playing::Garage;
    }
    if (now != playing_) {
        if (playing_ == Playing::Garage) garage_.Abandon(engine);
        playing_ = now;
        // A negative count means not taken yet: the baseline is set once, in the first scene with
        // a player, and later scene changes keep it.
        if (now != Playing::None && objectsAtStart_ < 0) objectsAtStart_ = CountObjects(engine);
    }
    switch (now) {
        case Playing::Puzzle:
            framesUnknown_ = 0;
            puzzle_.BeforeStep(engine);
            break;
        case Playing::Garage:
            framesUnknown_ = 0;
            garage_.BeforeStep(engine);
            if (garage_.stepReached != stepCounted_) {
                stepCounted_ = garage_.stepReached;
                // Count and peak restart together, so the peak covers the latest step only.
                // framesPlayed_ runs on, so the next sample comes 1 to 600 garage frames later.
                objectsAtStep_ = objectsPeakSinceStep_ = CountObjects(engine);
            } else if (++framesPlayed_ % 600 == 0) {
                objectsPeakSinceStep_ = std::max(objectsPeakSinceStep_, CountObjects(engine));
            }
            break;
        case Playing::None:
            // Testing for equality prints this once per unbroken stretch without a player, 2 s in
            // at 60 steps a second.
            if (++framesUnknown_ == 120) out_ << "autoplay: no player for this scene; watching only" << std::endl;
            break;
    }
}

void Autoplay::Report(Engine& engine) {
    if (garage_.stepReached >= 0) {
        char reached[64];
        if (garage_.stepReached > garage_.stepAtStart)
            std::snprintf(reached, sizeof reached, "step %d reached at %.1f s", garage_.stepReached, garage_.stepReachedAt);
        else
            std::snprintf(reached, sizeof reached, "still at step %d, where the save began", garage_.stepReached);
        char line[256];
        std::snprintf(line, sizeof line, "autoplay: garage: %s; customers served %d; income earned $%lld; %d decisions",
                      reached, garage_.customersServed, static_cast<long long>(garage_.incomeEarned), garage_.decisions);
        out_ << line << std::endl;
    }
    if (puzzle_.levelsWon() > 0)
        out_ << "autoplay: puzzle: " << puzzle_.levelsWon() << " levels won in " << puzzle_.movesMade() << " moves"
             << std::endl;
    if (objectsAtStart_ >= 0) {
        out_ << "autoplay: objects alive: " << objectsAtStart_ << " at the start, ";
        // Still negative when the garage was never played, so there are no step figures to show.
        if (stepCounted_ >= 0)
            out_ << objectsAtStep_ << " when step " << stepCounted_ << " was reached, at most " << objectsPeakSinceStep_
                 << " since, ";
        out_ << CountObjects(engine) << " at the end" << std::endl;
    }
}

}  // namespace rs
