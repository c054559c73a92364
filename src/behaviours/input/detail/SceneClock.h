#pragma once
// Remembers when the current scene was loaded, so behaviours can read the time since then.
#include "platform/core/System.h"

class SceneClock : public rs::EngineSystem {
public:
    // Made on first use: during a scene's start-up that is the moment of its load.
    explicit SceneClock(rs::Engine& engine);
    void OnSceneLoaded(rs::Scene&) override;

    // Game time since the current scene was loaded (s).
    double TimeSinceLoad() const;
    // The running engine's clock, made if needed.
    static SceneClock& Current();

private:
    double loadedAt_ = 0;
};
