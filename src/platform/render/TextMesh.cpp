/*
 * World texts join a shared EnabledList while enabled, and RenderSystem::BuildList copies each
 * active, non-empty one into the frame's draw list.
 */
#include "platform/render/TextMesh.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderEnumNames.h"
#include "platform/render/detail/EnabledList.h"

namespace rs {

RS_REGISTER_TYPE(TextMesh)

TextMesh::~TextMesh() { detail::EnabledList<TextMesh>::Remove(this); }

// `font` is not passed on, so reflection neither reads nor sets that raw pointer.
void TextMesh::Reflect(Fields& f) {
    f("text", text)("color", color)("fontSize", fontSize)("alignment", alignment)("anchor", anchor)(
        "billboard", billboard)("fog", fog)("sortOffset", sortOffset);
}

void TextMesh::OnEnable() { detail::EnabledList<TextMesh>::Add(this); }
void TextMesh::OnDisable() { detail::EnabledList<TextMesh>::Remove(this); }
const std::vector<TextMesh*>& TextMesh::Enabled() { return detail::EnabledList<TextMesh>::Items(); }

}  // namespace rs
