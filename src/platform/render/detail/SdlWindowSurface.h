#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context. Portrait 540×960 by default,
// resizable, high-DPI aware (drawing happens in drawable pixels, which may exceed the window's
// size in screen points), with a desktop-fullscreen toggle.
#include <string>

#include "platform/render/WindowSettings.h"
#include "platform/render/detail/RenderSurface.h"

struct SDL_Window;

namespace rs::detail {

class SdlWindowSurface final : public RenderSurface {
public:
    // Initialises SDL's video subsystem if needed. Throws std::runtime_error with SDL's reason
    // when no window or no GL 3.3 core context can be made (e.g. no display).
    explicit SdlWindowSurface(const WindowSettings& settings = {});
    ~SdlWindowSurface() override;
    SdlWindowSurface(const SdlWindowSurface&) = delete;
    SdlWindowSurface& operator=(const SdlWindowSurface&) = delete;

    void MakeCurrent() override;
    RenderTarget Target() override;
    void Present() override;
    const char* Describe() const override { return description_.c_str(); }

    void SetFullscreen(bool on);
    void SetTitle(const std::string& title);
    // The last place and size the window had while not fullscreen.
    WindowPlacement placement() const;
    // Notes the window's place and size while it is not fullscreen (the window backend calls this
    // when the window moves or is resized).
    void NotePlacement();
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool fullscreen() const { return fullscreen_; }
    // Drawable pixels per window point (1 on ordinary screens, 2 on many high-DPI ones).
    Vec2 PixelScale() const;
    SDL_Window* window() const { return window_; }
    unsigned windowId() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool fullscreen_ = false;
    bool ownsVideo_ = false;
    std::string description_;
    WindowPlacement windowed_;
};

}  // namespace rs::detail
