#pragma once
// A Detour crowd over a NavigationMeshData: agents that follow their paths, keep apart and steer round each
// other, with the semantics our agents expose on top — a destination snapped to the mesh, a
// path-pending flag until Detour has a path, the remaining distance along it, and a stop once that
// distance is within the agent's stopping distance.
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class dtCrowd;
struct dtCrowdAgent;

namespace rs::detail {

class NavigationMeshData;

// Out-of-limit values are a platform fault here (asserted): NavigationAgent declares the limits and
// keeps them before they arrive.
struct NavAgentParams {
    float radius = 0.5f;            // m, kept clear of other agents; above 0
    float height = 2.0f;            // m; above 0
    float speed = 3.5f;             // m/s, top speed along the path; at least 0
    float acceleration = 8.0f;      // m/s², top change of velocity; at least 0
    float stoppingDistance = 0.0f;  // m, the agent stops once its remaining distance is at most this; at least 0
    bool autoBraking = true;        // slow down so as to come to rest at the stopping distance
    // How hard the agent keeps its distance from neighbours beyond avoiding them; 0 turns it off.
    // It reaches as far as avoidance (12 radii) and pushes agents off their goals, so it is off by
    // default. At least 0.
    float separationWeight = 0.0f;

    friend bool operator==(const NavAgentParams&, const NavAgentParams&) = default;
};

enum class NavPathStatus {
    None,      // no destination
    Pending,   // destination given, Detour has no path yet
    Complete,  // the path reaches the destination
    Partial,   // the destination is unreachable; the path ends at the nearest reachable point
    Failed,    // no path at all
};

class NavCrowd {
public:
    using AgentId = int;
    static constexpr AgentId kNoAgent = -1;
    // How far from a requested destination the mesh is searched for the point to head for (m).
    static constexpr float kDestinationSearch = 8.0f;

    explicit NavCrowd(const NavigationMeshData& mesh, int capacity = 64);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Places an agent at the nearest mesh point within `searchHalfExtents` (m) of `position`;
    // kNoAgent when there is none. The crowd grows as needed.
    AgentId Add(const glm::vec3& position, const NavAgentParams& params, const glm::vec3& searchHalfExtents);
    void Remove(AgentId id);
    bool Contains(AgentId id) const;
    int Count() const { return count_; }

    // A moving obstacle: a circle that agents steer round and are pushed off, which itself goes
    // wherever MoveObstacle puts it. Shares the agents' ids; kNoAgent when off the mesh.
    AgentId AddObstacle(const glm::vec3& position, float radius, float height);
    // Where the obstacle is now and how fast it goes (m/s), so agents can anticipate it.
    void MoveObstacle(AgentId id, const glm::vec3& position, const glm::vec3& velocity);

    void SetParams(AgentId id, const NavAgentParams& params);
    const NavAgentParams& Params(AgentId id) const;

    // Heads for the nearest mesh point to `target`; false, changing nothing, when the mesh is not
    // within kDestinationSearch of it. The path is computed in a later Update (pending until then).
    bool SetDestination(AgentId id, const glm::vec3& target);
    // Forgets the destination; the agent coasts to a stop.
    void ResetPath(AgentId id);
    // A stopped agent brakes and holds still, keeping its destination; unstopping resumes it.
    void SetStopped(AgentId id, bool stopped);
    bool IsStopped(AgentId id) const;
    // Moves the agent at once to the nearest mesh point within `searchHalfExtents` of `position`,
    // at rest and without a destination; false, changing nothing, when there is none.
    bool Warp(AgentId id, const glm::vec3& position, const glm::vec3& searchHalfExtents);

    // Plans, steers and moves every agent by `dt` seconds. A zero step does nothing.
    void Update(float dt);

    glm::vec3 Position(AgentId id) const;
    glm::vec3 Velocity(AgentId id) const;
    bool HasDestination(AgentId id) const;
    glm::vec3 Destination(AgentId id) const;  // the point on the mesh it heads for
    NavPathStatus PathStatus(AgentId id) const;
    bool PathPending(AgentId id) const { return PathStatus(id) == NavPathStatus::Pending; }
    // At rest at the end of its path (within its stopping distance).
    bool Arrived(AgentId id) const;
    // Distance along the path to its end (m): 0 without a destination, infinity while the path
    // is pending or when none was found.
    float RemainingDistance(AgentId id) const;

    // The navmesh was rebuilt: moves every agent onto `mesh` at the nearest point within
    // `searchHalfExtents` and re-plans its path. Agents with no mesh near them are removed; their
    // ids are returned. `mesh` must outlive the crowd (or the next Rebind).
    std::vector<AgentId> Rebind(const NavigationMeshData& mesh, const glm::vec3& searchHalfExtents);

private:
    struct Agent {
        bool used = false;
        bool obstacle = false;
        int crowdIndex = -1;
        NavAgentParams params;
        float appliedSpeed = 0;  // top speed last handed to Detour, lowered while braking
        bool appliedAvoid = true;  // avoidance last handed to Detour, off on the last stretch
        bool hasDestination = false;
        glm::vec3 destination{0};
        std::uint32_t destinationPoly = 0;
        bool stopped = false;
        bool arrived = false;
        glm::vec3 goal{0};  // where it came to rest: the destination, or the end of a partial path
        glm::vec3 pinVelocity{0};  // obstacles: the velocity others see
        bool goalPartial = false;
        mutable bool remainingValid = false;
        mutable float remaining = 0;
    };

    Agent& Get(AgentId id);
    const Agent& Get(AgentId id) const;
    const dtCrowdAgent& CrowdAgent(const Agent& a) const;
    dtCrowdAgent& EditCrowdAgent(const Agent& a);
    void ApplyParams(Agent& a);
    AgentId NewRecord();
    void Pin(Agent& a, const glm::vec3& position);
    void RequestMove(Agent& a);
    void Recreate(int capacity, float maxRadius);
    // Distance from the agent to the end of its path through Detour's corners; negative when the
    // end lies beyond them.
    float DistanceToEndFromCorners(const dtCrowdAgent& ag) const;
    void Arrive(Agent& a, float distance);

    const NavigationMeshData* mesh_;
    dtCrowd* crowd_ = nullptr;
    int capacity_;
    float maxRadius_ = 0;
    int count_ = 0;
    std::vector<Agent> agents_;
    std::vector<AgentId> free_;
};

}  // namespace rs::detail
