#pragma once
// A hint for a stuck player: after `idleSeconds` of a quiet board without a move, one cube that
// can roll into the empty slot wobbles (a squash and stretch), preferring a cube whose roll makes a
// line. It repeats while the player waits and stops at once when a move starts.
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Routine.h"

namespace rs {
class Fields;
}

class Jello_Hint : public rs::Behaviour {
public:
    float idleSeconds = 5;      // s of a quiet board before a hint [> 0]
    float wobbleSeconds = 0.8f; // s one wobble lasts [> 0]
    float wobbleAmount = 0.12f; // largest squash, share of the cube's size [0..0.5]
    rs::Ref<rs::SceneObject> hintedCube;  // the cube wobbling now, or none

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFrame() override;
    void OnDisable() override;

    // The cube a hint would show now: one next to the empty slot that can roll into it, the first
    // whose roll completes a line if there is one. None when no cube can move.
    rs::SceneObject* FindHintCube() const;

private:
    rs::Routine Wobble(rs::Ref<rs::SceneObject> cube);
    void StopWobble();

    float idle_ = 0;
    rs::RoutineHandle wobble_;
    rs::Vec3 restScale_{1, 1, 1};
};
