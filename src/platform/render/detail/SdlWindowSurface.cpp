/*
 * Opens an SDL window, gives it an OpenGL context and lends both to the renderer as a drawing
 * target. Construction goes in a fixed order: video subsystem, context attributes, window,
 * context, making it current, then loading the GL functions, since each step relies on the ones
 * before. The destructor releases in reverse, and stops video only if this object started it.
 * Sizes handed to the renderer are drawable pixels, while the window is created in screen points.
 */
#include "platform/render/detail/SdlWindowSurface.h"

#include <SDL.h>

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
}  // namespace

SdlWindowSurface::SdlWindowSurface(const WindowSettings& s) {
    // Named so that it lives until the constructor ends, by return or by exception; an unnamed
    // temporary would switch leak checking back on at once.
    [[maybe_unused]] const DriverLeaksIgnored quiet;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("window: SDL video does not start: ") + SDL_GetError());
        ownsVideo_ = true;
    }
    // A constructor that throws never reaches the destructor, so this releases whatever exists so
    // far. The message is built first because the SDL calls after it may replace the error text.
    auto fail = [&](const char* step) {
        std::string msg = std::string("window: ") + step + ": " + SDL_GetError();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(msg);
    };
    // SDL reads these attributes when it makes the window and context, so they must be set before
    // both.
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
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
    if (!window_) fail("cannot open a window");
    fullscreen_ = s.fullscreen;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) fail("no OpenGL 3.3 core context");
    if (SDL_GL_MakeCurrent(window_, context_) != 0) fail("cannot make the GL context current");
    // Not every driver can change the swap interval (Xvfb cannot); frames pace themselves then.
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    try {
        gl::Load(&SdlProc);
    } catch (const std::exception& e) {
        // Puts the loader's message where fail() looks for it; the "%s" keeps percent signs in it
        // from being read as a format.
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

}  // namespace rs::detail
