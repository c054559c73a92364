/*
 * Puts a scene's look on its engine's list while enabled and takes it off when disabled or
 * destroyed. The render system reads the chosen entry through the same lists, and both Current
 * lookups return that entry or null.
 */
#include "platform/render/SceneLighting.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/detail/RenderLists.h"

namespace rs {

RS_REGISTER_TYPE(SceneLighting)

SceneLighting::~SceneLighting() {
    // An instance without a scene object is left alone, as engine() is only asked when there is
    // one.
    if (!sceneObject()) return;
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->lightings.Remove(this);
}

void SceneLighting::Reflect(Fields& f) {
    RenderEnvironment& e = environment;
    f("ambientSky", e.ambientSky)("ambientGround", e.ambientGround)("sky", e.sky)("skyTop", e.skyTop)(
        "skyHorizon", e.skyHorizon)("skyGround", e.skyGround)("fog", e.fog)("fogColor", e.fogColor)(
        "fogStart", e.fogStart)("fogEnd", e.fogEnd)("shadowDistance", e.shadowDistance)(
        "shadowMapSize", e.shadowMapSize)("shadowSoftness", e.shadowSoftness);
}

void SceneLighting::OnEnable() { detail::RenderLists::Of(engine()).lightings.Add(this); }
void SceneLighting::OnDisable() {
    // FindSystem may return null, in which case there is no list left to leave.
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->lightings.Remove(this);
}

SceneLighting* SceneLighting::Current() {
    detail::RenderLists* l = detail::RenderLists::OfCurrent();
    return l ? l->Lighting() : nullptr;
}

SceneLighting* SceneLighting::Current(Engine& engine) {
    detail::RenderLists* l = engine.FindSystem<detail::RenderLists>();
    return l ? l->Lighting() : nullptr;
}

}  // namespace rs
