#include "platform/render/WorldText.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderEnumNames.h"
#include "platform/render/detail/EnabledList.h"

namespace rs {

RS_REGISTER_TYPE(WorldText)

WorldText::~WorldText() { detail::EnabledList<WorldText>::Remove(this); }

void WorldText::Reflect(Fields& f) {
    f("text", text)("color", color)("fontSize", fontSize)("alignment", alignment)("anchor", anchor)(
        "billboard", billboard)("fog", fog)("sortOffset", sortOffset);
}

void WorldText::OnEnable() { detail::EnabledList<WorldText>::Add(this); }
void WorldText::OnDisable() { detail::EnabledList<WorldText>::Remove(this); }
const std::vector<WorldText*>& WorldText::Enabled() { return detail::EnabledList<WorldText>::Items(); }

}  // namespace rs
