/*
 * Registers the lane asset, whose load hook sets CurrentLane back to CENTER.
 */
#include "shell/ENUMLanes.h"

#include "platform/core/TypeRegistry.h"

void ENUMLanes::Reflect(rs::Fields& f) { f("CurrentLane", CurrentLane); }

void ENUMLanes::OnLoaded() { CurrentLane = Lanes::CENTER; }

RS_REGISTER_TYPE(ENUMLanes)
