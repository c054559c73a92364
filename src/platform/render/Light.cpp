#include "platform/render/Light.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/detail/EnabledList.h"

namespace rs {

RS_REGISTER_TYPE(Light)

Light::~Light() { detail::EnabledList<Light>::Remove(this); }

void Light::Reflect(Fields& f) {
    f("color", color)("intensity", intensity)("shadows", shadows)("shadowStrength", shadowStrength);
}

void Light::OnEnable() { detail::EnabledList<Light>::Add(this); }
void Light::OnDisable() { detail::EnabledList<Light>::Remove(this); }

Light* Light::Main() {
    for (Light* l : detail::EnabledList<Light>::Items())
        if (l->enabledInTree()) return l;
    return nullptr;
}

}  // namespace rs
