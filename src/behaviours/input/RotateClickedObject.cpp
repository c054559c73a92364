/*
 * Pointer-down records a reference position, each Update turns by the travel since then and moves
 * the reference on, and pointer-up ends it.
 */
#include "behaviours/input/RotateClickedObject.h"

#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(RotateClickedObject)

void RotateClickedObject::Start() {
    _sensitivity = 0.4f;
    _rotation = Vec3(0);
}

void RotateClickedObject::Update() {
    if (!_isRotating) return;
    _mouseOffset = Input::mousePosition() - _mouseReference;
    // Moving 10 pixels right and 5 up gives -(10 + 5) * 0.4 = -6 degrees.
    _rotation.y = -(_mouseOffset.x + _mouseOffset.y) * _sensitivity;
    transform()->Rotate(_rotation);
    _mouseReference = Input::mousePosition();
}

void RotateClickedObject::OnPointerDown() {
    _isRotating = true;
    _mouseReference = Input::mousePosition();
}

void RotateClickedObject::OnPointerUp() { _isRotating = false; }
