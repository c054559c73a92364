#pragma once
// Builds a chain of jointed links on request: set `spawn` (a tool toggle, or call Spawn) to stack
// length / partDistance links above the spawner under `parentObject`, each joined to the one
// before; set `reset` to destroy every object tagged "Rope".
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

class SpawnRope : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> partTemplate;  // one link: a template with a rigid body and a character joint
    rs::Ref<rs::SceneObject> parentObject;  // receives the links
    int32_t length = 1;                    // m of chain
    float partDistance = 0.21f;            // m between links
    bool reset = false;                    // destroy every "Rope" object next frame
    bool spawn = false;                    // build the chain next frame
    bool snapFirt = false;                 // freeze the first link in place
    bool snapLast = false;                 // freeze the last link in place

    void Reflect(rs::Fields& f) override;
    void OnFrame() override;

    void Spawn();
};
