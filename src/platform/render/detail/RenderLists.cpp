/*
 * Finds the main light and scene lighting by scanning the lists afresh, so a changed
 * enabledInTree() counts from the next call.
 */
#include "platform/render/detail/RenderLists.h"

#include "platform/render/Light.h"
#include "platform/render/SceneLighting.h"

namespace rs::detail {

Light* RenderLists::MainLight() {
    for (Light* l : lights.Items())
        if (l->enabledInTree()) return l;
    // Also reached when lights are listed but none is enabled in its tree.
    return nullptr;
}

SceneLighting* RenderLists::Lighting() {
    for (SceneLighting* s : lightings.Items())
        if (s->enabledInTree()) return s;
    return nullptr;
}

}  // namespace rs::detail
