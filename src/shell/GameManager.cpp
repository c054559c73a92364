/*
 * Flips the sound and vibration settings, stores each change at once as 1 or 0 in the preferences
 * and updates the matching button's marker. GameController reads the same keys back when it loads
 * the player's data and reuses ShowOffMarker, so key names and the 1/0 coding must agree in both
 * places.
 */
#include "shell/GameManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/PreferenceStore.h"
#include "shell/GameController.h"
#include "shell/Quorl_AudioManager.h"
#include "shell/Quorl_HapticManager.h"
#include "shell/UIController.h"

using namespace rs;

void GameManager::Reflect(Fields& f) {
    f("ui", ui)("gc", gc)("hapticManager", hapticManager)("audioManager", audioManager)("isBonus", isBonus)(
        "canSFX", canSFX)("canVibrate", canVibrate);
}

void GameManager::OnCreate() {
    ui = GetBehaviourInDescendants<UIController>();
    hapticManager = GetBehaviourInDescendants<Quorl_HapticManager>();
    audioManager = GetBehaviourInDescendants<Quorl_AudioManager>();
    gc = FindFirst<GameController>();
}

void GameManager::ToggleSFX() {
    canSFX = !canSFX;
    // The marker means "off", hence the negation: a toggle that leaves canSFX false shows it.
    if (ui) ShowOffMarker(ui->sfxBtn, !canSFX);
    Preferences::SetInt("canSFX", canSFX ? 1 : 0);
}

void GameManager::ToggleVibrations() {
    canVibrate = !canVibrate;
    if (ui) ShowOffMarker(ui->vibrationBtn, !canVibrate);
    Preferences::SetInt("canVibrate", canVibrate ? 1 : 0);
}

void GameManager::ShowOffMarker(SceneObject* button, bool show) {
    if (!button) {
        Log::Error("Reference object not assigned.");
        return;
    }
    // Children are found by position, so reordering them under a settings button changes which
    // object gets toggled.
    Transform* marker = button->transform()->GetChild(1);
    if (!marker) {
        Log::Error("settings button \"" + button->Path() + "\" has no off marker (child 1)");
        return;
    }
    marker->sceneObject()->SetActive(show);
}

RS_REGISTER_TYPE(GameManager)
RS_REGISTER_METHOD(GameManager, ToggleSFX)
RS_REGISTER_METHOD(GameManager, ToggleVibrations)
