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
    for (const char* key : kKeys)
        if (!PlayerPrefs::HasKey(key)) return s;
    const int w = PlayerPrefs::GetInt("windowWidth"), h = PlayerPrefs::GetInt("windowHeight");
    if (w < kMinSide || w > kMaxSide || h < kMinSide || h > kMaxSide) return s;
    s.width = w;
    s.height = h;
    s.x = PlayerPrefs::GetInt("windowX");
    s.y = PlayerPrefs::GetInt("windowY");
    return s;
}

void RememberWindowPlacement(const Window& window) {
    const detail::WindowPlacement p = window.placement();
    if (p.width <= 0 || p.height <= 0) return;
    PlayerPrefs::SetInt("windowX", p.x);
    PlayerPrefs::SetInt("windowY", p.y);
    PlayerPrefs::SetInt("windowWidth", p.width);
    PlayerPrefs::SetInt("windowHeight", p.height);
}

std::string WindowTitleFor(const std::string& sceneName) {
    if (sceneName == "puzzle") return "Jelly Roll - Roadside Garage";
    return "Roadside Garage";
}

}  // namespace rs
