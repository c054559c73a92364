/*
 * Hands its object to the engine's timed destruction, first turning a negative or NaN delay into
 * zero.
 */
#include "behaviours/input/DestroyScript.h"

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(DestroyScript)
RS_REGISTER_METHOD(DestroyScript, Destroy)

void DestroyScript::Destroy(float timer) { rs::Destroy(sceneObject(), timer > 0 ? timer : 0.0f); }
