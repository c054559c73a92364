/*
 * Asks the engine, on creation, to keep the object across loads.
 */
#include "behaviours/input/DontDestroy.h"

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(DontDestroy)

void DontDestroy::OnCreate() { KeepAcrossLoads(sceneObject()); }
