#pragma once
// How the game window opens, and where it was left: the runner keeps the placement in the
// preference store and opens the next window there.
#include <string>

namespace rs {

struct WindowSettings {
    static constexpr int kCentred = -1000000;

    std::string title = "Roadside Garage";
    int width = 540;   // screen points
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;  // where the driver allows it
    // Screen points of the top-left corner; kCentred centres the window. A place no display shows
    // enough of (a monitor since unplugged) centres it too, and a size above the display's is
    // brought within it.
    int x = kCentred;
    int y = kCentred;
};

// Where a window is in windowed mode, in screen points.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace rs
