/*
 * Writes a texture offset to the renderer's materials in each frame, computed from that frame's
 * step alone.
 */
#include "behaviours/input/TextureOffsetter.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/MeshRenderer.h"

using namespace rs;

RS_REGISTER_TYPE(TextureOffsetter)

void TextureOffsetter::Reflect(Fields& f) { f("scrollX", scrollX)("scrollY", scrollY); }

void TextureOffsetter::OnFrame() {
    MeshRenderer* r = GetBehaviour<MeshRenderer>();
    if (!r) return;
    const float dt = Time::step();
    // With a step of 0.02 s and scrollX 0.5 the offset is 0.01, and an equal next step writes 0.01
    // again.
    for (Material* m : r->materials()) m->SetMainTextureOffset({dt * scrollX, dt * scrollY});
}
