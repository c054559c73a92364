#include "puzzle/Grid_Slot.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "puzzle/Jello_Controller.h"
#include "puzzle/Jello_Grid.h"

using namespace rs;

void Grid_Slot::Reflect(Fields& f) {
    f("row", row)("column", column)("currentObj", currentObj)("hasInitialized", hasInitialized);
}

void Grid_Slot::InitializeSlot(int r, int c) {
    row = r;
    column = c;
    hasInitialized = true;
}

namespace {
// The cube a collider belongs to, or none for anything that is not a cube. A cube a match has
// just removed no longer counts: its cell is already cleared in the model.
SceneObject* CubeOf(Collider* other) {
    if (!other) return nullptr;
    SceneObject* g = other->sceneObject();
    const Jello_Controller* cube = g ? g->GetBehaviour<Jello_Controller>() : nullptr;
    return cube && !cube->IsRemoved() ? g : nullptr;
}
}  // namespace

// Runs on every physics step of an overlap, so a tile reports again only when its cube changes.
void Grid_Slot::OnTriggerStay(Collider* other) {
    if (!hasInitialized) return;
    SceneObject* cube = CubeOf(other);
    if (!cube || currentObj.Get() == cube) return;
    if (Jello_Grid* grid = Jello_Grid::Instance.Get()) grid->UpdateSlot(row, column, cube);
    currentObj = cube;
}

// Whichever cube leaves empties the cell; a cube still inside registers again on the next step.
void Grid_Slot::OnTriggerLeave(Collider* other) {
    if (!hasInitialized || !CubeOf(other)) return;
    if (Jello_Grid* grid = Jello_Grid::Instance.Get()) grid->UpdateSlot(row, column, nullptr);
    currentObj = nullptr;
}

RS_REGISTER_TYPE(Grid_Slot)
