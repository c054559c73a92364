/*
 * Brings angles above 180 down by one full turn: 270 becomes −90, while 180 stays 180.
 */
#include "behaviours/input/EulerToNegative.h"

#include "platform/core/TypeRegistry.h"

RS_REGISTER_TYPE(EulerToNegative)

float EulerToNegative::Convert(float _angle) { return _angle > 180 ? _angle - 360 : _angle; }
