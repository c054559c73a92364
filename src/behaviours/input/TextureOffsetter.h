#pragma once
// Sets the main texture offset of each of its renderer's own materials to the last frame step
// times the scroll rates. The offset is set, not added up: it follows the frame time, so at a
// steady frame rate the texture stands still and a hitch makes it jump.
#include "platform/core/Behaviour.h"

class TextureOffsetter : public rs::Behaviour {
public:
    float scrollX = 0;  // uv per second
    float scrollY = 0;  // uv per second

    void Reflect(rs::Fields& f) override;
    void OnFrame() override;
};
