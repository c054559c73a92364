/*
 * Carries the window's place and size from one run to the next through the preference store, and
 * picks its title from the scene name.
 */
#include "DesktopWindow.h"

#include "platform/services/PreferenceStore.h"

namespace rs {

namespace {
// Sizes outside this (screen points) are not a window anyone left behind: a damaged file.
constexpr int kMinSide = 160, kMaxSide = 16384;
constexpr const char* kKeys[] = {"windowX", "windowY", "windowWidth", "windowHeight"};
}  // namespace

WindowSettings WindowSettingsFromPrefs() {
    WindowSettings s;
    // All four keys or none: a partly stored placement gives the default window.
    for (const char* key : kKeys)
        if (!Preferences::HasKey(key)) return s;
    const int w = Preferences::GetInt("windowWidth"), h = Preferences::GetInt("windowHeight");
    // A bad size drops the stored position too: 100 by 600 gives the default window, while 160 by
    // 600 is used.
    if (w < kMinSide || w > kMaxSide || h < kMinSide || h > kMaxSide) return s;
    s.width = w;
    s.height = h;
    s.x = Preferences::GetInt("windowX");
    s.y = Preferences::GetInt("windowY");
    return s;
}

void RememberWindowPlacement(const Window& window) {
    const WindowPlacement p = window.placement();
    // An empty placement must not overwrite the one already stored.
    if (p.width <= 0 || p.height <= 0) return;
    Preferences::SetInt("windowX", p.x);
    Preferences::SetInt("windowY", p.y);
    Preferences::SetInt("windowWidth", p.width);
    Preferences::SetInt("windowHeight", p.height);
}

std::string WindowTitleFor(const std::string& sceneName) {
    if (sceneName == "puzzle") return "Jelly Roll - Roadside Garage";
    return "Roadside Garage";
}

}  // namespace rs
