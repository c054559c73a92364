/*
 * Forwards static timing and game calls to the current engine, whose TimeState is looked up anew
 * on each call, so nothing is cached here. Setters that check a limit log an error and keep the
 * old value when it is broken.
 */
#include "Time.h"

#include "Engine.h"
#include "Log.h"
#include "Reflect.h"

namespace rs {
namespace {
TimeState& T() { return Engine::Current().time(); }

const FieldLimit kPhysicsStepLimit = FieldLimit::Above(0);
const FieldLimit kTimeScaleLimit = FieldLimit::AtLeast(0);
}  // namespace

// Inside a physics step this gives the fixed step, so the same motion code works in both kinds of
// hook.
float Time::step() { return T().inFixedStep ? T().physicsStep : T().step; }
float Time::unscaledStep() { return T().unscaledStep; }
float Time::physicsStep() { return T().physicsStep; }
void Time::SetPhysicsStep(float s) {
    if (std::string problem = LimitProblem(kPhysicsStepLimit, s); !problem.empty())
        Log::Error(Cat("Time.SetPhysicsStep: ", problem, "; keeping ", T().physicsStep));
    else
        T().physicsStep = s;
}
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float s) {
    // Below the limit pauses, as the nearest value that keeps it; anything else is kept out.
    if (s < 0) s = 0;
    // NaN is not below 0, so the clamp above lets it through to this check.
    if (std::string problem = LimitProblem(kTimeScaleLimit, s); !problem.empty())
        Log::Error(Cat("Time.SetTimeScale: ", problem, "; keeping ", T().timeScale));
    else
        T().timeScale = s;
}
// Follows the physics clock inside a fixed step. The float loses fine resolution as time grows;
// timeAsDouble keeps it.
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
uint64_t Time::frameCount() { return T().frameCount; }

int Game::targetFrameRate() { return T().targetFrameRate; }
void Game::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
void Game::Quit() { Engine::Current().Quit(); }
bool Game::quitRequested() { return Engine::Current().quitRequested(); }

}  // namespace rs
