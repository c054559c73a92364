#pragma once
// Makes a mesh wobble like jelly: every frame each vertex takes a small random step whose size
// swings with a sine of game time. The steps add up from frame to frame.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Random.h"

namespace rs {
class Fields;
class Mesh;
class MeshRenderer;
}  // namespace rs

class Jelly : public rs::Behaviour {
public:
    float bounceSpeed = 4;  // rad/s of the sine that scales the steps
    float fallForce = 5;    // world units, the largest step of a vertex in one frame [>= 0]
    float stiffness = 1;    // kept for scene data; nothing reads it
    rs::Ref<rs::MeshRenderer> meshFilter;  // the mesh holder on this object (found before the first frame)
    rs::Ref<rs::Mesh> mesh;              // that holder's own mesh instance

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Merges vertices that share a position (and smooths their normals), so that independent
    // steps of the copies cannot tear the surface open along the mesh's seams.
    static void WeldSeams(rs::Mesh& mesh);

private:
    // The wobble draws from its own generator: a visual effect must not change what the game rolls.
    rs::RandomSource random_;
    static uint32_t created_;
};
