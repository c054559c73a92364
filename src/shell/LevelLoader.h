#pragma once
// Beside the boot scene's GameController: sends the player on to the last played scene.
#include "platform/core/Behaviour.h"

class LevelLoader : public rs::Behaviour {
public:
    // Loads the scene stored under "LastScene". A stored index that is not a playable scene of the
    // build (a stale save, a shrunk build) is reported and scene 1 loads instead, so the boot scene
    // can never reload itself in a loop.
    void LoadLevel();
};
