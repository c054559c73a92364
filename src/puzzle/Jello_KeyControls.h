#pragma once
// The puzzle from the keyboard or a pad: an arrow (or the D-pad) rolls the cube beside the gap into
// it — Up the cube below the gap, Left the cube to its right, and so on — through the same roll as
// a swipe on that cube. On the board's object, beside the grid. While a panel covers the screen
// the keys are the panel's.
#include "platform/core/Behaviour.h"

class Jello_KeyControls : public rs::Behaviour {
public:
    void OnFrame() override;
};
