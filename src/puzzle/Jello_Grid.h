#pragma once
// The puzzle board: a singleton that owns the model of the board (one slot record per cell),
// builds the board for a level with no line of three, keeps the model in step with the floor
// tiles' reports, answers the cubes' queries, and after every roll removes lines of three or more,
// lets the cubes above fall and refills the board.
//
// Cells: row 0..rows-1 along world +z (row 0 is the bottom, where cubes fall to), column
// 0..columns-1 along world +x; cell centres are `offset` apart and the board is centred on the
// world origin. Tiles stand at y = 0, cubes at y = 1.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Routine.h"
#include "puzzle/GridSlotInfo.h"
#include "puzzle/JelloColor.h"

namespace rs {
class Fields;
}
class Grid_Slot;

class Jello_Grid : public rs::Behaviour {
public:
    static constexpr float kCellSize = 2.0f;  // world units between cell centres; a cube's roll

    static rs::Ref<Jello_Grid> Instance;

    rs::Ref<rs::SceneObject> floorTemplate;  // one floor tile with a trigger volume
    rs::Ref<rs::SceneObject> jelloTemplate;  // one cube with a Jello_Controller and a collider
    int rows = 5;                           // set by SetupGrid [>= 1]
    int columns = 5;                        // set by SetupGrid [>= 1]
    float offset = kCellSize;               // constant of the grid, not scene data
    int emptySlotRow = 0;
    int emptySlotColumn = 0;
    std::vector<std::vector<rs::Ref<rs::SceneObject>>> gridObjects;  // [row][column]; a mirror nothing reads
    bool cubesAreMoving = false;            // a cube roll is under way (set and cleared by the cubes)
    std::vector<rs::Ref<Grid_Slot>> slots;  // the floor tiles, in creation order
    // The model: rows * columns records, the one of (row, column) at row * columns + column.
    std::vector<std::shared_ptr<GridSlotInfo>> gridSlotsInfo;
    int cubesMovingCount = 0;               // cubes whose fall has not finished

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnCreate() override;
    void OnFirstFrame() override {}
    void OnFrame() override;

    // ---- building and the model ----
    void SetupGrid(int rows, int columns);
    void GenerateGrid();
    void GenerateCube(int row, int column);
    void UpdateSlot(int row, int column, rs::SceneObject* cube);
    void UpdateEmptySlotInfo();
    std::shared_ptr<GridSlotInfo> FindCubeInGrid(const rs::SceneObject* cube) const;
    std::shared_ptr<GridSlotInfo> FindCubeInGrid(int r, int c) const;
    bool isSlotOccupied(int r, int c) const;  // outside the board counts as occupied
    rs::Vec3 GetGridCenterOffset() const;

    // ---- matches, falling and refill ----
    void CheckAndDestroyMatchingCubes();
    void NotifyCubeMovementComplete();
    void RefillGrid();
    rs::Routine DelayedCheckToRefill();
    rs::Routine _CheckForRefill();

    // ---- helpers for the cubes, the hint and tests ----
    // World position of a cell's centre at height y.
    rs::Vec3 CellPosition(int row, int column, float y) const;
    // The cell whose centre is nearest to a world position; false when that lies off the board.
    bool CellAt(const rs::Vec3& position, int& row, int& column) const;
    bool InBoard(int r, int c) const { return r >= 0 && r < rows && c >= 0 && c < columns; }
    // True while the board is not quiet: a roll under way (even in the frame between two cubes'
    // rolls), or a refill still to come. Swipes wait for a quiet board.
    bool IsBusy() const;

    // Bookkeeping of the cubes' roll routines (see Jello_Controller).
    void RollStarted() { ++rollsUnderWay_; }
    void RollEnded() {
        if (rollsUnderWay_ > 0) --rollsUnderWay_;
    }
    // A roll whose routine ended without finishing (its cube was removed on the way): its
    // end-of-movement report is made on the grid's next frame, so the fall count still settles.
    void RollAbandoned();

private:
    void InitializeGridSlotInfo();
    bool RollsUnderWay() const;  // a cube rolls or falls, or a fall's report is still owed
    JelloColor GetValidColor(int row, int column);
    void CheckMatchesInLine(int startRow, int startColumn, int rowIncrement, int columnIncrement,
                            std::vector<rs::Ref<rs::SceneObject>>& cubesToDestroy);
    void AddCubesToDestroySet(int startRow, int startColumn, int endIndex, int rowIncrement, int columnIncrement,
                              int matchLength, std::vector<rs::Ref<rs::SceneObject>>& cubesToDestroy,
                              bool isHorizontal);
    void MoveCubesDown();
    JelloColor GetValidColorForRefill(int row, int column);
    void RemoveMatchingColor(int row, int column, std::vector<JelloColor>& usedColors);

    GridSlotInfo* Record(int row, int column) const;
    // Clones the cube template into a cell with a colour; none (reported) without a usable template.
    rs::SceneObject* CloneCube(int row, int column, JelloColor color);
    JelloColor PickColor(const std::vector<JelloColor>& candidates);
    void SizeModel();

    int rollsUnderWay_ = 0;     // cubes' roll routines that have not ended
    int abandonedRolls_ = 0;    // end-of-movement reports still owed for abandoned rolls
    int refillsPending_ = 0;    // refill routines that have not ended
    bool reportedNoColours_ = false;
    friend struct RefillGuard;
};
