#include "Time.h"

#include "Engine.h"

namespace rs {
namespace {
TimeState& T() { return Engine::Current().time(); }
}  // namespace

float Time::step() { return T().inFixedStep ? T().physicsStep : T().step; }
float Time::unscaledStep() { return T().unscaledStep; }
float Time::physicsStep() { return T().physicsStep; }
void Time::SetPhysicsStep(float s) {
    if (s > 0) T().physicsStep = s;
}
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
uint64_t Time::frameCount() { return T().frameCount; }

int Game::targetFrameRate() { return T().targetFrameRate; }
void Game::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
void Game::Quit() { Engine::Current().Quit(); }
bool Game::quitRequested() { return Engine::Current().quitRequested(); }

}  // namespace rs
