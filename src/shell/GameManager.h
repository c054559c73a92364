#pragma once
// On the root of the shell's hierarchy: owns the two user settings (sound effects, vibration) and
// toggles them, keeping each settings button's off marker (its child 1) in step.
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

namespace rs {
class Fields;
class SceneObject;
}  // namespace rs
class GameController;
class Quorl_AudioManager;
class Quorl_HapticManager;
class UIController;

class GameManager : public rs::Behaviour {
public:
    rs::Ref<UIController> ui;                    // found on creation, below this object
    rs::Ref<GameController> gc;                  // found on creation, anywhere in the scene
    rs::Ref<Quorl_HapticManager> hapticManager;  // found on creation, below this object
    rs::Ref<Quorl_AudioManager> audioManager;    // found on creation, below this object
    bool isBonus = false;    // the start panel opens the bonus HUD instead of the normal one
    bool canSFX = true;      // sound effects on
    bool canVibrate = true;  // vibration on

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;

    void ToggleSFX();
    void ToggleVibrations();

    // Shows or hides a settings button's off marker (child 1); a button without one is reported.
    static void ShowOffMarker(rs::SceneObject* button, bool show);
};
