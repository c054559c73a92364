#include "autoplay/Autoplay.h"

#include "platform/core/Engine.h"
#include "puzzle/Grid_Slot.h"

namespace rs {

void Autoplay::BeforeStep(Engine& engine) {
    // The puzzle board is what a person sees in the puzzle: floor tiles on the screen.
    if (engine.FindObjectOfType<Grid_Slot>()) {
        framesUnknown_ = 0;
        puzzle_.BeforeStep(engine);
        return;
    }
    // The garage player is not written yet; say so once rather than sit silently.
    if (++framesUnknown_ == 120) out_ << "autoplay: no player for this scene yet; watching only" << std::endl;
}

}  // namespace rs
