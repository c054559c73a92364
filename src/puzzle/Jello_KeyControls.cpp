/*
 * Turns a newly pressed arrow or D-pad direction into a swipe on the one cube that can answer it,
 * looked up from the gap's position in the grid's model. The cube's own controller then carries
 * out the roll. A press with no cube on the needed side is dropped, not remembered.
 */
#include "puzzle/Jello_KeyControls.h"

#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/UiSystem.h"
#include "puzzle/Jello_Controller.h"
#include "puzzle/Jello_Grid.h"

using namespace rs;

void Jello_KeyControls::OnFrame() {
    const InputState& in = Input::State();
    Vec2 d(0);
    if (in.KeyPressed(Key::UpArrow) || in.PadPressed(PadButton::DPadUp)) d = {0, 1};
    else if (in.KeyPressed(Key::DownArrow) || in.PadPressed(PadButton::DPadDown)) d = {0, -1};
    else if (in.KeyPressed(Key::LeftArrow) || in.PadPressed(PadButton::DPadLeft)) d = {-1, 0};
    else if (in.KeyPressed(Key::RightArrow) || in.PadPressed(PadButton::DPadRight)) d = {1, 0};
    if (d == Vec2(0)) return;
    if (const UiSystem* ui = UiSystem::Current(); ui && ui->panelCovers()) return;
    const Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid) return;
    // A swipe up moves a cube one row up (Jello_Controller): the cube that fills the gap sits one
    // step against the arrow.
    const int row = grid->emptySlotRow - static_cast<int>(d.y), column = grid->emptySlotColumn - static_cast<int>(d.x);
    // With the gap at (2, 2), Up picks row 1, column 2 and Left picks row 2, column 3. With the
    // gap in row 0, Up gives row -1, which is off the board.
    if (!grid->InBoard(row, column) || grid->isSlotOccupied(grid->emptySlotRow, grid->emptySlotColumn)) return;
    const auto record = grid->FindCubeInGrid(row, column);
    SceneObject* cube = record ? record->cube.Get() : nullptr;
    if (Jello_Controller* c = cube ? cube->GetBehaviour<Jello_Controller>() : nullptr) c->SwipeFromKeys(d);
}

RS_REGISTER_TYPE(Jello_KeyControls)
