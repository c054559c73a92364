#pragma once
// The built-in player the runner drives with `--autoplay`: each frame it looks at the scene on
// show and hands the frame's input to the player of that scene. It only gives input, as a person
// would; progress goes to `out`, one line per step reached.
#include <ostream>

#include "autoplay/PuzzlePlayer.h"

namespace rs {

class Engine;

class Autoplay {
public:
    explicit Autoplay(std::ostream& out) : out_(out), puzzle_(out) {}

    // Call before every engine step.
    void BeforeStep(Engine& engine);

    const PuzzlePlayer& puzzle() const { return puzzle_; }

private:
    std::ostream& out_;
    PuzzlePlayer puzzle_;
    int framesUnknown_ = 0;  // frames in a scene without a player (the boot scene passes quickly)
};

}  // namespace rs
