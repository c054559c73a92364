#pragma once
// Decides when frames run long enough, for long enough, that the renderer should draw less.
// It looks at the median of a window of whole-frame times, so a hitch (a scene load, a shader
// compiled on first use, the window dragged) never counts, and a steady shortfall always does.
#include <algorithm>
#include <array>

namespace rs::detail {

class QualityGovernor {
public:
    static constexpr int kWindow = 90;  // frames: a second and a half at 60 fps

    // A frame is long when it misses the game's frame rate, 60 fps when unset (an unthrottled
    // run, or one asking for more, is not asked for more than a 60 Hz display shows). The
    // hundredth allowed over is for timing jitter round a display's refresh: with vsync, a
    // frame that misses it waits for the next and takes twice as long.
    static double LongFrame(int targetFrameRate) {
        const int rate = targetFrameRate > 0 ? std::min(targetFrameRate, 60) : 60;
        return 1.01 / rate;
    }

    // One whole frame's time, seconds. True when the quality should step down now; the window
    // then starts afresh, so the next step needs as long again at the new quality.
    bool Record(double seconds, double longFrame = LongFrame(60)) {
        samples_[static_cast<size_t>(count_++)] = static_cast<float>(seconds);
        if (count_ < kWindow) return false;
        count_ = 0;
        std::array<float, kWindow> sorted = samples_;
        std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
        lastMedian_ = sorted[kWindow / 2];
        return lastMedian_ > longFrame;
    }
    void Reset() { count_ = 0; }
    // The median of the last full window, seconds (0 before one).
    double lastMedian() const { return lastMedian_; }

private:
    std::array<float, kWindow> samples_{};
    int count_ = 0;
    double lastMedian_ = 0;
};

}  // namespace rs::detail
