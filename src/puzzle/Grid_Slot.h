#pragma once
// The behaviour on each floor tile of the puzzle board. Its trigger volume is overlapped by the
// cube standing in its cell, and it reports that cube (or that the cell has emptied) to the grid,
// which keeps the board's model in step with where the cubes physically stand.
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"

namespace rs {
class Collider;
class Fields;
}  // namespace rs

class Grid_Slot : public rs::Behaviour {
public:
    int row = 0;                         // the tile's row, 0..rows-1
    int column = 0;                      // the tile's column, 0..columns-1
    rs::Ref<rs::SceneObject> currentObj;  // the cube this tile registered last, or none
    bool hasInitialized = false;         // until the tile knows its cell its hooks do nothing

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override {}

    void InitializeSlot(int r, int c);
    bool isOccupied() const { return currentObj.Get() != nullptr; }

    void OnTriggerStay(rs::Collider* other) override;
    void OnTriggerLeave(rs::Collider* other) override;
};
