#pragma once
// The game window's desktop manners: it opens where and as large as it was last closed (kept in
// the preference store under "windowX", "windowY", "windowWidth", "windowHeight"), and its title
// names the mode being played.
#include <string>

#include "platform/render/Window.h"

namespace rs {

// The default window, at the remembered place and size when the store has a usable one.
WindowSettings WindowSettingsFromPrefs();
// Writes the window's last windowed place and size into the store (saved with everything else).
void RememberWindowPlacement(const Window& window);
// "Roadside Garage" for the garage (and the boot scene), "Jelly Roll - Roadside Garage" for the
// puzzle.
std::string WindowTitleFor(const std::string& sceneName);

}  // namespace rs
