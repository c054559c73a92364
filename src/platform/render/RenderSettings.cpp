/*
 * Lists the enabled instances and looks up the one in force, whose environment values are exposed
 * to reflection by name.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/detail/EnabledList.h"

namespace rs {

RS_REGISTER_TYPE(RenderSettings)

RenderSettings::~RenderSettings() { detail::EnabledList<RenderSettings>::Remove(this); }

void RenderSettings::Reflect(Fields& f) {
    RenderEnvironment& e = environment;
    f("ambientSky", e.ambientSky)("ambientGround", e.ambientGround)("sky", e.sky)("skyTop", e.skyTop)(
        "skyHorizon", e.skyHorizon)("skyGround", e.skyGround)("fog", e.fog)("fogColor", e.fogColor)(
        "fogStart", e.fogStart)("fogEnd", e.fogEnd)("shadowDistance", e.shadowDistance)(
        "shadowMapSize", e.shadowMapSize)("shadowSoftness", e.shadowSoftness);
}

void RenderSettings::OnEnable() { detail::EnabledList<RenderSettings>::Add(this); }
void RenderSettings::OnDisable() { detail::EnabledList<RenderSettings>::Remove(this); }

RenderSettings* RenderSettings::Current() {
    // Being on the list is not enough: enabledInTree is asked again here, so a listed entry that
    // is not enabled in the tree is passed over and the next one gets its turn.
    for (RenderSettings* s : detail::EnabledList<RenderSettings>::Items())
        if (s->enabledInTree()) return s;
    return nullptr;
}

}  // namespace rs
