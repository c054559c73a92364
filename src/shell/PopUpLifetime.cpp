/*
 * Schedules its object's destruction on enabling, counting a negative time as zero.
 */
#include "shell/PopUpLifetime.h"

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

RS_REGISTER_TYPE(PopUpLifetime)

void PopUpLifetime::OnEnable() { rs::Destroy(sceneObject(), seconds > 0 ? seconds : 0.0f); }
