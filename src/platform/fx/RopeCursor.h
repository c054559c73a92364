#pragma once
// The length control of a rope: sits beside a Rope (or points at one) and changes its rest
// length. The tow controller sets the length through it on every physics step.
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"

namespace rs {

class Rope;

class RopeCursor : public Behaviour {
public:
    Ref<Rope> rope;  // none: the Rope on this object

    void Reflect(Fields& f) override;

    // Sets the rope's rest length (m); logs an error when there is no rope.
    void ChangeLength(float metres);
    float length() const;  // the rope's rest length, 0 with no rope
    Rope* target() const;
};

}  // namespace rs
