#pragma once
// Draws a mesh: submesh i with material slot i (a mesh with more submeshes than slots draws the
// rest with the last slot). `mesh` is the scene's asset; ownMesh() gives this renderer its own copy
// to change (cloth, deformed parts) without touching the shared one. Slots share the scene's materials
// until the game asks for materials(): then this renderer gets its own copies (per-renderer
// material instances), so a colour or texture offset set on them changes only this object.
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace rs {

class MeshRenderer : public Behaviour {
public:
    Ref<Mesh> mesh;
    std::vector<Ref<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    ~MeshRenderer() override;
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    Material* sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].Get(); }
    // Replacing shared materials drops this renderer's instances.
    void SetSharedMaterial(Material* m);
    void SetSharedMaterials(std::vector<Ref<Material>> m);

    // This renderer's own instances, one per slot, made on first call (a slot with no material
    // gets a plain white one).
    const std::vector<Material*>& materials();
    Material* material() { return materials().empty() ? nullptr : materials()[0]; }
    bool hasInstances() const { return !instances_.empty(); }

    // What slot `i` draws with: the instance if made, else the shared material (none: null).
    const Material* drawnMaterial(size_t slot) const;
    size_t slotCount() const { return sharedMaterials.size(); }

    // This renderer's own mesh, copied from the shared one on first use (an empty mesh when there
    // is none); drawn from then on.
    Mesh* ownMesh();
    // Hands the renderer a mesh built in code; it is drawn and owned from then on.
    void SetOwnedMesh(std::unique_ptr<Mesh> m);
    // What is drawn: the own copy if there is one, else the shared mesh.
    const Mesh* drawnMesh() const { return ownMesh_ ? ownMesh_.get() : mesh.Get(); }

    // World-space bounds of the drawn mesh (zero-size at the object when there is none).
    Bounds bounds() const;

    // The current engine's enabled ones, in enabling order (its render system reads its own).
    static const std::vector<MeshRenderer*>& Enabled();

private:
    std::unique_ptr<Mesh> ownMesh_;
    std::vector<std::unique_ptr<Material>> instances_;
    std::vector<Material*> instancePtrs_;
};

}  // namespace rs
