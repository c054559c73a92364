#pragma once
// Draws the object's MeshFilter mesh: submesh i with material slot i (a mesh with more
// submeshes than slots draws the rest with the last slot). Slots share the scene's materials
// until the game asks for materials(): then this renderer gets its own copies (per-renderer
// material instances), so a colour or texture offset set on them changes only this object.
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/Material.h"

namespace rs {

class MeshRenderer : public Behaviour {
public:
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

    // World-space bounds of the drawn mesh (zero-size at the object when there is none).
    Bounds bounds() const;

    static const std::vector<MeshRenderer*>& Enabled();

private:
    std::vector<std::unique_ptr<Material>> instances_;
    std::vector<Material*> instancePtrs_;
};

}  // namespace rs
