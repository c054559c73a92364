/*
 * Makes a filter's private mesh on demand: the first call to mesh() copies the shared mesh, or
 * starts an empty one, and later calls return that object until SetOwnedMesh replaces it.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(MeshFilter)

void MeshFilter::Reflect(Fields& f) { f("mesh", sharedMesh); }

Mesh* MeshFilter::mesh() {
    if (!own_) {
        own_ = sharedMesh ? std::make_unique<Mesh>(*sharedMesh.Get()) : std::make_unique<Mesh>();
        own_->name = (sharedMesh ? sharedMesh->name : std::string("Mesh")) + " (Instance)";
    }
    return own_.get();
}

void MeshFilter::SetOwnedMesh(std::unique_ptr<Mesh> mesh) { own_ = std::move(mesh); }

}  // namespace rs
