#pragma once
// The navigation service of the engine. It builds the navmesh from the scene's walkable surfaces
// and carving obstacles when a scene loads (or on request), moves every enabled agent in the
// navigation stage of each frame and writes their poses back to their objects.
//
// The build takes every enabled WalkableSurface and carving NavigationObstacle on an object that is
// active in the scene at that moment: when the scene is announced as loaded, or — if that came
// first — when the scene's first navigation behaviour wakes up; either way before the scene's
// game hooks run, so what the scene file says is what is built. Later changes to surfaces and
// carving obstacles (and a scene put together in code) need Rebuild().
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/System.h"
#include "platform/navigation/NavigationMesh.h"
#include "platform/navigation/NavigationObstacle.h"

namespace rs {

class NavigationAgent;
class NavigationObstacle;

namespace detail {
class NavCrowd;
class NavigationMeshData;
}  // namespace detail

class NavigationSystem : public EngineSystem {
public:
    explicit NavigationSystem(Engine& engine);
    ~NavigationSystem() override;

    void NavigationStage(float dt) override;
    void OnSceneLoaded(Scene&) override;
    void OnSceneUnloading(Scene&) override;

    // Builds the navmesh now from the scene as it is, and moves every agent onto it.
    void Rebuild();
    // Builds the navmesh unless it has been built since the scene was loaded.
    void EnsureBuilt();
    bool NearestPoint(const Vec3& point, float maxDistance, NavigationHit& hit);

    // Null before the first build; may be empty (a scene without surfaces).
    const detail::NavigationMeshData* mesh() const { return mesh_.get(); }
    detail::NavCrowd* crowd() const { return crowd_.get(); }
    // Builds so far (for tests and tools).
    int buildCount() const { return buildCount_; }

    // How far round an agent being placed the navmesh is searched (half extents, m).
    Vec3 placementSearch{10, 5, 10};

    // Called by the behaviours.
    void AddAgent(NavigationAgent& agent);
    void RemoveAgent(NavigationAgent& agent);
    void AddObstacle(NavigationObstacle& obstacle);
    void RemoveObstacle(NavigationObstacle& obstacle);

private:
    void Place(NavigationAgent& agent);
    void PlaceObstacle(NavigationObstacle& obstacle);
    void SyncAgent(NavigationAgent& agent);
    void WriteBack(NavigationAgent& agent, float dt);
    void MoveObstacle(NavigationObstacle& obstacle, float dt);
    void DropCrowdMembers();

    std::unique_ptr<detail::NavigationMeshData> mesh_;
    std::unique_ptr<detail::NavCrowd> crowd_;
    std::vector<Ref<NavigationAgent>> agents_;
    std::vector<Ref<NavigationObstacle>> obstacles_;
    std::vector<NavigationObstacle::Circle> circles_;  // scratch of MoveObstacle, kept between frames
    std::vector<NavigationAgent*> placed_;  // the frame's agents on the mesh, kept between frames
    bool built_ = false;  // since the scene was loaded
    int buildCount_ = 0;
};

}  // namespace rs
