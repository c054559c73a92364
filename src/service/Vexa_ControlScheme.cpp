/*
 * Keeps exactly one way of driving in charge of the truck by enabling one mover and disabling the
 * other. The movers and the stick are looked up on creation and set from the control setting,
 * which is then polled every frame, so a change made during play takes effect without anyone
 * calling in. Under the pointer scheme a second, temporary switch runs on top, remembered in
 * devicesDriving_, while applied keeps naming the chosen scheme.
 */
#include "service/Vexa_ControlScheme.h"

#include "behaviours/input/JoystickMovement.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Joystick.h"
#include "service/Vexa_Movement.h"

using namespace rs;

void Vexa_ControlScheme::Reflect(Fields& f) {
    f("stickMover", stickMover)("pointerMover", pointerMover)("stick", stick)("applied", applied);
}

void Vexa_ControlScheme::OnCreate() {
    stickMover = GetBehaviour<JoystickMovement>();
    pointerMover = GetBehaviour<Vexa_Movement>();
    // Inactive objects are searched too, so a stick hidden at creation is still found.
    stick = Engine::Current().FindFirst<Joystick>(/*includeInactive=*/true);
    const ControlSettings* settings = ControlSettings::Instance.Get();
    Apply(settings ? settings->controlScheme : ControlScheme::Stick);
}

void Vexa_ControlScheme::Apply(ControlScheme scheme) {
    applied = scheme;
    // A handover in progress belongs to the old scheme; left set, the pointer scheme would start
    // in the wrong half of the switch in OnFrame.
    devicesDriving_ = false;
    const bool byStick = scheme == ControlScheme::Stick;
    if (JoystickMovement* m = stickMover.Get()) m->SetEnabled(byStick);
    if (Vexa_Movement* m = pointerMover.Get()) {
        // A press that began under the other scheme is not a drive of this one.
        m->isAccelerating = false;
        m->SetEnabled(!byStick);
    }
    if (Joystick* j = stick.Get()) j->showVisuals = byStick;
}

void Vexa_ControlScheme::OnFrame() {
    if (const ControlSettings* settings = ControlSettings::Instance.Get(); settings && settings->controlScheme != applied)
        Apply(settings->controlScheme);
    if (applied != ControlScheme::Pointer) return;
    JoystickMovement* stickMove = stickMover.Get();
    Vexa_Movement* pointerMove = pointerMover.Get();
    Joystick* j = stick.Get();
    if (!stickMove || !pointerMove || !j) return;
    // The flag makes each handover happen once, on the change, rather than on every frame the
    // device is held.
    if (!devicesDriving_ && j->deviceHeld()) {
        devicesDriving_ = true;
        pointerMove->SetEnabled(false);
        stickMove->SetEnabled(true);
        j->showVisuals = true;
    } else if (devicesDriving_ && !j->deviceHeld() && !stickMove->isPressed) {
        // The stick mover has seen the keys let go and stopped the truck: the pointer drives again,
        // from a fresh press.
        devicesDriving_ = false;
        stickMove->SetEnabled(false);
        pointerMove->isAccelerating = false;
        pointerMove->SetEnabled(true);
        j->showVisuals = false;
    }
}

RS_REGISTER_TYPE(Vexa_ControlScheme)
