/*
 * Looks a button up by its label, walking the scene's Button components and comparing the Text
 * found under each.
 */
#include "autoplay/Screen.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rs {

RectTransform* VisibleButton(Engine& engine, std::string_view label) {
    for (Button* b : engine.FindObjectsOfType<Button>()) {
        const Text* text = b->gameObject()->GetComponentInChildren<Text>();
        // The match is exact and case-sensitive, and the first one found wins.
        if (text && text->text == label) return b->gameObject()->GetComponent<RectTransform>();
    }
    return nullptr;
}

}  // namespace rs
