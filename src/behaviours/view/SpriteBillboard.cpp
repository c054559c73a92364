/*
 * Looks up the main camera afresh each frame, so a change of camera takes effect by itself.
 */
#include "behaviours/view/SpriteBillboard.h"

#include "platform/core/Camera.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(SpriteBillboard)

void SpriteBillboard::OnFrame() {
    if (Camera* cam = Camera::Main()) transform()->LookAt(cam->transform()->position(), math::kUp);
}
