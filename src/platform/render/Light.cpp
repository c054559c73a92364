/*
 * Enabling a light adds it to its engine's render lists; disabling or destroying it takes it out
 * again, and both forms of Main answer from those lists.
 */
#include "platform/render/Light.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/detail/RenderLists.h"

namespace rs {

RS_REGISTER_TYPE(Light)

Light::~Light() {
    // The engine is looked up only for a light that has a scene object.
    if (!sceneObject()) return;
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->lights.Remove(this);
}

void Light::Reflect(Fields& f) {
    f("color", color)("intensity", intensity)("shadows", shadows)("shadowStrength", shadowStrength);
}

void Light::OnEnable() { detail::RenderLists::Of(engine()).lights.Add(this); }
void Light::OnDisable() {
    // FindSystem may return null, and then there is no list to leave.
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->lights.Remove(this);
}

Light* Light::Main() {
    detail::RenderLists* l = detail::RenderLists::OfCurrent();
    return l ? l->MainLight() : nullptr;
}

Light* Light::Main(Engine& engine) {
    detail::RenderLists* l = engine.FindSystem<detail::RenderLists>();
    return l ? l->MainLight() : nullptr;
}

}  // namespace rs
