#pragma once
// Work the game hands over "a piece a frame" (money drained into a zone, bundles taken off the
// counter) is paced as at 60 frames a second, so a purchase or a collection takes the same time at
// any frame step: each frame takes as many pieces as its share of game time is worth.
#include <cmath>

namespace economy_detail {

class Paced {
public:
    static constexpr float kPiecesPerSecond = 60;

    // Pieces due for a frame of `step` seconds of game time (0 while paused).
    int Take(float step) {
        owed_ += step * kPiecesPerSecond;
        // A 1/60 s frame is one piece however the sum rounds.
        const int n = static_cast<int>(std::floor(owed_ + 1e-3f));
        owed_ -= static_cast<float>(n);
        return n;
    }

private:
    float owed_ = 0;
};

}  // namespace economy_detail
