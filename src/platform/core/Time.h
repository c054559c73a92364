#pragma once
// Frame timing. Scaled step = real step × time scale; game time is the sum of scaled steps; a
// time scale of 0 pauses physics steps, scaled waits and scaled motion.
#include <cstdint>

namespace rs {

struct TimeState {
    float step = 0;           // scaled step of this frame (s); the fixed step inside physics steps
    float unscaledStep = 0;   // real step of this frame (s)
    float physicsStep = 0.02f;  // physics step (s); SetPhysicsStep keeps it above 0
    float timeScale = 1;           // SetTimeScale keeps it at least 0
    float maximumStep = 1.0f / 3.0f;  // a longer real step is cut to this, so a stall cannot spiral
    double time = 0;               // game time (s)
    double unscaledTime = 0;
    double fixedTime = 0;
    uint64_t frameCount = 0;       // frames begun; 0 while the first scene loads
    int targetFrameRate = 60;      // frames per second a windowed run aims at (above 0), or -1 unthrottled
    bool inFixedStep = false;
};

// Static facade in the names game classes use.
struct Time {
    static float step();
    static float unscaledStep();
    static float physicsStep();
    static void SetPhysicsStep(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are refused (clamped to 0)
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static uint64_t frameCount();
};

struct Game {
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static void Quit();
    static bool quitRequested();
};

}  // namespace rs
