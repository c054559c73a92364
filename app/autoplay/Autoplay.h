#pragma once
// The built-in player the runner drives with `--autoplay`: each frame it looks at the scene on
// show and hands the frame's input to the player of that scene. It only gives input, as a person
// would; progress goes to `out`, one line per step reached.
#include <ostream>

#include "autoplay/GaragePlayer.h"
#include "autoplay/PuzzlePlayer.h"

namespace rs {

class Engine;
class Scene;

class Autoplay {
public:
    explicit Autoplay(std::ostream& out) : out_(out), puzzle_(out), garage_(&out) {}

    // Call before every engine step.
    void BeforeStep(Engine& engine);
    // A summary of the run so far: what was reached, and the objects alive against the first
    // frame the player played.
    void Report(Engine& engine);

    const PuzzlePlayer& puzzle() const { return puzzle_; }
    const GaragePlayer& garage() const { return garage_; }

private:
    enum class Playing { None, Puzzle, Garage };

    std::ostream& out_;
    PuzzlePlayer puzzle_;
    GaragePlayer garage_;
    Playing playing_ = Playing::None;
    const Scene* scene_ = nullptr;  // the scene `playing_` was read from
    int framesUnknown_ = 0;    // frames in a scene without a player (the boot scene passes quickly)
    // Game objects alive: on the first frame played, when the furthest step so far was reached,
    // and the most seen since (counted every few seconds), to show whether the scene grows.
    long objectsAtStart_ = -1;
    long objectsAtStep_ = -1;
    long objectsPeakSinceStep_ = 0;
    int stepCounted_ = -1;
    int framesPlayed_ = 0;
};

}  // namespace rs
