#pragma once
// Text in the world, lying in the object's xy plane and read from its −z side (or turned to
// the camera). Drawn with the font's distance field, so it stays sharp at any distance.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/RenderList.h"

namespace rs {

class WorldText : public Behaviour {
public:
    std::string text;
    Color color = Color::White();
    float fontSize = 0.5f;  // metres from ascent to descent, before the object's scale, > 0
    TextAlign alignment = TextAlign::Center;
    TextAnchor anchor = TextAnchor::Middle;
    BillboardMode billboard = BillboardMode::None;
    bool fog = false;
    int sortOffset = 0;
    Font* font = nullptr;  // none: the default font (code only)

    ~WorldText() override;
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // The current engine's enabled ones, in enabling order (its render system reads its own).
    static const std::vector<WorldText*>& Enabled();
};

}  // namespace rs
