/*
 * Turns pointer events into a pressed flag and an onClick call. The tint is worked out from that
 * flag and interactable on each request, so changing either needs no further update.
 */
#include "platform/ui/Button.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(Button)

void Button::Reflect(Fields& f) {
    f("interactable", interactable)("targetGraphic", targetGraphic)("normalColor", normalColor)(
        "pressedColor", pressedColor)("disabledColor", disabledColor)("onClick", onClick);
}

// A button disabled in mid-press would otherwise still look pressed when enabled again.
void Button::OnDisable() { pressed_ = false; }

void Button::OnUiPress(const PointerEvent&) { pressed_ = interactable; }

void Button::OnUiRelease(const PointerEvent&) { pressed_ = false; }

void Button::OnUiPointerClick(const PointerEvent&) {
    if (interactable && enabledInTree()) Click();
}

void Button::Click() { onClick.Invoke(); }

Color Button::CurrentTint() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

Graphic* Button::TintedGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetBehaviour<Graphic>();
}

}  // namespace rs
