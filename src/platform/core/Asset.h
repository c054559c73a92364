#pragma once
// Shared data kept by a scene beside its objects: textures, sounds, meshes and the game's data
// assets. Referenced from fields by their string id.
#include <string>

#include "Referable.h"

namespace rs {

class Fields;

class Asset : public Referable {
public:
    const std::string& assetId() const { return assetId_; }
    void SetAssetId(std::string id) { assetId_ = std::move(id); }
    const char* TypeName() const;
    virtual void Reflect(Fields&) {}
    // Runs once the asset's fields are loaded (build GPU data, synthesise a clip, ...).
    virtual void OnLoaded() {}

private:
    std::string assetId_;
};

}  // namespace rs
