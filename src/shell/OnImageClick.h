#pragma once
// Turns a UI pointer-down on its image (or on anything below it that passes the press up) into an
// event list bound in the scene data.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerEvent.h"

class OnImageClick : public rs::Behaviour, public rs::PressHandler {
public:
    rs::Event<> onClick;

    void Reflect(rs::Fields& f) override;
    void OnUiPress(const rs::PointerEvent& e) override;
};
