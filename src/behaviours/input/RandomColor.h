#pragma once
// Tints its renderer with one colour picked at random from a list, on the first frame.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class RandomColor : public rs::Behaviour {
public:
    std::vector<rs::Color> colors;  // an empty list leaves the renderer as it is

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
};
