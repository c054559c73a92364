#pragma once
// The sun: a directional light shining along its object's forward (+z) axis, with soft shadows.
// The renderer uses the first enabled one.
#include <vector>

#include "platform/core/Behaviour.h"

namespace rs {

class Light : public Behaviour {
public:
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;        // >= 0
    bool shadows = true;
    float shadowStrength = 0.65f;  // 0 (no darkening) .. 1

    ~Light() override;
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled light on an active object, or none: of the current engine (for game
    // code), or of the given one.
    static Light* Main();
    static Light* Main(Engine& engine);
};

}  // namespace rs
