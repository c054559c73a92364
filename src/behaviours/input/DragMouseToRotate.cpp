/*
 * Turns its object about y by how far the pointer moved since the last frame while button 0 is
 * held. The turn is applied before the button is read, so the press frame only records a reference
 * and the release frame still applies its last movement.
 */
#include "behaviours/input/DragMouseToRotate.h"

#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(DragMouseToRotate)

void DragMouseToRotate::Start() {
    _sensitivity = 0.4f;
    _rotation = Vec3(0);
}

void DragMouseToRotate::Update() {
    if (_isRotating) {
        _mouseOffset = Input::mousePosition() - _mouseReference;
        // Moving 10 pixels right and 5 up gives −(10 + 5) * 0.4 = −6.
        _rotation.y = -(_mouseOffset.x + _mouseOffset.y) * _sensitivity;
        transform()->Rotate(_rotation);
        _mouseReference = Input::mousePosition();
    }
    if (Input::GetMouseButtonDown(0)) {
        if (Input::State().pointerOverUi()) return;
        _isRotating = true;
        _mouseReference = Input::mousePosition();
    } else if (Input::GetMouseButtonUp(0)) {
        _isRotating = false;
    }
}
