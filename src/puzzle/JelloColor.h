#pragma once
// The colour of a puzzle cube and the display colour each one shows.
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

// None marks a cell without a cube; the numbers are part of the game's data.
enum class JelloColor { None = 0, Red = 1, Blue = 2, Green = 3, Purple = 4 };

RS_ENUM_NAMES(JelloColor, "None", "Red", "Blue", "Green", "Purple")

// The display colour (linear RGBA, each 0..1); None and any number outside 1..4 show white.
inline rs::Color JelloDisplayColor(JelloColor c) {
    switch (c) {
        case JelloColor::Red: return {1.0f, 0.23f, 0.18f, 1.0f};
        case JelloColor::Blue: return {0.0f, 0.68f, 1.0f, 1.0f};
        case JelloColor::Green: return {0.5f, 1.0f, 0.0f, 1.0f};
        case JelloColor::Purple: return {0.58f, 0.44f, 0.86f, 1.0f};
        default: return {1.0f, 1.0f, 1.0f, 1.0f};
    }
}
