#include "platform/render/SceneLighting.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/detail/EnabledList.h"

namespace rs {

RS_REGISTER_TYPE(SceneLighting)

SceneLighting::~SceneLighting() { detail::EnabledList<SceneLighting>::Remove(this); }

void SceneLighting::Reflect(Fields& f) {
    RenderEnvironment& e = environment;
    f("ambientSky", e.ambientSky)("ambientGround", e.ambientGround)("sky", e.sky)("skyTop", e.skyTop)(
        "skyHorizon", e.skyHorizon)("skyGround", e.skyGround)("fog", e.fog)("fogColor", e.fogColor)(
        "fogStart", e.fogStart)("fogEnd", e.fogEnd)("shadowDistance", e.shadowDistance)(
        "shadowMapSize", e.shadowMapSize)("shadowSoftness", e.shadowSoftness);
}

void SceneLighting::OnEnable() { detail::EnabledList<SceneLighting>::Add(this); }
void SceneLighting::OnDisable() { detail::EnabledList<SceneLighting>::Remove(this); }

SceneLighting* SceneLighting::Current() {
    for (SceneLighting* s : detail::EnabledList<SceneLighting>::Items())
        if (s->enabledInTree()) return s;
    return nullptr;
}

}  // namespace rs
