#pragma once
// A trigger volume that starts a slow-motion moment when an object with the tag objtag enters it.
// The moment recovers by itself; the trigger never holds it.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

namespace rs {
class Collider;
class Fields;
}  // namespace rs
class TimeManagerScript;

class SlowDownTrigger : public rs::Behaviour {
public:
    std::string objtag = "Target";

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnTriggerEnter(rs::Collider* other) override;

private:
    rs::Ref<TimeManagerScript> tm;
};
