/*
 * Forwards a UI press to the onClick listeners, leaving out the pointer data.
 */
#include "shell/OnImageClick.h"

#include "platform/core/TypeRegistry.h"

using namespace rs;

void OnImageClick::Reflect(Fields& f) { f("onClick", onClick); }

void OnImageClick::OnUiPress(const PointerEvent&) { onClick.Invoke(); }

RS_REGISTER_TYPE(OnImageClick)
