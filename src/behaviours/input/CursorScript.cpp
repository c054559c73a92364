/*
 * Polls the mouse each frame and turns presses and releases of the secondary button into showing,
 * moving and hiding the image, and those of the primary button into scale. The two button chains
 * in Update are independent; the primary one runs last, so its scale wins when both buttons change
 * in one frame.
 */
#include "behaviours/input/CursorScript.h"

#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace rs;

RS_REGISTER_TYPE(CursorScript)

namespace {
constexpr int kPrimary = 0, kSecondary = 1;
}

// Keeps the image hidden until the first secondary press.
void CursorScript::Start() { ShowImage(false); }

void CursorScript::ShowImage(bool shown) {
    if (Image* image = GetComponent<Image>()) image->SetEnabled(shown);
}

void CursorScript::PlaceAtPointer() {
    const Vec3 p = Input::mousePosition();
    if (RectTransform* rect = GetComponent<RectTransform>())
        rect->SetScreenPosition({p.x, p.y});
    else
        transform()->SetPosition(p);
}

void CursorScript::Update() {
    if (Input::GetMouseButtonDown(kSecondary)) {
        PlaceAtPointer();
        ShowImage(true);
    } else if (Input::GetMouseButton(kSecondary)) {
        PlaceAtPointer();
    } else if (Input::GetMouseButtonUp(kSecondary)) {
        ShowImage(false);
        transform()->SetLocalScale(Vec3(1));
    }
    if (Input::GetMouseButtonDown(kPrimary))
        transform()->SetLocalScale(Vec3(0.8f));
    else if (Input::GetMouseButtonUp(kPrimary))
        transform()->SetLocalScale(Vec3(1));
}
