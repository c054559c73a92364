#pragma once
// Keeps its object under the pointer while the pointer is held, at the object's own z: the pointer
// is turned into a world point at the object's distance from the camera along z. A press the UI
// took moves nothing.
#include "platform/core/Behaviour.h"

class ObjectToMousePosition : public rs::Behaviour {
public:
    void OnFrame() override;
};
