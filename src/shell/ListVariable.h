#pragma once
// A list of scene objects shared by reference. The handles are weak: a destroyed entry reads as none.
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"

class ListVariable : public rs::Asset {
public:
    std::vector<rs::Ref<rs::SceneObject>> Notes;

    void Reflect(rs::Fields& f) override;
};
