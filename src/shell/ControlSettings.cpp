/*
 * Keeps the chosen control scheme the same in the controlScheme field, the preference store and
 * the panel's label. OnCreate loads the saved scheme, while the panel's button goes through
 * ToggleControlScheme to SetControlScheme; both paths end in ShowScheme. Separately, OnFrame opens
 * and closes the settings panel.
 */
#include "shell/ControlSettings.h"

#include "platform/core/Input.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "shell/UIController.h"

using namespace rs;

Ref<ControlSettings> ControlSettings::Instance;

void ControlSettings::Reflect(Fields& f) { f("controlScheme", controlScheme)("schemeLabel", schemeLabel); }

void ControlSettings::OnCreate() {
    Instance = this;
    // Read on creation, so that the truck's first frame already drives the chosen way. A value
    // that is neither scheme (a hand-edited file) keeps the default.
    const int saved = Preferences::GetInt(kPreferenceKey, static_cast<int>(controlScheme));
    if (saved == static_cast<int>(ControlScheme::Stick) || saved == static_cast<int>(ControlScheme::Pointer))
        controlScheme = static_cast<ControlScheme>(saved);
    ShowScheme();
}

void ControlSettings::OnFrame() {
    if (!Input::KeyPressed(Key::Escape) && !Input::State().PadPressed(PadButton::Menu)) return;
    UIController* ui = UIController::Instance.Get();
    if (!ui || !ui->settingsPanel) return;
    // Asks the panel itself instead of keeping a flag, so a panel closed by other means still
    // opens on the next press.
    if (ui->settingsPanel->activeInTree())
        ui->DeactivateSettingsPanel();
    else
        ui->ActivateSettingsPanel();
}

void ControlSettings::ToggleControlScheme() {
    SetControlScheme(controlScheme == ControlScheme::Stick ? ControlScheme::Pointer : ControlScheme::Stick);
}

void ControlSettings::SetControlScheme(ControlScheme scheme) {
    // Set before ShowScheme runs, since that takes no argument and reads the label's text from
    // this field.
    controlScheme = scheme;
    Preferences::SetInt(kPreferenceKey, static_cast<int>(scheme));
    ShowScheme();
}

const char* ControlSettings::SchemeName(ControlScheme scheme) {
    return scheme == ControlScheme::Pointer ? "Pointer" : "Stick";
}

void ControlSettings::ShowScheme() {
    if (Text* label = schemeLabel.Get()) label->text = SchemeName(controlScheme);
}

RS_REGISTER_TYPE(ControlSettings)
RS_REGISTER_METHOD(ControlSettings, ToggleControlScheme)
