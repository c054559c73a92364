/*
 * Turns pointer travel between frames into a yaw step, from a reference point set by the press and
 * moved up after each step.
 */
#include "behaviours/input/DragMouseToRotate.h"

#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(DragMouseToRotate)

void DragMouseToRotate::OnFirstFrame() {
    _sensitivity = 0.4f;
    _rotation = Vec3(0);
}

void DragMouseToRotate::OnFrame() {
    // Comes before the press check, so the press frame only sets the reference.
    if (_isRotating) {
        _mouseOffset = Input::pointerPosition() - _mouseReference;
        // 10 pixels right and 5 up give -(10 + 5) * 0.4 = -6 degrees.
        _rotation.y = -(_mouseOffset.x + _mouseOffset.y) * _sensitivity;
        transform()->Rotate(_rotation);
        _mouseReference = Input::pointerPosition();
    }
    if (Input::PointerPressed()) {
        if (Input::State().pointerOverUi()) return;
        _isRotating = true;
        _mouseReference = Input::pointerPosition();
    } else if (Input::PointerReleased()) {
        _isRotating = false;
    }
}
