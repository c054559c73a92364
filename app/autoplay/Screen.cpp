/*
 * Finds a button by its text, which must equal the label exactly, case included, and returns the
 * UiRect on the button's own object for the caller to aim at.
 */
#include "autoplay/Screen.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"

namespace rs {

UiRect* VisibleButton(Engine& engine, std::string_view label) {
    for (Button* b : engine.FindAll<Button>()) {
        const Text* text = b->sceneObject()->GetBehaviourInDescendants<Text>();
        if (text && text->text == label) return b->sceneObject()->GetBehaviour<UiRect>();
    }
    return nullptr;
}

}  // namespace rs
