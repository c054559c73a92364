#pragma once
// Marks its object's box as walkable ground: the road, the lot, a bay's floor. The navmesh is
// built from every enabled surface on an active object when the scene loads (NavigationSystem).
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rs {

namespace detail {
struct NavBuildSettings;
}

class WalkableSurface : public Behaviour {
public:
    // The walkable box in the object's local space: its top face is walked on. A size of all zeros
    // takes the centre and size of the object's BoxCollider.
    Vec3 center{0};  // m, local
    Vec3 size{0};    // m, local, full extents

    // How the navmesh is built. The first surface in the scene decides for the whole mesh; others
    // that differ are reported and ignored.
    float agentRadius = 0.5f;    // m, clearance kept from edges and carved obstacles
    float agentHeight = 2.0f;    // m, headroom needed; at least 3 × voxelHeight (ValidateFields)
    float agentMaxClimb = 0.4f;  // m, highest step walked
    float agentMaxSlope = 45.0f; // degrees, steepest walkable slope
    float voxelSize = 0.2f;      // m, ground resolution of the build
    float voxelHeight = 0.1f;    // m, height resolution of the build

    void Reflect(Fields& f) override;
    void OnCreate() override;
    // What ties one field to another: agentRadius below 250 voxels, agentHeight at least 3 of them.
    std::string ValidateFields() const override;

    // The box this surface contributes, in local space; false (with the reason) when it has none.
    bool Box(Vec3& outCenter, Vec3& outSize, std::string* problem = nullptr) const;
    // The build settings; false (with the reason, naming the field) when one is out of range.
    bool ToBuildSettings(detail::NavBuildSettings& out, std::string* problem = nullptr) const;
};

}  // namespace rs
