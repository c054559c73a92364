#include "behaviours/input/ObjectToMousePosition.h"

#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(ObjectToMousePosition)

void ObjectToMousePosition::OnFrame() {
    // The UI's mark of a press holds until the next press, so it covers the whole hold.
    if (!Input::PointerHeld() || Input::State().pointerOverUi()) return;
    Camera* cam = Camera::Main();
    if (!cam) return;
    const Vec3 own = transform()->position();
    const Vec3 m = Input::pointerPosition();
    const float depth = std::fabs(own.z - cam->transform()->position().z);
    const Vec3 p = cam->ScreenToWorldPoint({m.x, m.y, depth});
    transform()->SetPosition({p.x, p.y, own.z});
}
