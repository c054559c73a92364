#pragma once
// Desktop controls of the shell, on its UI object: the control-scheme setting and the keys that
// open the settings.
//   - The scheme is how the pointer drives the truck: the on-screen stick (JoystickMovement) or
//     follow-the-pointer (Vexa_Movement: hold to drive, drag sideways to steer). It is kept in the
//     preference store under "controlScheme" (0 stick, 1 pointer) like the other settings, shown on
//     the settings panel's control button and applied to the truck by Vexa_ControlScheme.
//   - Escape, or a pad's Start button, opens the settings panel and closes it again.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

namespace rs {
class Fields;
class Text;
}  // namespace rs

enum class ControlScheme : int { Stick = 0, Pointer = 1 };
RS_ENUM_NAMES(ControlScheme, "Stick", "Pointer")

class ControlSettings : public rs::Behaviour {
public:
    static constexpr const char* kPreferenceKey = "controlScheme";

    static rs::Ref<ControlSettings> Instance;

    ControlScheme controlScheme = ControlScheme::Stick;
    rs::Ref<rs::Text> schemeLabel;  // on the settings panel's control button; may be absent

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFrame() override;

    // The settings panel's control button.
    void ToggleControlScheme();
    void SetControlScheme(ControlScheme scheme);
    // "Stick" or "Pointer", as the button shows it.
    static const char* SchemeName(ControlScheme scheme);

private:
    void ShowScheme();
};
