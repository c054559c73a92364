/*
 * Keeps no running offset: a scrollX of 0.5 with a 0.02 s frame writes 0.01 to every material.
 * Without a renderer Update does nothing.
 */
#include "behaviours/input/TextureOffsetter.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/MeshRenderer.h"

using namespace rs;

RS_REGISTER_TYPE(TextureOffsetter)

void TextureOffsetter::Reflect(Fields& f) { f("scrollX", scrollX)("scrollY", scrollY); }

void TextureOffsetter::Update() {
    MeshRenderer* r = GetComponent<MeshRenderer>();
    if (!r) return;
    const float dt = Time::deltaTime();
    for (Material* m : r->materials()) m->SetMainTextureOffset({dt * scrollX, dt * scrollY});
}
