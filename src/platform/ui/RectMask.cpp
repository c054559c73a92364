/*
 * Registers the mask type, which adds no fields of its own.
 */
#include "platform/ui/RectMask.h"

#include "platform/core/TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(RectMask)

}  // namespace rs
