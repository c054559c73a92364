#pragma once
// The event a flick raises: listeners get the world position the grabbed object had at the press.
#include "platform/core/Event.h"
#include "platform/core/Math.h"

class GrabFlickEvent : public rs::Event<rs::Vec3> {};

// Scene files bind its listeners like any other event list's.
template <>
struct rs::FieldTraits<GrabFlickEvent> : rs::FieldTraits<rs::Event<rs::Vec3>> {};
