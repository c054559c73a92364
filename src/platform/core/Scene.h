#pragma once
// A loaded scene: its root objects in file order, its templates (kept out of the live scene, for
// cloning) and its assets.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Asset.h"
#include "SceneObject.h"

namespace rs {

class Scene {
public:
    std::string name = "Untitled";
    int buildIndex = -1;
    std::string path;  // file it came from, if any

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    const std::vector<std::unique_ptr<SceneObject>>& templates() const { return templates_; }
    const std::vector<std::unique_ptr<Asset>>& assets() const { return assets_; }

    Asset* FindAsset(const std::string& id) const;
    // Ids for objects made at run time: above every id of the file.
    int64_t NextId() { return ++lastId_; }
    void NoteId(int64_t id) {
        if (id > lastId_) lastId_ = id;
    }

    Asset* AddAsset(std::unique_ptr<Asset> a) {
        assets_.push_back(std::move(a));
        return assets_.back().get();
    }

private:
    friend class Engine;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    std::vector<std::unique_ptr<Asset>> assets_;
    int64_t lastId_ = 0;
};

}  // namespace rs
