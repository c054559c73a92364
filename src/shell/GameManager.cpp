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
        "canSFX", canSFX)("canVibrate", canVibrate)("canMusic", canMusic)("musicBtn", musicBtn);
}

void GameManager::Awake() {
    ui = GetComponentInChildren<UIController>();
    hapticManager = GetComponentInChildren<Quorl_HapticManager>();
    audioManager = GetComponentInChildren<Quorl_AudioManager>();
    gc = FindObjectOfType<GameController>();
}

void GameManager::ToggleSFX() {
    canSFX = !canSFX;
    if (ui) ShowOffMarker(ui->sfxBtn, !canSFX);
    PlayerPrefs::SetInt("canSFX", canSFX ? 1 : 0);
}

void GameManager::ToggleVibrations() {
    canVibrate = !canVibrate;
    if (ui) ShowOffMarker(ui->vibrationBtn, !canVibrate);
    PlayerPrefs::SetInt("canVibrate", canVibrate ? 1 : 0);
}

void GameManager::ToggleMusic() {
    SetMusic(!canMusic);
    PlayerPrefs::SetInt("canMusic", canMusic ? 1 : 0);
}

void GameManager::SetMusic(bool on) {
    canMusic = on;
    if (musicBtn) ShowOffMarker(musicBtn, !canMusic);
}

void GameManager::ShowOffMarker(GameObject* button, bool show) {
    if (!button) {
        Log::Error("Reference object not assigned.");
        return;
    }
    Transform* marker = button->transform()->GetChild(1);
    if (!marker) {
        Log::Error("settings button \"" + button->Path() + "\" has no off marker (child 1)");
        return;
    }
    marker->gameObject()->SetActive(show);
}

RS_REGISTER_TYPE(GameManager)
RS_REGISTER_METHOD(GameManager, ToggleSFX)
RS_REGISTER_METHOD(GameManager, ToggleVibrations)
RS_REGISTER_METHOD(GameManager, ToggleMusic)
