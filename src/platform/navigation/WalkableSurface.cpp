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
    f("center", center)("size", size)("agentRadius", agentRadius)("agentHeight", agentHeight)(
        "agentMaxClimb", agentMaxClimb)("agentMaxSlope", agentMaxSlope)("voxelSize", voxelSize)("voxelHeight",
                                                                                               voxelHeight);
}

// The first navigation behaviour of a scene that loads before the system exists builds the mesh,
// while every object of the scene is in place and before its game hooks run.
void WalkableSurface::OnCreate() { engine().GetSystem<NavigationSystem>().EnsureBuilt(); }

bool WalkableSurface::Box(Vec3& outCenter, Vec3& outSize, std::string* problem) const {
    auto fail = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    };
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z) || size.x < 0 || size.y < 0 ||
        size.z < 0)
        return fail("size must be >= 0 on every axis (got " + math::ToString(size) + ")");
    if (size == Vec3(0)) {
        if (!detail::BoxColliderShape(*sceneObject(), outCenter, outSize))
            return fail("size is zero and the object has no BoxCollider to take it from");
        return true;
    }
    outCenter = center;
    outSize = size;
    return true;
}

bool WalkableSurface::ToBuildSettings(detail::NavBuildSettings& out, std::string* problem) const {
    auto fail = [&](const char* name, float value, const char* limit) {
        if (problem) *problem = Cat(name, " must be ", limit, " (got ", value, ")");
        return false;
    };
    // Written so that NaN fails every test.
    if (!(voxelSize > 0)) return fail("voxelSize", voxelSize, "> 0");
    if (!(voxelHeight > 0)) return fail("voxelHeight", voxelHeight, "> 0");
    if (!(agentRadius >= 0 && agentRadius < 250 * voxelSize)) return fail("agentRadius", agentRadius, ">= 0 and < 250 voxels");
    if (!(agentHeight >= 3 * voxelHeight)) return fail("agentHeight", agentHeight, ">= 3 * voxelHeight");
    if (!(agentMaxClimb >= 0)) return fail("agentMaxClimb", agentMaxClimb, ">= 0");
    if (!(agentMaxSlope >= 0 && agentMaxSlope < 90)) return fail("agentMaxSlope", agentMaxSlope, "in [0, 90)");
    out.agentRadius = agentRadius;
    out.agentHeight = agentHeight;
    out.agentMaxClimb = agentMaxClimb;
    out.agentMaxSlope = agentMaxSlope;
    out.cellSize = voxelSize;
    out.cellHeight = voxelHeight;
    return true;
}

}  // namespace rs
