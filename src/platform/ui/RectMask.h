#pragma once
// Cuts the drawing and the hit areas of everything below its object to the object's rect (its own
// graphics are not cut): scroll areas, bars whose fill must stay inside a frame.
#include "platform/core/Behaviour.h"

namespace rs {

class RectMask : public Behaviour {
public:
    void Reflect(Fields&) override {}
};

}  // namespace rs
