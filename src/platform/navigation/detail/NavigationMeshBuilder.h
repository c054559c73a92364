#pragma once
// Recast build of a tiled Detour navmesh from a NavGeometry.
#include <memory>

#include "NavGeometry.h"

namespace rs::detail {

class NavigationMeshData;

// How the walkable geometry is voxelised and which agent the mesh is made for. Agents of any size
// walk the result; this radius is the clearance the mesh itself keeps from edges and carvings.
// Out-of-limit values are a platform fault here (asserted): WalkableSurface declares the limits and
// keeps them before they arrive.
struct NavBuildSettings {
    float cellSize = 0.2f;       // m, voxel width on the ground; above 0
    float cellHeight = 0.1f;     // m, voxel height; above 0
    float agentRadius = 0.5f;    // m, clearance kept from edges and carved volumes; at least 0
    float agentHeight = 2.0f;    // m, headroom an agent needs; at least 3 × cellHeight
    float agentMaxClimb = 0.4f;  // m, highest step walked up or down; at least 0
    float agentMaxSlope = 45.0f; // degrees, steepest walkable slope; at least 0 and below 90
    int tileSize = 128;          // cells along a tile side; within 16 and 1024
    float minRegionSize = 1.6f;  // m, side of the smallest island kept; smaller ones are dropped; at least 0
};

class NavigationMeshBuilder {
public:
    // Builds the navmesh; empty geometry gives an empty mesh (every query answers "not found").
    // Throws std::invalid_argument naming the setting when a setting is out of range, and
    // std::runtime_error naming the tile when Recast fails.
    static std::unique_ptr<NavigationMeshData> Build(const NavGeometry& geometry, const NavBuildSettings& settings);

    // Throws std::invalid_argument naming the first setting out of range.
    static void Validate(const NavBuildSettings& settings);
};

}  // namespace rs::detail
