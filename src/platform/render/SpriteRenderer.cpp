/*
 * Enabled sprites sit in a shared EnabledList, which RenderSystem::BuildList walks through
 * Enabled() to copy their fields into the frame's draws.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderEnumNames.h"
#include "platform/render/detail/EnabledList.h"

namespace rs {

RS_REGISTER_TYPE(SpriteRenderer)

SpriteRenderer::~SpriteRenderer() { detail::EnabledList<SpriteRenderer>::Remove(this); }

// The quoted names are separate from the C++ identifiers, so renaming a member does not change
// them.
void SpriteRenderer::Reflect(Fields& f) {
    f("sprite", sprite)("color", color)("size", size)("pivot", pivot)("uvRect", uvRect)("billboard", billboard)(
        "blend", blend)("fog", fog)("sortOffset", sortOffset);
}

void SpriteRenderer::OnEnable() { detail::EnabledList<SpriteRenderer>::Add(this); }
void SpriteRenderer::OnDisable() { detail::EnabledList<SpriteRenderer>::Remove(this); }
const std::vector<SpriteRenderer*>& SpriteRenderer::Enabled() { return detail::EnabledList<SpriteRenderer>::Items(); }

}  // namespace rs
