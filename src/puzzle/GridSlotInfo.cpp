/*
 * Builds a cell record from the four values exactly as given.
 */
#include "puzzle/GridSlotInfo.h"

GridSlotInfo::GridSlotInfo(int row_, int column_, rs::SceneObject* cube_, JelloColor color_)
    : row(row_), column(column_), cube(cube_), color(color_) {}
