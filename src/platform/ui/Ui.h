#pragma once
// The UI as game code and the other platform services ask about it.
//
//   if (Input::PointerPressed() && !Ui::IsPointerOverUi()) { ...a press on the world... }
//
// IsPointerOverUi() is true from the frame a press lands on a screen-space widget (a raycast
// target other than a joystick area) until the frame of its release, both included; with no press
// going on it tells whether the pointer is over such a widget. The UI handles presses in the
// pointer stage before the physics system, so the answer is already set for the physics pointer
// hooks of the same frame and for every OnFrame.
#include "platform/core/Math.h"

namespace rs {

class Graphic;

struct Ui {
    static bool IsPointerOverUi();
    static bool IsPointerOverUi(Vec2 screen);
    // The top-most screen-space raycast target at a point, or none.
    static Graphic* RaycastAt(Vec2 screen);
};

}  // namespace rs
