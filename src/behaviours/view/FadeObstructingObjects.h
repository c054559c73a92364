#pragma once
// Fades platforms that stand between this viewpoint and the player: a platform the ray to the
// player meets first turns 30% opaque while the player is below its top and not dropping faster
// than 5 m/s; every faded platform turns opaque again as soon as the ray meets something else
// first (such as the player).
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

namespace rs {
class MeshRenderer;
}

class FadeObstructingObjects : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> player;                    // the object tagged "Player", found on the first frame
    std::vector<rs::Ref<rs::MeshRenderer>> changedMeshes;  // renderers faded so far

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;
};
