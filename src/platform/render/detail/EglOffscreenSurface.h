#pragma once
// A GL 3.3 core context with no window and no display server (EGL on Mesa's surfaceless
// platform), drawing into a framebuffer object of a chosen size.
#include <memory>
#include <string>

#include "platform/render/detail/RenderSurface.h"

namespace rs::detail {

class EglOffscreenSurface final : public RenderSurface {
public:
    // Throws std::runtime_error saying which EGL step failed (no EGL, no surfaceless platform,
    // no GL 3.3 core context, ...). Size in pixels, 1..8192.
    EglOffscreenSurface(int width, int height);
    ~EglOffscreenSurface() override;
    EglOffscreenSurface(const EglOffscreenSurface&) = delete;
    EglOffscreenSurface& operator=(const EglOffscreenSurface&) = delete;

    void Resize(int width, int height);
    void MakeCurrent() override;
    RenderTarget Target() override { return {fbo_, width_, height_}; }
    void Present() override {}
    const char* Describe() const override { return description_.c_str(); }

private:
    void MakeFramebuffer();
    void DestroyFramebuffer();

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    std::string description_;
};

}  // namespace rs::detail
