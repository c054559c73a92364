#pragma once
// One cell of the puzzle board's model: which cube stands there and its colour. The grid's list
// owns the records; lookups hand out the record itself, so callers read and write its fields.
#include <cstdint>
#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "puzzle/JelloColor.h"

class GridSlotInfo {
public:
    int row = 0;     // 0..rows-1, along world +z
    int column = 0;  // 0..columns-1, along world +x
    rs::Ref<rs::SceneObject> cube;       // the cube standing in the cell, or none
    JelloColor color = JelloColor::None;  // that cube's colour; None without a cube

    GridSlotInfo() = default;  // for the scene format only
    GridSlotInfo(int row, int column, rs::SceneObject* cube, JelloColor color);

    // A cube whose object has been destroyed counts as no cube.
    bool HasCube() const { return cube.Get() != nullptr; }

    void Reflect(rs::Fields& f) { f("row", row)("column", column)("cube", cube)("color", color); }
};

// Records are shared by reference, so lists of them are written as lists of plain records (null for
// a missing one) and copied deeply.
template <>
struct rs::FieldTraits<std::shared_ptr<GridSlotInfo>> {
    static void Load(std::shared_ptr<GridSlotInfo>& f, const Json& v, LoadContext& ctx) {
        if (v.is_null()) {
            f = nullptr;
            return;
        }
        f = std::make_shared<GridSlotInfo>();
        FieldTraits<GridSlotInfo>::Load(*f, v, ctx);
    }
    static Json Save(const std::shared_ptr<GridSlotInfo>& f) {
        return f ? FieldTraits<GridSlotInfo>::Save(*f) : Json(nullptr);
    }
    static void Copy(std::shared_ptr<GridSlotInfo>& d, const std::shared_ptr<GridSlotInfo>& s, const CloneContext& ctx) {
        if (!s) {
            d = nullptr;
            return;
        }
        d = std::make_shared<GridSlotInfo>();
        FieldTraits<GridSlotInfo>::Copy(*d, *s, ctx);
    }
};
