/*
 * Answers pointer queries by forwarding to the current engine's UI system; without one, nothing is
 * over the UI and a raycast finds null.
 */
#include "platform/ui/Ui.h"

#include "platform/ui/UiSystem.h"

namespace rs {

bool Ui::IsPointerOverUi() {
    const UiSystem* ui = UiSystem::Current();
    return ui && ui->pointerOverUi();
}

bool Ui::IsPointerOverUi(Vec2 screen) {
    const UiSystem* ui = UiSystem::Current();
    return ui && ui->IsOverUi(screen);
}

Graphic* Ui::RaycastAt(Vec2 screen) {
    const UiSystem* ui = UiSystem::Current();
    return ui ? ui->RaycastAt(screen) : nullptr;
}

}  // namespace rs
