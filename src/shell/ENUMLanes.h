#pragma once
// The lane a lane-based mover is in, shared by reference. Every load starts in the centre lane.
#include "platform/core/Asset.h"
#include "platform/core/Reflect.h"

class ENUMLanes : public rs::Asset {
public:
    enum class Lanes { LEFT = 0, CENTER = 1, RIGHT = 2 };

    Lanes CurrentLane = Lanes::CENTER;

    void Reflect(rs::Fields& f) override;
    void OnLoaded() override;
};

RS_ENUM_NAMES(ENUMLanes::Lanes, "LEFT", "CENTER", "RIGHT")
