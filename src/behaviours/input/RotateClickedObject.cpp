/*
 * Spins the object about its y axis by the pointer's movement since the previous frame, between a
 * press and its release.
 */
#include "behaviours/input/RotateClickedObject.h"

#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(RotateClickedObject)

void RotateClickedObject::OnFirstFrame() {
    _sensitivity = 0.4f;
    _rotation = Vec3(0);
}

void RotateClickedObject::OnFrame() {
    if (!_isRotating) return;
    _mouseOffset = Input::pointerPosition() - _mouseReference;
    // Both screen directions add up: a move of 10 pixels in x and 5 in y gives -(15) * 0.4 = -6
    // degrees, while 10 and -10 cancel out.
    _rotation.y = -(_mouseOffset.x + _mouseOffset.y) * _sensitivity;
    transform()->Rotate(_rotation);
    // Moving the reference on makes the next offset cover one frame only; otherwise the whole drag
    // would be applied again each frame.
    _mouseReference = Input::pointerPosition();
}

void RotateClickedObject::OnPress() {
    _isRotating = true;
    _mouseReference = Input::pointerPosition();
}

void RotateClickedObject::OnRelease() { _isRotating = false; }
