/*
 * Registers the clip list asset and reflects it as "Clips".
 */
#include "shell/AnimationArray.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

void AnimationArray::Reflect(rs::Fields& f) { f("Clips", Clips); }

RS_REGISTER_TYPE(AnimationArray)
