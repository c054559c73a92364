#pragma once
// What the players read off the screen, shared by both.
#include <string_view>

namespace rs {

class Engine;
class UiRect;

// The button on show whose label reads `label` (e.g. "NEXT", "PLAY"); null when none shows.
UiRect* VisibleButton(Engine& engine, std::string_view label);

}  // namespace rs
