#pragma once
// Which mesh an object shows. `sharedMesh` is the scene's asset; mesh() gives this object its
// own copy to change (cloth, deformed parts) without touching the shared one.
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/render/Mesh.h"

namespace rs {

class MeshFilter : public Behaviour {
public:
    Ref<Mesh> sharedMesh;

    void Reflect(Fields& f) override;

    // This filter's own mesh, copied from the shared one on first use (an empty mesh when there
    // is none); drawn from then on.
    Mesh* mesh();
    // Hands the filter a mesh built in code; it is drawn and owned from then on.
    void SetOwnedMesh(std::unique_ptr<Mesh> mesh);
    // What the renderer draws: the own copy if there is one, else the shared mesh.
    const Mesh* drawnMesh() const { return own_ ? own_.get() : sharedMesh.Get(); }

private:
    std::unique_ptr<Mesh> own_;
};

}  // namespace rs
