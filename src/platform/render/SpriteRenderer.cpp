/*
 * Registers a sprite component with its engine's render lists while it is enabled. The render
 * system walks that list each frame and copies the fields into sprite draws, so nothing is drawn
 * here.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderEnumNames.h"
#include "platform/render/detail/RenderLists.h"

namespace rs {

RS_REGISTER_TYPE(SpriteRenderer)

SpriteRenderer::~SpriteRenderer() {
    if (!sceneObject()) return;
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->sprites.Remove(this);
}

void SpriteRenderer::Reflect(Fields& f) {
    f("sprite", sprite)("color", color)("size", size)("pivot", pivot)("uvRect", uvRect)("billboard", billboard)(
        "blend", blend)("fog", fog)("sortOffset", sortOffset);
}

void SpriteRenderer::OnEnable() { detail::RenderLists::Of(engine()).sprites.Add(this); }
void SpriteRenderer::OnDisable() {
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->sprites.Remove(this);
}
// Reads the current engine's lists, whereas enabling and disabling use the component's own engine.
const std::vector<SpriteRenderer*>& SpriteRenderer::Enabled() {
    return detail::ItemsOr(detail::RenderLists::OfCurrent(), &detail::RenderLists::sprites);
}

}  // namespace rs
