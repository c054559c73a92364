/*
 * Only registers the empty behaviour as a type; no logic runs.
 */
#include "shell/TriggerHaptic.h"

#include "platform/core/TypeRegistry.h"

RS_REGISTER_TYPE(TriggerHaptic)
