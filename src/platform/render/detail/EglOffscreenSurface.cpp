/*
 * Builds an EGL context with no surface and gives it a framebuffer object to draw into, so a frame
 * can be rendered and read back without a window. The constructor goes from display to context to
 * loaded entry points to framebuffer, each step needing the one before. Resize swaps the
 * framebuffer, Target hands out its name and size, and ReadPixelsRGB copies a target into CPU
 * memory. GL calls act on whichever context is current, so MakeCurrent must come first when
 * another has been in use.
 */
#include "platform/render/detail/EglOffscreenSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <dlfcn.h>
#include <link.h>

#include <stdexcept>
#include <string_view>

#include "platform/render/detail/Gl.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace rs::detail {

namespace {
// Mesa's EGL keeps a few small blocks per display for good (inside the driver, not ours); the
// leak checker is told to look away while the context is made.
struct DriverLeaksIgnored {
#if defined(__SANITIZE_ADDRESS__)
    DriverLeaksIgnored() { __lsan_disable(); }
    ~DriverLeaksIgnored() { __lsan_enable(); }
#endif
};

// eglGetError reports the latest EGL call and resets it, so this has to run before any further EGL
// call.
std::string EglError(const char* step) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (EGL error 0x%04X)", static_cast<unsigned>(eglGetError()));
    return std::string("offscreen GL: ") + step + buf;
}

gl::ProcAddress EglProc(const char* name) { return eglGetProcAddress(name); }

// eglTerminate unloads Mesa's DRI driver; the blocks it keeps for good would then be reachable only
// from globals that are gone, and the leak checker would call them leaks. Pinned, they stay reachable.
void PinDriverModules() {
    // RTLD_NOLOAD pins only modules that are already mapped and loads nothing new; returning 0
    // keeps the walk going through the remaining modules.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // A string_view must not be built from a null pointer, hence the empty fallback.
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string_view::npos || name.find("libgallium") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
}  // namespace

EglOffscreenSurface::EglOffscreenSurface(int width, int height) {
    [[maybe_unused]] const DriverLeaksIgnored quiet;
    EGLDisplay dpy = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) throw std::runtime_error(EglError("no surfaceless EGL display"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) throw std::runtime_error(EglError("eglInitialize failed"));
    // Has to follow eglInitialize, when the driver is mapped, and precede any eglTerminate, which
    // could unload it.
    PinDriverModules();
    display_ = dpy;
    // A constructor that throws gets no destructor call, so the display is released here. The
    // message is built first because eglTerminate would replace the error code.
    auto fail = [&](const char* step) {
        std::string msg = EglError(step);
        eglTerminate(dpy);
        display_ = nullptr;
        throw std::runtime_error(msg);
    };
    // EGL creates contexts for the bound API, which is OpenGL ES by default.
    if (!eglBindAPI(EGL_OPENGL_API)) fail("desktop OpenGL is not available through EGL");
    const EGLint configAttrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // No config is needed to draw into a framebuffer object, so a driver that offers no match gets
    // a context without one.
    if (!eglChooseConfig(dpy, configAttrs, &config, 1, &count) || count == 0) config = EGL_NO_CONFIG_KHR;
    const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttrs);
    if (ctx == EGL_NO_CONTEXT) fail("no OpenGL 3.3 core context");
    context_ = ctx;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        eglDestroyContext(dpy, ctx);
        context_ = nullptr;
        fail("eglMakeCurrent without a surface failed");
    }
    // Needs the context made current above; GetString below is itself one of the pointers this
    // fills.
    gl::Load(&EglProc);
    description_ = std::string("EGL surfaceless, ") + reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)) +
                   ", " + reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    Resize(width, height);
}

EglOffscreenSurface::~EglOffscreenSurface() {
    if (!display_) return;
    EGLDisplay dpy = display_;
    if (context_) {
        // The framebuffer's names belong to this context, so it must be current while they are
        // deleted; it is then released so that destroying it takes effect at once.
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        DestroyFramebuffer();
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(dpy, context_);
    }
    eglTerminate(dpy);
    eglReleaseThread();
}

void EglOffscreenSurface::MakeCurrent() {
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        throw std::runtime_error(EglError("eglMakeCurrent failed"));
}

// The context must be current. A bad size throws before anything is touched, so the old
// framebuffer survives it.
void EglOffscreenSurface::Resize(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        throw std::invalid_argument("offscreen GL: size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is outside 1..8192");
    if (width == width_ && height == height_ && fbo_) return;
    DestroyFramebuffer();
    // Set before MakeFramebuffer, which takes its storage size from these fields.
    width_ = width;
    height_ = height;
    MakeFramebuffer();
}

void EglOffscreenSurface::MakeFramebuffer() {
    gl::GenRenderbuffers(1, &color_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, color_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    gl::GenRenderbuffers(1, &depth_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);  // no stencil: see the window's
    gl::GenFramebuffers(1, &fbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("offscreen GL: the framebuffer is incomplete");
    // Leaves framebuffer 0 bound, so whoever draws must bind the one from Target first.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void EglOffscreenSurface::DestroyFramebuffer() {
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (color_) gl::DeleteRenderbuffers(1, &color_);
    if (depth_) gl::DeleteRenderbuffers(1, &depth_);
    // Zeroed names make a second call harmless and keep Resize from taking its early return.
    fbo_ = color_ = depth_ = 0;
}

// Returns tightly packed RGB with the top row first, and leaves the target's framebuffer bound.
std::vector<uint8_t> ReadPixelsRGB(const RenderTarget& target) {
    const size_t w = static_cast<size_t>(target.width), h = static_cast<size_t>(target.height);
    std::vector<uint8_t> rgba(w * h * 4);
    gl::BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl::ReadBuffer(target.framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    // Overrides any wider alignment set earlier: at 8, a 3-pixel row of 12 bytes would be padded
    // to 16 and overrun the buffer.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::CheckError("ReadPixelsRGB");
    // GL's rows start at the bottom; the blended alpha is dropped.
    std::vector<uint8_t> rgb(w * h * 3);
    for (size_t y = 0; y < h; ++y) {
        // With h = 4, output row 0 comes from GL row 3 and output row 3 from GL row 0.
        const uint8_t* src = &rgba[(h - 1 - y) * w * 4];
        uint8_t* dst = &rgb[y * w * 3];
        for (size_t x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return rgb;
}

}  // namespace rs::detail
