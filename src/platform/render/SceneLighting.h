#pragma once
// The scene's look: ambient light, sky gradient, fog and shadow reach. One per scene (the first
// enabled one counts); without one the defaults of RenderEnvironment apply.
#include "platform/core/Behaviour.h"
#include "platform/render/RenderList.h"

namespace rs {

class SceneLighting : public Behaviour {
public:
    RenderEnvironment environment;

    ~SceneLighting() override;
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // Of the current engine (for game code), or of the given one.
    static SceneLighting* Current();
    static SceneLighting* Current(Engine& engine);
};

}  // namespace rs
