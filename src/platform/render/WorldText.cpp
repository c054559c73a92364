/*
 * Keeps a WorldText in its engine's RenderLists while it is enabled, which is where Enabled reads
 * from.
 */
#include "platform/render/WorldText.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderEnumNames.h"
#include "platform/render/detail/RenderLists.h"

namespace rs {

RS_REGISTER_TYPE(WorldText)

WorldText::~WorldText() {
    // Without a scene object there is no engine to ask. Otherwise this removes again what
    // OnDisable may have removed already, which EnabledList ignores.
    if (!sceneObject()) return;
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->texts.Remove(this);
}

void WorldText::Reflect(Fields& f) {
    f("text", text)("color", color)("fontSize", fontSize)("alignment", alignment)("anchor", anchor)(
        "billboard", billboard)("fog", fog)("sortOffset", sortOffset);
}

void WorldText::OnEnable() { detail::RenderLists::Of(engine()).texts.Add(this); }
void WorldText::OnDisable() {
    // FindSystem may give null, and then there is no list to leave.
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->texts.Remove(this);
}
const std::vector<WorldText*>& WorldText::Enabled() {
    return detail::ItemsOr(detail::RenderLists::OfCurrent(), &detail::RenderLists::texts);
}

}  // namespace rs
