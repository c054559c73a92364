/*
 * Reflects the shared fields and checks that the stored layout came from the engine's present
 * UiSystem and its latest pass.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/ui/UiSystem.h"

namespace rs {

void Graphic::Reflect(Fields& f) { f("color", color)("raycastTarget", raycastTarget); }

bool Graphic::laidOut() const {
    const UiSystem* ui = sceneObject() ? engine().FindSystem<UiSystem>() : nullptr;
    return ui && ui == layoutBy_ && layoutPass_ == ui->layoutPass();
}

}  // namespace rs
