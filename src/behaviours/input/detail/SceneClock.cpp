/*
 * Holds one timestamp of engine time, taken at construction and replaced on each scene load, and
 * reports the time elapsed since it.
 */
#include "behaviours/input/detail/SceneClock.h"

#include "platform/core/Engine.h"

using namespace rs;

SceneClock::SceneClock(Engine& engine) : EngineSystem(engine), loadedAt_(engine.time().time) {}

void SceneClock::OnSceneLoaded(Scene&) { loadedAt_ = engine().time().time; }

double SceneClock::TimeSinceLoad() const { return engine().time().time - loadedAt_; }

SceneClock& SceneClock::Current() { return Engine::Current().GetSystem<SceneClock>(); }
