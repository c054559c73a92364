/*
 * Polls the game each frame and turns what it finds into two text lines and the stick's colours;
 * payments are only read here. OnFirstFrame has to run before OnFrame, since it fills the lists
 * searched for a running payment and saves the colours the fade is worked out from. When several
 * payments run at once, the last one found supplies the line.
 */
#include "guide/GarageHud.h"

#include <algorithm>
#include <string>

#include "economy/Unlockable.h"
#include "economy/UnlockableUpgrades.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "service/Vexa_PlayerServiceController.h"
#include "shell/UIController.h"

using namespace rs;

RS_REGISTER_TYPE(GarageHud)

void GarageHud::Reflect(Fields& f) {
    f("tyrePanel", tyrePanel)("tyreText", tyreText)("payPanel", payPanel)("payText", payText)("joystick", joystick)(
        "truckRadius", truckRadius)("fadedAlpha", fadedAlpha);
}

void GarageHud::OnFirstFrame() {
    for (Unlockable* u : FindAll<Unlockable>(true)) zones_.push_back(u);
    for (UnlockableUpgrades* u : FindAll<UnlockableUpgrades>(true)) upgrades_.push_back(u);
    if (Joystick* j = joystick.Get()) {
        baseColor_ = j->color;
        knobColor_ = j->knobColor;
    }
}

void GarageHud::OnFrame() {
    auto* carrier = Vexa_PlayerServiceController::Instance.Get();
    const int tyres = carrier ? carrier->currentCarryCount : 0;
    if (tyrePanel) tyrePanel->SetActive(tyres > 0);
    if (tyreText && tyres > 0)
        tyreText->text = "TYRES " + std::to_string(tyres) + "/" +
                         std::to_string(Vexa_PlayerServiceController::maxCarryCapacity);

    std::string paying;
    for (Unlockable* u : zones_)
        if (u && u->sceneObject()->activeInTree() && u->spending().IsRunning() && !u->isUnlocked)
            paying = std::string(EnumNames<Unlockable::UnlockCategory>::names[static_cast<size_t>(u->category)]) +
                     "  $" + UIController::FormatAmount(u->unlockValue) + " to go";
    // Searched after the zones, so a running upgrade replaces a zone's line.
    for (UnlockableUpgrades* u : upgrades_) {
        if (!u || !u->sceneObject()->activeInTree()) continue;
        // Levels count from 0 here and from 1 on screen: at currentLevel 0, next is 1, the price
        // is unlockValues[1] and the line says LIFT LEVEL 2. With three prices, currentLevel 2
        // gives next 3 and is skipped, which keeps the index in range.
        const int next = u->currentLevel + 1;
        if (!u->spending().IsRunning() || next >= static_cast<int>(u->unlockValues.size())) continue;
        paying = "LIFT LEVEL " + std::to_string(next + 1) + "  $" +
                 UIController::FormatAmount(std::max(0, u->unlockValues[static_cast<size_t>(next)] -
                                                            u->amountSpentTowardsNextLevel)) +
                 " to go";
    }
    if (payPanel) payPanel->SetActive(!paying.empty());
    if (payText && !paying.empty()) payText->text = paying;
    UpdateJoystick();
}

void GarageHud::UpdateJoystick() {
    Joystick* j = joystick.Get();
    auto* carrier = Vexa_PlayerServiceController::Instance.Get();
    Camera* cam = Camera::Main();
    if (!j || !carrier || !cam) return;
    bool over = false;
    // A released stick leaves `over` false, so it gets its full colours back.
    if (j->isHeld()) {
        Engine& e = Engine::Current();
        const float scale = std::min(static_cast<float>(e.screenWidth()) / 540.0f,
                                     static_cast<float>(e.screenHeight()) / 960.0f);
        const Vec3 t = cam->WorldToScreenPoint(carrier->transform()->position() + Vec3(0, 1, 0));
        // Canvas units become pixels: at 1080x1920 scale is 2, so a 200-unit base with truckRadius
        // 80 reaches (100 + 80) * 2 = 360 pixels.
        const float reach = (j->baseSize * 0.5f + truckRadius) * scale;
        over = t.z > 0 && glm::length(Vec2(t.x, t.y) - j->BaseCenter()) < reach;
    }
    if (over == faded_) return;
    faded_ = over;
    // Worked out from the saved colours, so repeated fades don't add up.
    j->color = over ? Color(baseColor_.r, baseColor_.g, baseColor_.b, baseColor_.a * fadedAlpha) : baseColor_;
    j->knobColor = over ? Color(knobColor_.r, knobColor_.g, knobColor_.b, knobColor_.a * 0.35f) : knobColor_;
}
