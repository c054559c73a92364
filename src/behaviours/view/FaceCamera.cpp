#include "behaviours/view/FaceCamera.h"

#include "platform/core/Camera.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(FaceCamera)

void FaceCamera::OnFirstFrame() { targetCamera = Camera::Main(); }

void FaceCamera::OnAfterFrame() {
    Camera* cam = targetCamera.Get();
    if (!cam) return;
    // LookAt keeps the rotation when the object sits on the camera itself.
    transform()->LookAt(cam->transform()->position(), math::kUp);
}
