/*
 * Lists enabled renderers in the engine's render lists and decides which mesh and materials each
 * one draws. Shared assets are used until ownMesh() or materials() is called; the private copies
 * made there then take precedence in drawnMesh() and drawnMaterial(). Setting shared materials
 * discards the material instances, so drawing returns to the shared ones.
 */
#include "platform/render/MeshRenderer.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/detail/RenderLists.h"

namespace rs {

RS_REGISTER_TYPE(MeshRenderer)

void MeshRenderer::Reflect(Fields& f) {
    f("mesh", mesh)("materials", sharedMaterials)("castShadows", castShadows)("receiveShadows", receiveShadows);
}

MeshRenderer::~MeshRenderer() {
    if (!sceneObject()) return;
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->meshes.Remove(this);
}
void MeshRenderer::OnEnable() { detail::RenderLists::Of(engine()).meshes.Add(this); }
void MeshRenderer::OnDisable() {
    if (detail::RenderLists* l = engine().FindSystem<detail::RenderLists>()) l->meshes.Remove(this);
}
const std::vector<MeshRenderer*>& MeshRenderer::Enabled() {
    return detail::ItemsOr(detail::RenderLists::OfCurrent(), &detail::RenderLists::meshes);
}

Mesh* MeshRenderer::ownMesh() {
    if (!ownMesh_) {
        ownMesh_ = mesh ? std::make_unique<Mesh>(*mesh.Get()) : std::make_unique<Mesh>();
        ownMesh_->name = (mesh ? mesh->name : std::string("Mesh")) + " (Instance)";
    }
    return ownMesh_.get();
}

void MeshRenderer::SetOwnedMesh(std::unique_ptr<Mesh> m) { ownMesh_ = std::move(m); }

void MeshRenderer::SetSharedMaterial(Material* m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = m;
    instances_.clear();
    instancePtrs_.clear();
}

void MeshRenderer::SetSharedMaterials(std::vector<Ref<Material>> m) {
    sharedMaterials = std::move(m);
    instances_.clear();
    instancePtrs_.clear();
}

const std::vector<Material*>& MeshRenderer::materials() {
    // Only the counts are compared: with three slots and no instances, all three are copied, and
    // the next call returns the same pointers. A renderer without slots gets an empty list.
    if (instances_.size() != sharedMaterials.size()) {
        instances_.clear();
        instancePtrs_.clear();
        for (const Ref<Material>& shared : sharedMaterials) {
            auto inst = shared ? std::make_unique<Material>(*shared.Get()) : std::make_unique<Material>();
            inst->name = (shared ? shared->name : std::string("Default")) + " (Instance)";
            // The raw pointer is taken before the move below, which leaves inst null.
            instancePtrs_.push_back(inst.get());
            instances_.push_back(std::move(inst));
        }
    }
    return instancePtrs_;
}

const Material* MeshRenderer::drawnMaterial(size_t slot) const {
    if (slot < instances_.size()) return instances_[slot].get();
    if (slot < sharedMaterials.size()) return sharedMaterials[slot].Get();
    return nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = drawnMesh();
    const Mat4& w = transform()->localToWorldMatrix();
    // Column 3 of the matrix is the object's world position.
    if (!m) return Bounds{Vec3(w[3]), Vec3(0)};
    const Bounds& b = m->bounds();
    // Transform the local box's extents by the absolute matrix: the tight world box of the box.
    const Mat3 r(w);
    const Vec3 c = Vec3(w * Vec4(b.center, 1));
    Vec3 e(0);
    // r[j][i] is column j, row i, so world axis i sums what each local extent adds to it. Extents
    // (1, 1, 1) turned 45° about y give about 0.707 + 0.707 = 1.414 along x and z, and 1 along y.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::abs(r[j][i]) * b.extents[j];
    return Bounds{c, e};
}

}  // namespace rs
