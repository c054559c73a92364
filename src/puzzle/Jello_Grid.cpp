/*
 * Keeps the board of jelly cubes as a row-by-row list of cell records and runs the loop that
 * clears lines, drops cubes and fills the gaps. A match check clears lines of three or more and
 * starts falls. Each falling cube reports back, and the last report runs the check again, so
 * chains continue until nothing matches. Refill routines then wait until no roll is under way and
 * fill the empty cells except one, which stays free for swipes. Matching and falling read the
 * records, not the cubes' positions, so the records must be current before a check runs.
 */
#include "puzzle/Jello_Grid.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "puzzle/Grid_Slot.h"
#include "puzzle/Huvo_GameController.h"
#include "puzzle/Jello_Controller.h"
#include "puzzle/Jello_Sounds.h"

using namespace rs;

Ref<Jello_Grid> Jello_Grid::Instance;

// Counts a refill routine from its start to its end, however it ends.
struct RefillGuard {
    // Counting starts when the guard is built inside the routine's body, so IsBusy reports the
    // grid as busy across the routine's waits too.
    explicit RefillGuard(Jello_Grid* g) : grid(g) { ++g->refillsPending_; }
    ~RefillGuard() {
        // The grid is looked up through the Ref because a routine can be torn down after its grid
        // is gone; then there is no counter left to lower.
        if (Jello_Grid* g = grid.Get(); g && g->refillsPending_ > 0) --g->refillsPending_;
    }
    // A copy would lower the counter a second time for a single increment.
    RefillGuard(const RefillGuard&) = delete;
    RefillGuard& operator=(const RefillGuard&) = delete;
    Ref<Jello_Grid> grid;
};

// The counters of rolls under way, abandoned rolls and pending refills are not listed here, so
// they are run-time state only.
void Jello_Grid::Reflect(Fields& f) {
    f("floorTemplate", floorTemplate)("jelloTemplate", jelloTemplate)("rows", rows)("columns", columns)(
        "offset", offset)("emptySlotRow", emptySlotRow)("emptySlotColumn", emptySlotColumn)(
        "gridObjects", gridObjects)("cubesAreMoving", cubesAreMoving)("slots", slots)(
        "gridSlotsInfo", gridSlotsInfo)("cubesMovingCount", cubesMovingCount);
}

std::string Jello_Grid::ValidateFields() const {
    if (offset != kCellSize)
        return "offset: the cell spacing is a constant of the grid (2, the length of one roll), not scene data";
    if (rows < 1 || columns < 1) return "rows, columns: a board needs at least one row and one column";
    return {};
}

// The grid created last becomes the instance.
void Jello_Grid::OnCreate() { Instance = this; }

// Makes the end-of-movement reports that abandoned rolls still owe, so a removed falling cube
// cannot leave the fall count (and with it the refill) hanging.
void Jello_Grid::OnFrame() {
    while (abandonedRolls_ > 0) {
        // Lowered before the report, because the report can run a match check, and by then this
        // roll must no longer count as outstanding.
        --abandonedRolls_;
        NotifyCubeMovementComplete();
    }
}

// Only counts the roll; OnFrame makes the owed report later. Until then both IsBusy and
// RollsUnderWay stay true through the counter, even if the flag is cleared here.
void Jello_Grid::RollAbandoned() {
    ++abandonedRolls_;
    // The flag would otherwise stay set for good and block swipes and refills.
    if (rollsUnderWay_ == 0) cubesAreMoving = false;
}

bool Jello_Grid::IsBusy() const { return cubesAreMoving || rollsUnderWay_ > 0 || refillsPending_ > 0 || abandonedRolls_ > 0; }

// ---- building ----------------------------------------------------------------------------------

void Jello_Grid::SetupGrid(int rows_, int columns_) {
    // Bad sizes are refused before anything is changed, so an existing board keeps its size and
    // records.
    if (rows_ < 1 || columns_ < 1) {
        Log::Error(Cat("Jello_Grid.SetupGrid: a board needs at least one row and one column, got ", rows_, " x ",
                       columns_));
        return;
    }
    rows = rows_;
    columns = columns_;
    gridObjects.assign(static_cast<size_t>(rows), std::vector<Ref<SceneObject>>(static_cast<size_t>(columns)));
    slots.clear();
    // Every level loads a fresh scene, so the model is empty here; starting it afresh keeps a
    // second call from leaving stale records behind.
    gridSlotsInfo.clear();
    // Needs the new rows and columns already set and the list empty, since it appends one record
    // per cell.
    InitializeGridSlotInfo();
}

// The order matters: Record finds a cell at row * columns + column. With 3 columns, cell (1, 2) is
// the sixth record appended, index 5.
void Jello_Grid::InitializeGridSlotInfo() {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            gridSlotsInfo.push_back(std::make_shared<GridSlotInfo>(r, c, nullptr, JelloColor::None));
}

// A board sized in the scene and built without SetupGrid still gets a model of the right size.
void Jello_Grid::SizeModel() {
    // A model that already has the right number of records is left alone, so GenerateCube can call
    // this on a board in play without wiping it.
    if (gridSlotsInfo.size() != static_cast<size_t>(rows * columns)) {
        gridSlotsInfo.clear();
        InitializeGridSlotInfo();
    }
    if (gridObjects.size() != static_cast<size_t>(rows) ||
        (rows > 0 && gridObjects[0].size() != static_cast<size_t>(columns)))
        gridObjects.assign(static_cast<size_t>(rows), std::vector<Ref<SceneObject>>(static_cast<size_t>(columns)));
}

// Columns run along x and rows along z, centred on zero. With 4 columns and a spacing of 2, column
// 0 lies at 0 - 3 = -3 and column 3 at 6 - 3 = 3.
Vec3 Jello_Grid::CellPosition(int row, int column, float y) const {
    return {offset * static_cast<float>(column) - offset * static_cast<float>(columns - 1) * 0.5f, y,
            offset * static_cast<float>(row) - offset * static_cast<float>(rows - 1) * 0.5f};
}

// The inverse of CellPosition, rounded to the nearest cell; height is ignored. With 4 columns and
// a spacing of 2, x = -2.2 gives (-2.2 + 3) / 2 = 0.4, so column 0. The outputs are written even
// when the point is off the board, so use them as a cell only if the result is true.
bool Jello_Grid::CellAt(const Vec3& p, int& row, int& column) const {
    column = static_cast<int>(std::lround((p.x + offset * static_cast<float>(columns - 1) * 0.5f) / offset));
    row = static_cast<int>(std::lround((p.z + offset * static_cast<float>(rows - 1) * 0.5f) / offset));
    return InBoard(row, column);
}

// Null for a cell off the board or a model not yet sized. The list owns the record, and
// GenerateGrid and GenerateCube put new records in place of old ones, so don't keep the pointer
// across those calls.
GridSlotInfo* Jello_Grid::Record(int row, int column) const {
    if (!InBoard(row, column)) return nullptr;
    const size_t i = static_cast<size_t>(row * columns + column);
    return i < gridSlotsInfo.size() ? gridSlotsInfo[i].get() : nullptr;
}

// Makes the object and gives it its colour but leaves the model untouched; the caller must enter
// the clone in gridObjects and in the cell's record. Returns null without a template.
SceneObject* Jello_Grid::CloneCube(int row, int column, JelloColor color) {
    SceneObject* original = jelloTemplate.Get();
    if (!original) {
        Log::Error("Reference object not assigned.");
        return nullptr;
    }
    SceneObject* clone = Clone(original, CellPosition(row, column, 1), math::Identity(), transform());
    if (!clone) return nullptr;
    if (Jello_Controller* cube = clone->GetBehaviour<Jello_Controller>())
        cube->cubeColor = color;
    else
        Log::Error("Jello_Grid: the cube template \"" + original->name() + "\" has no Jello_Controller");
    return clone;
}

void Jello_Grid::GenerateGrid() {
    SizeModel();
    // The hole is drawn before the loop, which builds every other cell with a cube. The results
    // serve as cell indices, so the upper bound has to be exclusive.
    emptySlotRow = Random::Range(0, rows);
    emptySlotColumn = Random::Range(0, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (SceneObject* floorOriginal = floorTemplate.Get()) {
                SceneObject* tile = Clone(floorOriginal, CellPosition(r, c, 0), math::Identity(), transform());
                Grid_Slot* slot = tile->AddBehaviour<Grid_Slot>();
                slot->InitializeSlot(r, c);
                slots.emplace_back(slot);
            } else {
                Log::Error("Reference object not assigned.");
            }
            std::shared_ptr<GridSlotInfo> record;
            if (r == emptySlotRow && c == emptySlotColumn) {
                record = std::make_shared<GridSlotInfo>(r, c, nullptr, JelloColor::None);
            } else {
                const JelloColor color = GetValidColor(r, c);
                SceneObject* cube = CloneCube(r, c, color);
                gridObjects[static_cast<size_t>(r)][static_cast<size_t>(c)] = cube;
                record = std::make_shared<GridSlotInfo>(r, c, cube, color);
            }
            // Stored before the next cell is built, because GetValidColor reads the records of the
            // cells already placed to the left and below.
            gridSlotsInfo[static_cast<size_t>(r * columns + c)] = record;
        }
    }
}

JelloColor Jello_Grid::PickColor(const std::vector<JelloColor>& candidates) {
    if (candidates.empty()) {
        // No colour to draw from: the cell gets a white cube rather than the game stopping.
        if (!reportedNoColours_) {
            reportedNoColours_ = true;
            Log::Error("Jello_Grid: no colours in play (the level controller's availableColors is empty)");
        }
        return JelloColor::None;
    }
    return candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
}

// Chooses a colour that does not complete a line with the two cells below or the two to the left.
// If (0, 0) and (0, 1) are both red, red is dropped for (0, 2). Cells above and to the right are
// not looked at.
JelloColor Jello_Grid::GetValidColor(int row, int column) {
    Huvo_GameController* level = Huvo_GameController::Instance.Get();
    const std::vector<JelloColor> all = level ? level->availableColors : std::vector<JelloColor>{};
    std::vector<JelloColor> candidates = all;
    auto remove = [&](JelloColor c) {
        auto it = std::find(candidates.begin(), candidates.end(), c);
        if (it != candidates.end()) candidates.erase(it);
    };
    // Only the pairs that could end a line of three at this cell in the building order.
    if (row >= 2) {
        const GridSlotInfo* a = Record(row - 1, column);
        const GridSlotInfo* b = Record(row - 2, column);
        if (a && b && a->color == b->color) remove(a->color);
    }
    if (column >= 2) {
        const GridSlotInfo* a = Record(row, column - 1);
        const GridSlotInfo* b = Record(row, column - 2);
        if (a && b && a->color == b->color) remove(a->color);
    }
    // With few colours both pairs can rule out everything, for instance two colours in play and
    // one barred by each pair. The full list is used then, so a line of three is possible.
    return PickColor(candidates.empty() ? all : candidates);
}

void Jello_Grid::GenerateCube(int row, int column) {
    if (!InBoard(row, column)) {
        Log::Error(Cat("Jello_Grid.GenerateCube: cell (", row, ", ", column, ") is off the board"));
        return;
    }
    SizeModel();
    const JelloColor color = GetValidColor(row, column);
    SceneObject* cube = CloneCube(row, column, color);
    gridObjects[static_cast<size_t>(row)][static_cast<size_t>(column)] = cube;
    gridSlotsInfo[static_cast<size_t>(row * columns + column)] = std::make_shared<GridSlotInfo>(row, column, cube, color);
}

// ---- the model ---------------------------------------------------------------------------------

void Jello_Grid::UpdateSlot(int row, int column, SceneObject* cube) {
    GridSlotInfo* record = Record(row, column);
    if (!record) {
        Log::Error(Cat("Jello_Grid.UpdateSlot: cell (", row, ", ", column, ") is off the ", rows, " x ", columns,
                       " board"));
        return;
    }
    if (static_cast<size_t>(row) < gridObjects.size() && static_cast<size_t>(column) < gridObjects[static_cast<size_t>(row)].size())
        gridObjects[static_cast<size_t>(row)][static_cast<size_t>(column)] = cube;
    record->cube = cube;
    const Jello_Controller* controller = cube ? cube->GetBehaviour<Jello_Controller>() : nullptr;
    record->color = controller ? controller->cubeColor : JelloColor::None;
    UpdateEmptySlotInfo();
}

// Picks the first empty cell in record order: lowest row, then lowest column. During a chain
// several cells may be empty and this one is what RefillGrid will leave free. On a full board the
// previous values stay.
void Jello_Grid::UpdateEmptySlotInfo() {
    for (const auto& record : gridSlotsInfo) {
        if (record && !record->HasCube()) {
            emptySlotRow = record->row;
            emptySlotColumn = record->column;
            return;
        }
    }
}

// The search does not stop at the first hit, so a cube recorded in two cells while it moves is
// reported at the later one, the higher row if the two share a column.
std::shared_ptr<GridSlotInfo> Jello_Grid::FindCubeInGrid(const SceneObject* cube) const {
    std::shared_ptr<GridSlotInfo> found;
    if (!cube) return found;
    for (const auto& record : gridSlotsInfo)
        if (record && record->cube.Get() == cube) found = record;
    return found;
}

std::shared_ptr<GridSlotInfo> Jello_Grid::FindCubeInGrid(int r, int c) const {
    std::shared_ptr<GridSlotInfo> found;
    for (const auto& record : gridSlotsInfo)
        if (record && record->row == r && record->column == c) found = record;
    return found;
}

bool Jello_Grid::isSlotOccupied(int r, int c) const {
    // Off-board cells count as occupied, so a caller looking for a free neighbour does not find
    // one beyond the edge.
    if (r < 0 || r >= rows || c < 0 || c >= columns) return true;
    const GridSlotInfo* record = Record(r, c);
    return record && record->HasCube();
}

// The amount CellPosition subtracts to centre the board: 5 columns and 4 rows at a spacing of 2
// give (4, 0, 3).
Vec3 Jello_Grid::GetGridCenterOffset() const {
    return {offset * static_cast<float>(columns - 1) * 0.5f, 0, offset * static_cast<float>(rows - 1) * 0.5f};
}

// ---- matches -----------------------------------------------------------------------------------

void Jello_Grid::CheckAndDestroyMatchingCubes() {
    std::vector<Ref<SceneObject>> cubesToDestroy;
    for (int r = 0; r < rows; ++r) CheckMatchesInLine(r, 0, 0, 1, cubesToDestroy);
    for (int c = 0; c < columns; ++c) CheckMatchesInLine(0, c, 1, 0, cubesToDestroy);
    if (!cubesToDestroy.empty()) {
        Jello_Sounds::PlayMatch();
        for (const Ref<SceneObject>& cube : cubesToDestroy) {
            if (SceneObject* g = cube.Get()) Destroy(g);
            if (Huvo_GameController* level = Huvo_GameController::Instance.Get()) level->IncrementScore();
        }
        MoveCubesDown();
    } else if (cubesMovingCount <= 0) {
        StartRoutine(_CheckForRefill());
    }
}

// Walks one row or column and tracks the length of the current run of equal colours. For red, red,
// red, blue the run is 3 and end is 2 when blue is met, so cells 2, 1 and 0 are taken.
void Jello_Grid::CheckMatchesInLine(int startRow, int startColumn, int rowIncrement, int columnIncrement,
                                    std::vector<Ref<SceneObject>>& cubesToDestroy) {
    const int length = rowIncrement == 1 ? rows : columns;
    if (length <= 0) return;
    const GridSlotInfo* start = Record(startRow, startColumn);
    if (!start) return;
    JelloColor current = start->color;
    int run = 1;
    // Index of the last cell already counted, one behind the cell being read, so it marks where a
    // run ended when the colour changes.
    int end = 0;
    const bool horizontal = columnIncrement > 0;
    int r = startRow + rowIncrement, c = startColumn + columnIncrement;
    while (r < rows && c < columns) {
        const GridSlotInfo* record = Record(r, c);
        const JelloColor color = record ? record->color : JelloColor::None;
        // Empty cells must not form a run, so two of them in a row restart the count at 1 just as
        // a change of colour does.
        if (color == current && color != JelloColor::None) {
            ++run;
        } else {
            if (run >= 3)
                AddCubesToDestroySet(startRow, startColumn, end, rowIncrement, columnIncrement, run, cubesToDestroy,
                                     horizontal);
            run = 1;
        }
        current = color;
        ++end;
        r += rowIncrement;
        c += columnIncrement;
    }
    // A run that reaches the board's edge meets no differing cell to close it, so it is closed
    // here.
    if (run >= 3)
        AddCubesToDestroySet(startRow, startColumn, length - 1, rowIncrement, columnIncrement, run, cubesToDestroy,
                             horizontal);
}

// Counts back from the end of the run: endIndex 4 and matchLength 3 take cells 4, 3 and 2. The
// records are emptied here, while the objects are destroyed later by the caller from the collected
// list.
void Jello_Grid::AddCubesToDestroySet(int startRow, int startColumn, int endIndex, int rowIncrement,
                                      int columnIncrement, int matchLength,
                                      std::vector<Ref<SceneObject>>& cubesToDestroy, bool isHorizontal) {
    if (matchLength <= 0) return;
    bool loggedVertical = false;
    for (int i = 0; i < matchLength; ++i) {
        GridSlotInfo* record =
            Record(startRow + (endIndex - i) * rowIncrement, startColumn + (endIndex - i) * columnIncrement);
        if (!record || !record->HasCube()) continue;
        SceneObject* cube = record->cube.Get();
        // A moving cube may be recorded in two cells; listing it once means it is destroyed and
        // scored once.
        if (std::find(cubesToDestroy.begin(), cubesToDestroy.end(), Ref<SceneObject>(cube)) == cubesToDestroy.end())
            cubesToDestroy.emplace_back(cube);
        if (Jello_Controller* controller = cube->GetBehaviour<Jello_Controller>()) controller->MarkRemoved();
        // Cleared at once: the vertical pass then sees the horizontal lines' cells as empty.
        record->cube = nullptr;
        record->color = JelloColor::None;
        Log::Info(Cat("Row: ", record->row, " Column: ", record->column));
        if (isHorizontal) {
            Log::Info("Broke Horizontal");
        } else if (!loggedVertical) {
            loggedVertical = true;
            for (int k = 0; k < matchLength; ++k) Log::Info(Cat("Broke Vertical match Length : ", matchLength));
        }
    }
}

// ---- falling -----------------------------------------------------------------------------------

void Jello_Grid::MoveCubesDown() {
    // In insertion order: column by column, bottom to top. A cube the tiles report in two cells
    // of a column (while it moves between them) is met at the lower one first and kept there.
    std::vector<std::pair<Ref<SceneObject>, int>> fallMap;
    for (int c = 0; c < columns; ++c) {
        // Empty cells met so far going up from row 0, which is how far the next cube must fall.
        // With rows 0 and 2 empty, the cube in row 1 falls by one and the cube in row 3 by two.
        int gap = 0;
        for (int r = 0; r < rows; ++r) {
            const GridSlotInfo* record = Record(r, c);
            if (!record || !record->HasCube()) {
                ++gap;
            } else if (gap > 0) {
                SceneObject* cube = record->cube.Get();
                const bool known = std::any_of(fallMap.begin(), fallMap.end(),
                                               [cube](const auto& e) { return e.first.Get() == cube; });
                if (!known) fallMap.emplace_back(cube, gap);
            }
        }
    }
    // Set before the first fall starts, because each finished fall lowers it; setting it
    // afterwards would overwrite reports already made.
    cubesMovingCount = static_cast<int>(fallMap.size());
    for (const auto& [cube, gap] : fallMap) {
        SceneObject* g = cube.Get();
        if (Jello_Controller* controller = g ? g->GetBehaviour<Jello_Controller>() : nullptr)
            controller->RollDownByOneRow(gap);
    }
    // With nothing to fall, no report will come, so the follow-up is run directly. This can
    // recurse through the match check, but each further round has emptied at least one more cell,
    // so it ends.
    if (cubesMovingCount <= 0) {
        cubesMovingCount = 0;
        CheckAndDestroyMatchingCubes();
        StartRoutine(DelayedCheckToRefill());
    }
}

// With three cubes falling the count goes 3, 2, 1, 0 and only the third report triggers the check.
// A report that arrives when no fall is counted gives -1; it is treated as the last one and the
// count is set back to 0.
void Jello_Grid::NotifyCubeMovementComplete() {
    --cubesMovingCount;
    if (cubesMovingCount <= 0) {
        cubesMovingCount = 0;
        CheckAndDestroyMatchingCubes();
        StartRoutine(DelayedCheckToRefill());
    }
}

// ---- refill ------------------------------------------------------------------------------------

Routine Jello_Grid::DelayedCheckToRefill() {
    RefillGuard guard(this);
    co_await WaitSeconds(0.1f);
    // If the check made new cubes fall in the meantime, this routine gives up; the last report of
    // that fall starts another.
    if (cubesMovingCount <= 0) StartRoutine(_CheckForRefill());
}

// Waits for a board where no roll is under way, not only for the moving flag: any roll that ends
// clears the flag while other cubes still roll, and a refill then would fill cells that falling
// cubes are about to land in. A chain's second removal can start new falls during the 0.1 s wait,
// so the board is looked at again after it.
Routine Jello_Grid::_CheckForRefill() {
    RefillGuard guard(this);
    do {
        while (RollsUnderWay()) co_await WaitFrame();
        co_await WaitSeconds(0.1f);
    } while (RollsUnderWay());
    RefillGrid();
}

// Unlike IsBusy, this leaves out the pending refills. _CheckForRefill counts itself among them
// while it waits on this, so including them would make it wait for itself forever.
bool Jello_Grid::RollsUnderWay() const {
    return cubesAreMoving || rollsUnderWay_ > 0 || abandonedRolls_ > 0 || cubesMovingCount > 0;
}

// Fills only cells without a cube, so when several refill routines overlap, a later one does not
// fill a cell twice. Going up row by row means the cells below and to the left are settled when a
// colour is chosen.
void Jello_Grid::RefillGrid() {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (r == emptySlotRow && c == emptySlotColumn) continue;
            GridSlotInfo* record = Record(r, c);
            if (!record || record->HasCube()) continue;
            const JelloColor color = GetValidColorForRefill(r, c);
            SceneObject* cube = CloneCube(r, c, color);
            if (static_cast<size_t>(r) < gridObjects.size() && static_cast<size_t>(c) < gridObjects[static_cast<size_t>(r)].size())
                gridObjects[static_cast<size_t>(r)][static_cast<size_t>(c)] = cube;
            record->cube = cube;
            record->color = color;
        }
    }
}

// Stricter than GetValidColor: a single neighbour below or to the left is enough to bar its
// colour, and only the first colorsUsed entries of the level's list are in play.
JelloColor Jello_Grid::GetValidColorForRefill(int row, int column) {
    std::vector<JelloColor> inPlay;
    if (Huvo_GameController* level = Huvo_GameController::Instance.Get()) {
        // Clamped at both ends: with 6 colours, colorsUsed 4 gives 4, 9 gives 6 and -1 gives 0.
        // Without the lower limit a negative value would turn into a huge unsigned one and select
        // the whole list.
        const size_t n = std::min(level->availableColors.size(), static_cast<size_t>(std::max(level->colorsUsed, 0)));
        inPlay.assign(level->availableColors.begin(), level->availableColors.begin() + static_cast<std::ptrdiff_t>(n));
    }
    std::vector<JelloColor> candidates = inPlay;
    RemoveMatchingColor(row - 1, column, candidates);
    RemoveMatchingColor(row, column - 1, candidates);
    // Both neighbours together can bar everything in play. A colour that repeats a neighbour is
    // then accepted; if nothing is in play at all, PickColor reports it and returns None.
    if (candidates.empty()) {
        candidates = inPlay;
        std::erase(candidates, JelloColor::None);
    }
    return PickColor(candidates);
}

// Takes the neighbour's colour out of the list passed in, which holds the colours still open to
// the new cube. Neighbours off the board or empty bar nothing, so cells in row 0 or column 0 have
// fewer limits.
void Jello_Grid::RemoveMatchingColor(int row, int column, std::vector<JelloColor>& usedColors) {
    if (row < 0 || column < 0 || row >= rows || column >= columns) return;
    const GridSlotInfo* record = Record(row, column);
    if (!record || record->color == JelloColor::None) return;
    auto it = std::find(usedColors.begin(), usedColors.end(), record->color);
    if (it != usedColors.end()) usedColors.erase(it);
}

RS_REGISTER_TYPE(Jello_Grid)
RS_REGISTER_METHOD(Jello_Grid, CheckAndDestroyMatchingCubes)
RS_REGISTER_METHOD(Jello_Grid, RefillGrid)
