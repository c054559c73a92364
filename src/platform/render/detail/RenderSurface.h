#pragma once
// Where frames go: an offscreen framebuffer (headless runs, tests, screenshots) or a window.
// A surface owns its GL context; the context is current after construction.
#include <cstdint>
#include <vector>

#include "platform/render/detail/SceneRenderer.h"

namespace rs::detail {

class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    virtual void MakeCurrent() = 0;
    // Framebuffer and size in pixels to draw this frame into.
    virtual RenderTarget Target() = 0;
    // Shows the frame (swap); offscreen: nothing.
    virtual void Present() = 0;
    virtual const char* Describe() const = 0;
};

// The target's pixels as RGB rows, top row first (the order image files use). Read before
// presenting: a swap leaves the back buffer undefined.
std::vector<uint8_t> ReadPixelsRGB(const RenderTarget& target);

}  // namespace rs::detail
