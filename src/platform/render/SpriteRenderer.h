#pragma once
// A textured quad in the world: in the object's xy plane facing −z, or turned to the camera
// (billboard). Always drawn in the blended pass.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/RenderList.h"

namespace rs {

class SpriteRenderer : public Behaviour {
public:
    Ref<Texture> sprite;  // none: a plain quad of `color`
    Color color = Color::White();
    Vec2 size{1, 1};         // metres before the object's scale
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of the size, at the object's origin
    Vec4 uvRect{0, 0, 1, 1};  // x, y, width, height in uv
    BillboardMode billboard = BillboardMode::None;
    BlendMode blend = BlendMode::Alpha;
    bool fog = true;
    int sortOffset = 0;

    ~SpriteRenderer() override;
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // The current engine's enabled ones, in enabling order (its render system reads its own).
    static const std::vector<SpriteRenderer*>& Enabled();
};

}  // namespace rs
