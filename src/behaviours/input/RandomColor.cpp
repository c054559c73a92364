/*
 * Picks one list entry at random and writes it to the renderer's material once.
 */
#include "behaviours/input/RandomColor.h"

#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/MeshRenderer.h"

using namespace rs;

RS_REGISTER_TYPE(RandomColor)

void RandomColor::Reflect(Fields& f) { f("colors", colors); }

void RandomColor::OnFirstFrame() {
    // An empty list has no valid index to pick, so this test must come before the draw.
    if (colors.empty()) return;
    MeshRenderer* r = GetBehaviour<MeshRenderer>();
    Material* m = r ? r->material() : nullptr;
    if (!m) return;
    m->SetColor("_BaseColor", colors[static_cast<size_t>(Random::Range(0, static_cast<int>(colors.size())))]);
}
