/*
 * Drives a pointer image from the two buttons: the secondary one places and shows it, follows
 * while held and hides it on release, while the primary one only changes the object's scale.
 */
#include "behaviours/input/CursorScript.h"

#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

using namespace rs;

RS_REGISTER_TYPE(CursorScript)

namespace {
constexpr int kPrimary = 0, kSecondary = 1;
}

void CursorScript::OnFirstFrame() { ShowImage(false); }

void CursorScript::ShowImage(bool shown) {
    // Disables just the image, so this behaviour keeps receiving frames while hidden.
    if (Image* image = GetBehaviour<Image>()) image->SetEnabled(shown);
}

void CursorScript::PlaceAtPointer() {
    const Vec3 p = Input::pointerPosition();
    // Without a UI rect, the pointer's screen coordinates are used directly as a world position.
    if (UiRect* rect = GetBehaviour<UiRect>())
        rect->SetScreenPosition({p.x, p.y});
    else
        transform()->SetPosition(p);
}

void CursorScript::OnFrame() {
    if (Input::PointerPressed(kSecondary)) {
        PlaceAtPointer();
        ShowImage(true);
    } else if (Input::PointerHeld(kSecondary)) {
        PlaceAtPointer();
    } else if (Input::PointerReleased(kSecondary)) {
        ShowImage(false);
        transform()->SetLocalScale(Vec3(1));
    }
    if (Input::PointerPressed(kPrimary))
        transform()->SetLocalScale(Vec3(0.8f));
    else if (Input::PointerReleased(kPrimary))
        transform()->SetLocalScale(Vec3(1));
}
