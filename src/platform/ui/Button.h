#pragma once
// A clickable control: a press that is released over it invokes onClick (listeners bound in the
// scene file through the method registry, or added at run time). It tints its target graphic —
// the one named, or else the first graphic on its own object — by its state. A button that is not
// interactable shows the disabled tint and ignores the pointer (it still takes the press, so the
// world behind it does not get it).
//
// In a scene file:
//   {"type": "Button", "fields": {"onClick": [{"target": 7, "type": "GameController",
//                                              "method": "OnNextButton"}]}}
#include "platform/core/Event.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvent.h"

namespace rs {

class Button : public Behaviour, public PressHandler, public ReleaseHandler, public IPointerClickHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;                    // none: the first graphic on this object
    Color normalColor = Color::White();            // tints, multiplied with the graphic's colour
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Event<> onClick;

    void Reflect(Fields& f) override;
    void OnDisable() override;
    void OnUiPress(const PointerEvent& e) override;
    void OnUiRelease(const PointerEvent& e) override;
    void OnUiPointerClick(const PointerEvent& e) override;

    // What onClick listeners get; for code and tests that press the button without a pointer.
    void Click();

    bool isPressed() const { return pressed_; }
    Color CurrentTint() const;
    // The graphic tinted by this button.
    Graphic* TintedGraphic() const;

private:
    bool pressed_ = false;
};

}  // namespace rs
