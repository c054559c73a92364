#include "behaviours/input/GrabFlickEvent.h"

// Everything lives in the header; the event list itself is the platform's.
static_assert(sizeof(GrabFlickEvent) == sizeof(rs::Event<rs::Vec3>), "a flick event adds no state");
