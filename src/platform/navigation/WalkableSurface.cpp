/*
 * Turns the fields of a scene object's walkable box into checked input for the navmesh build.
 * Creating a surface asks the navigation system for a mesh, which is built only if the loaded
 * scene has none yet. Box yields the geometry and ToBuildSettings the agent and voxel settings;
 * both check the limits declared in Reflect again and report failure by returning false with an
 * optional reason.
 */
#include "platform/navigation/WalkableSurface.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavigationMeshBuilder.h"
#include "platform/navigation/detail/NavPhysicsLink.h"

namespace rs {

RS_REGISTER_TYPE(WalkableSurface)

void WalkableSurface::Reflect(Fields& f) {
    // agentHeight has no limit of its own here; ValidateFields bounds it through voxelHeight.
    f("center", center)("size", size).AtLeast(0)("agentRadius", agentRadius).AtLeast(0)("agentHeight", agentHeight);
    f("agentMaxClimb", agentMaxClimb).AtLeast(0)("agentMaxSlope", agentMaxSlope).AtLeast(0).Below(90);
    f("voxelSize", voxelSize).Above(0)("voxelHeight", voxelHeight).Above(0);
}

// The first navigation behaviour of a scene that loads before the system exists builds the mesh,
// while every object of the scene is in place and before its game hooks run.
void WalkableSurface::OnCreate() { engine().GetSystem<NavigationSystem>().EnsureBuilt(); }

bool WalkableSurface::Box(Vec3& outCenter, Vec3& outSize, std::string* problem) const {
    auto fail = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    };
    if (std::string why = FieldLimitProblem(*this, &size); !why.empty()) return fail("field \"size\": " + why);
    // Only a size of zero on all three axes counts as unset: (4, 0, 4) is used as it stands, with
    // this surface's own center.
    if (size == Vec3(0)) {
        if (!detail::BoxColliderShape(*sceneObject(), outCenter, outSize))
            return fail("size is zero and the object has no BoxCollider to take it from");
        return true;
    }
    outCenter = center;
    outSize = size;
    return true;
}

std::string WalkableSurface::ValidateFields() const {
    // Written so that NaN fails them.
    if (!(agentRadius < 250 * voxelSize))
        return Cat("field \"agentRadius\": must be below 250 × voxelSize (", 250 * voxelSize, "), got ", agentRadius);
    // With the default voxelHeight of 0.1, a height of 0.25 is refused because it is under 0.3.
    if (!(agentHeight >= 3 * voxelHeight))
        return Cat("field \"agentHeight\": must be at least 3 × voxelHeight (", 3 * voxelHeight, "), got ",
                   agentHeight);
    return {};
}

bool WalkableSurface::ToBuildSettings(detail::NavBuildSettings& out, std::string* problem) const {
    auto fail = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    };
    // The declared limits first, then what ties one field to another.
    for (auto [name, field] : {std::pair{"voxelSize", &voxelSize}, std::pair{"voxelHeight", &voxelHeight},
                               std::pair{"agentRadius", &agentRadius}, std::pair{"agentMaxClimb", &agentMaxClimb},
                               std::pair{"agentMaxSlope", &agentMaxSlope}})
        if (std::string why = FieldLimitProblem(*this, field); !why.empty())
            return fail(Cat("field \"", name, "\": ", why));
    // These bounds scale with the voxel fields, so those must have passed already: a voxelSize of
    // 0 would otherwise be reported as a bad agentRadius.
    if (std::string why = ValidateFields(); !why.empty()) return fail(why);
    // Nothing is written to out until every check has passed, so a failed call leaves it
    // unchanged.
    out.agentRadius = agentRadius;
    out.agentHeight = agentHeight;
    out.agentMaxClimb = agentMaxClimb;
    out.agentMaxSlope = agentMaxSlope;
    out.cellSize = voxelSize;
    out.cellHeight = voxelHeight;
    return true;
}

}  // namespace rs
