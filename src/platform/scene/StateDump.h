#pragma once
// The state dump of the runner's --dump-state: frame, time, scene and every live object (inactive
// ones too) with its world pose and every reflected field of every behaviour, its run-time state
// included (each behaviour lists the names of those fields under "private").
#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace rs {

Json DumpState(Engine& engine);
// Writes the dump atomically; false (with `error` set) when it cannot.
bool WriteStateDump(Engine& engine, const std::filesystem::path& file, std::string* error);

}  // namespace rs
