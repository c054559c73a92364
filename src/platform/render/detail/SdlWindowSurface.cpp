#include "platform/render/detail/SdlWindowSurface.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include "platform/render/detail/Gl.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace rs::detail {

namespace {
// Mesa keeps a few hundred bytes for good when SDL makes a GL context (a known leak inside the
// driver, not ours); the leak checker is told to look away while the window is made.
struct DriverLeaksIgnored {
#if defined(__SANITIZE_ADDRESS__)
    DriverLeaksIgnored() { __lsan_disable(); }
    ~DriverLeaksIgnored() { __lsan_enable(); }
#endif
};

gl::ProcAddress SdlProc(const char* name) { return reinterpret_cast<gl::ProcAddress>(SDL_GL_GetProcAddress(name)); }

// The asked place and size, kept where a display shows the window: at least this much of its
// title bar's width and of its height must lie on one display's usable area.
constexpr int kVisible = 64;

WindowPlacement FitToDisplays(const WindowSettings& s) {
    WindowPlacement at{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(s.width, 1), std::max(s.height, 1)};
    const int displays = SDL_GetNumVideoDisplays();
    SDL_Rect usable{};
    // The size fits the display the window will be on (the first, unless the place says another).
    int on = 0;
    const bool placed = s.x != WindowSettings::kCentred && s.y != WindowSettings::kCentred;
    for (int d = 0; placed && d < displays; ++d) {
        if (SDL_GetDisplayUsableBounds(d, &usable) != 0) continue;
        const int overlapX = std::min(s.x + at.width, usable.x + usable.w) - std::max(s.x, usable.x);
        const bool titleOn = s.y >= usable.y && s.y < usable.y + usable.h - kVisible;
        if (overlapX >= kVisible && titleOn) {
            on = d;
            at.x = s.x;
            at.y = s.y;
            break;
        }
    }
    if (displays > 0 && SDL_GetDisplayUsableBounds(on, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        at.width = std::min(at.width, usable.w);
        at.height = std::min(at.height, usable.h);
    }
    return at;
}
}  // namespace

SdlWindowSurface::SdlWindowSurface(const WindowSettings& s) {
    [[maybe_unused]] const DriverLeaksIgnored quiet;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("window: SDL video does not start: ") + SDL_GetError());
        ownsVideo_ = true;
    }
    auto fail = [&](const char* step) {
        std::string msg = std::string("window: ") + step + ": " + SDL_GetError();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(msg);
    };
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Nothing draws with a stencil; without one a software renderer writes depth straight
    // rather than keeping the stencil bits beside it.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const WindowPlacement at = FitToDisplays(s);
    window_ = SDL_CreateWindow(s.title.c_str(), at.x, at.y, at.width, at.height, flags);
    if (!window_) fail("cannot open a window");
    fullscreen_ = s.fullscreen;
    NotePlacement();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) fail("no OpenGL 3.3 core context");
    if (SDL_GL_MakeCurrent(window_, context_) != 0) fail("cannot make the GL context current");
    // Not every driver can change the swap interval (Xvfb cannot); frames pace themselves then.
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    try {
        gl::Load(&SdlProc);
    } catch (const std::exception& e) {
        SDL_SetError("%s", e.what());
        fail("OpenGL functions missing");
    }
    description_ = std::string("SDL window (") + SDL_GetCurrentVideoDriver() + "), " +
                   reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)) + ", " +
                   reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
}

SdlWindowSurface::~SdlWindowSurface() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindowSurface::MakeCurrent() {
    if (SDL_GL_MakeCurrent(window_, context_) != 0)
        throw std::runtime_error(std::string("window: cannot make the GL context current: ") + SDL_GetError());
}

RenderTarget SdlWindowSurface::Target() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // At least 1×1, so a zero drawable size can't lead to a division by zero in an aspect ratio.
    return {0, std::max(w, 1), std::max(h, 1)};
}

void SdlWindowSurface::Present() { SDL_GL_SwapWindow(window_); }

void SdlWindowSurface::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    // The flag changes only when SDL reports success, so after a failure a repeated request is
    // tried again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

Vec2 SdlWindowSurface::PixelScale() const {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // A 540-point width with 1080 drawable pixels gives 2; a zero window size falls back to 1.
    return {w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f,
            h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.0f};
}

unsigned SdlWindowSurface::windowId() const { return SDL_GetWindowID(window_); }

void SdlWindowSurface::SetTitle(const std::string& title) {
    if (title != SDL_GetWindowTitle(window_)) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindowSurface::NotePlacement() {
    // Fullscreen and minimised sizes are not the window's own; nor is a maximised one.
    if (fullscreen_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
        return;
    WindowPlacement p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    if (p.width > 0 && p.height > 0) windowed_ = p;
}

WindowPlacement SdlWindowSurface::placement() const { return windowed_; }

}  // namespace rs::detail
