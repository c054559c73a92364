#include "NavCrowd.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "NavigationMeshData.h"

namespace rs::detail {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// An agent with a stopping distance below this is placed exactly on its goal when this close.
constexpr float kArriveDistance = 0.05f;
// Braking aims this far past the stopping distance, so the agent still crosses it and stops there.
constexpr float kBrakeMargin = 0.05f;
// Pushed this much farther than its stopping distance from where it stopped, an agent walks back.
constexpr float kRearmDistance = 0.5f;
constexpr int kMaxStraightPath = 256;
constexpr float kMinCrowdRadius = 1.0f;

void CheckParams(const NavAgentParams& p) {
    // The agent's declared limits keep these before they get here.
    auto bad = [](const char* name, float v, const char* limit) {
        RS_ASSERT(false, Cat("navigation agent: ", name, " must be ", limit, " (got ", v, ")"));
    };
    if (!(p.radius > 0)) bad("radius", p.radius, "> 0");
    if (!(p.height > 0)) bad("height", p.height, "> 0");
    if (!(p.speed >= 0)) bad("speed", p.speed, ">= 0");
    if (!(p.acceleration >= 0)) bad("acceleration", p.acceleration, ">= 0");
    if (!(p.stoppingDistance >= 0)) bad("stoppingDistance", p.stoppingDistance, ">= 0");
    if (!(p.separationWeight >= 0)) bad("separationWeight", p.separationWeight, ">= 0");
}

dtCrowdAgentParams ToDetour(const NavAgentParams& p, float speed, bool avoid = true, bool obstacle = false) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = speed;
    d.collisionQueryRange = p.radius * 12.0f;
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = p.separationWeight;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    (avoid ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
    if (p.separationWeight > 0) d.updateFlags |= DT_CROWD_SEPARATION;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    if (obstacle) {
        // Goes only where it is put: no steering, and no acceleration to change the velocity given.
        d.updateFlags = 0;
        d.maxAcceleration = 0;
        d.maxSpeed = 0;
    }
    return d;
}

glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

NavCrowd::NavCrowd(const NavigationMeshData& mesh, int capacity) : mesh_(&mesh), capacity_(std::max(1, capacity)) {
    Recreate(capacity_, kMinCrowdRadius);
}

NavCrowd::~NavCrowd() { dtFreeCrowd(crowd_); }

void NavCrowd::Recreate(int capacity, float maxRadius) {
    // Detour sizes its crowd once; a larger one is made and every agent carried over.
    struct Carry {
        glm::vec3 pos, vel;
    };
    std::vector<Carry> carry(agents_.size());
    for (size_t i = 0; i < agents_.size(); ++i) {
        if (!agents_[i].used || !crowd_) continue;
        const dtCrowdAgent& ag = CrowdAgent(agents_[i]);
        carry[i] = {V(ag.npos), V(ag.vel)};
    }
    dtCrowd* fresh = dtAllocCrowd();
    // Detour makes the cells of its neighbour grid three times the radius it is given. Given twice
    // the largest agent's, a neighbour search (twelve radii round) reads a quarter as many cells;
    // the box in which an agent that lost the mesh is put back on it grows to four radii.
    if (!fresh || mesh_->Empty() || !fresh->init(capacity, maxRadius * 2, mesh_->Mesh())) {
        dtFreeCrowd(fresh);
        if (!mesh_->Empty()) throw std::runtime_error("navigation crowd: cannot initialise Detour's crowd");
        fresh = nullptr;
    }
    if (fresh) {
        dtObstacleAvoidanceParams oa;
        std::memcpy(&oa, fresh->getObstacleAvoidanceParams(0), sizeof(oa));
        oa.velBias = 0.5f;
        oa.adaptiveDivs = 5;
        oa.adaptiveRings = 2;
        oa.adaptiveDepth = 2;
        fresh->setObstacleAvoidanceParams(0, &oa);
    }
    dtFreeCrowd(crowd_);
    crowd_ = fresh;
    capacity_ = capacity;
    maxRadius_ = maxRadius;
    for (size_t i = 0; i < agents_.size(); ++i) {
        Agent& a = agents_[i];
        if (!a.used) continue;
        const float p[3] = {carry[i].pos.x, carry[i].pos.y, carry[i].pos.z};
        const dtCrowdAgentParams dp = ToDetour(a.params, a.params.speed, true, a.obstacle);
        a.crowdIndex = crowd_ ? crowd_->addAgent(p, &dp) : -1;
        if (a.crowdIndex < 0) throw std::runtime_error("navigation crowd: lost an agent while growing the crowd");
        dtCrowdAgent& ag = EditCrowdAgent(a);
        dtVcopy(ag.vel, &carry[i].vel.x);
        a.appliedSpeed = a.params.speed;
        a.appliedAvoid = true;
        a.remainingValid = false;
        if (a.hasDestination && !a.stopped && !a.arrived) RequestMove(a);
    }
}

NavCrowd::Agent& NavCrowd::Get(AgentId id) {
    if (id < 0 || id >= static_cast<AgentId>(agents_.size()) || !agents_[id].used)
        throw std::out_of_range("navigation crowd: no agent " + std::to_string(id));
    return agents_[id];
}
const NavCrowd::Agent& NavCrowd::Get(AgentId id) const { return const_cast<NavCrowd*>(this)->Get(id); }

const dtCrowdAgent& NavCrowd::CrowdAgent(const Agent& a) const { return *crowd_->getAgent(a.crowdIndex); }
dtCrowdAgent& NavCrowd::EditCrowdAgent(const Agent& a) { return *crowd_->getEditableAgent(a.crowdIndex); }

bool NavCrowd::Contains(AgentId id) const {
    return id >= 0 && id < static_cast<AgentId>(agents_.size()) && agents_[id].used;
}

NavCrowd::AgentId NavCrowd::Add(const glm::vec3& position, const NavAgentParams& params,
                                const glm::vec3& searchHalfExtents) {
    CheckParams(params);
    auto at = mesh_->FindNearest(position, searchHalfExtents);
    if (!at) return kNoAgent;
    if (count_ >= capacity_ || params.radius > maxRadius_)
        Recreate(count_ >= capacity_ ? capacity_ * 2 : capacity_, std::max(maxRadius_, params.radius));

    const AgentId id = NewRecord();
    Agent& a = agents_[id];
    a.params = params;
    a.appliedSpeed = params.speed;
    const dtCrowdAgentParams dp = ToDetour(params, params.speed);
    a.crowdIndex = crowd_->addAgent(&at->position.x, &dp);
    if (a.crowdIndex < 0) {
        a.used = false;
        free_.push_back(id);
        return kNoAgent;
    }
    ++count_;
    return id;
}

NavCrowd::AgentId NavCrowd::NewRecord() {
    AgentId id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<AgentId>(agents_.size());
        agents_.emplace_back();
    }
    agents_[id] = Agent{};
    agents_[id].used = true;
    return id;
}

NavCrowd::AgentId NavCrowd::AddObstacle(const glm::vec3& position, float radius, float height) {
    RS_ASSERT(radius > 0 && height > 0,
              Cat("navigation obstacle: radius and height must be > 0 (got ", radius, ", ", height, ")"));
    auto at = mesh_->FindNearest(position, glm::vec3(radius, height, radius));
    if (!at) return kNoAgent;
    if (count_ >= capacity_ || radius > maxRadius_)
        Recreate(count_ >= capacity_ ? capacity_ * 2 : capacity_, std::max(maxRadius_, radius));
    const AgentId id = NewRecord();
    Agent& a = agents_[id];
    a.obstacle = true;
    a.params.radius = radius;
    a.params.height = height;
    a.params.speed = 0;
    a.appliedSpeed = 0;
    const dtCrowdAgentParams dp = ToDetour(a.params, 0, false, true);
    a.crowdIndex = crowd_->addAgent(&at->position.x, &dp);
    if (a.crowdIndex < 0) {
        a.used = false;
        free_.push_back(id);
        return kNoAgent;
    }
    ++count_;
    return id;
}

void NavCrowd::Pin(Agent& a, const glm::vec3& position) {
    auto at = mesh_->FindNearest(position, glm::vec3(a.params.radius, a.params.height, a.params.radius));
    if (!at) return;  // off the mesh for now; it stays where it last was
    dtCrowdAgent& ag = EditCrowdAgent(a);
    ag.corridor.reset(at->poly, &at->position.x);
    dtVcopy(ag.npos, &at->position.x);
}

void NavCrowd::MoveObstacle(AgentId id, const glm::vec3& position, const glm::vec3& velocity) {
    Agent& a = Get(id);
    if (!a.obstacle) throw std::invalid_argument("navigation crowd: agent " + std::to_string(id) + " is not an obstacle");
    Pin(a, position);
    a.pinVelocity = velocity;
    a.goal = position;
}

void NavCrowd::Remove(AgentId id) {
    Agent& a = Get(id);
    crowd_->removeAgent(a.crowdIndex);
    a = Agent{};
    free_.push_back(id);
    --count_;
}

void NavCrowd::SetParams(AgentId id, const NavAgentParams& params) {
    CheckParams(params);
    Agent& a = Get(id);
    if (a.obstacle) throw std::invalid_argument("navigation crowd: agent " + std::to_string(id) + " is an obstacle");
    a.params = params;
    a.remainingValid = false;
    if (params.radius > maxRadius_) {
        Recreate(capacity_, params.radius);
        return;
    }
    ApplyParams(a);
}

const NavAgentParams& NavCrowd::Params(AgentId id) const { return Get(id).params; }

void NavCrowd::ApplyParams(Agent& a) {
    const dtCrowdAgentParams dp = ToDetour(a.params, a.appliedSpeed, a.appliedAvoid, a.obstacle);
    crowd_->updateAgentParameters(a.crowdIndex, &dp);
}

void NavCrowd::RequestMove(Agent& a) {
    crowd_->requestMoveTarget(a.crowdIndex, a.destinationPoly, &a.destination.x);
    a.remainingValid = false;
}

bool NavCrowd::SetDestination(AgentId id, const glm::vec3& target) {
    Agent& a = Get(id);
    if (a.obstacle) return false;
    auto at = mesh_->FindNearest(target, glm::vec3(kDestinationSearch));
    if (!at) return false;
    a.hasDestination = true;
    a.destination = at->position;
    a.destinationPoly = at->poly;
    a.arrived = false;
    a.remainingValid = false;
    if (!a.stopped) RequestMove(a);
    return true;
}

void NavCrowd::ResetPath(AgentId id) {
    Agent& a = Get(id);
    a.hasDestination = false;
    a.arrived = false;
    a.remainingValid = false;
    crowd_->resetMoveTarget(a.crowdIndex);
}

void NavCrowd::SetStopped(AgentId id, bool stopped) {
    Agent& a = Get(id);
    if (a.stopped == stopped) return;
    a.stopped = stopped;
    a.remainingValid = false;
    if (stopped)
        crowd_->resetMoveTarget(a.crowdIndex);
    else if (a.hasDestination && !a.arrived)
        RequestMove(a);
}

bool NavCrowd::IsStopped(AgentId id) const { return Get(id).stopped; }

bool NavCrowd::Warp(AgentId id, const glm::vec3& position, const glm::vec3& searchHalfExtents) {
    Agent& a = Get(id);
    auto at = mesh_->FindNearest(position, searchHalfExtents);
    if (!at) return false;
    // Detour has no teleport; the agent is taken out and put back where it is wanted.
    crowd_->removeAgent(a.crowdIndex);
    a.appliedSpeed = a.params.speed;
    a.appliedAvoid = true;
    const dtCrowdAgentParams dp = ToDetour(a.params, a.appliedSpeed, true, a.obstacle);
    a.crowdIndex = crowd_->addAgent(&at->position.x, &dp);
    if (a.crowdIndex < 0) throw std::runtime_error("navigation crowd: lost an agent while warping it");
    a.goal = at->position;
    a.hasDestination = false;
    a.arrived = false;
    a.remainingValid = false;
    return true;
}

float NavCrowd::DistanceToEndFromCorners(const dtCrowdAgent& ag) const {
    // Detour drops corners within 1 cm of the agent, the end included.
    if (ag.ncorners == 0) return glm::distance(V(ag.npos), V(ag.corridor.getTarget()));
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1;
    float d = glm::distance(V(ag.npos), V(&ag.cornerVerts[0]));
    for (int i = 1; i < ag.ncorners; ++i) d += glm::distance(V(&ag.cornerVerts[(i - 1) * 3]), V(&ag.cornerVerts[i * 3]));
    return d;
}

void NavCrowd::Arrive(Agent& a, float distance) {
    dtCrowdAgent& ag = EditCrowdAgent(a);
    a.arrived = true;
    a.goal = V(ag.corridor.getTarget());
    a.goalPartial = ag.partial;
    if (distance > a.params.stoppingDistance) {
        // Only with a stopping distance under kArriveDistance: finish the last centimetres at once
        // rather than creeping up on the goal.
        ag.corridor.movePosition(&a.goal.x, mesh_->Query(), &mesh_->Filter());
        dtVcopy(ag.npos, ag.corridor.getPos());
        dtVset(ag.vel, 0, 0, 0);
        dtVset(ag.nvel, 0, 0, 0);
        // Where it stands is the goal, so the distance left reads exactly 0 (a stopping distance
        // of 0 is tested with <=).
        a.goal = V(ag.npos);
    }
    crowd_->resetMoveTarget(a.crowdIndex);
}

void NavCrowd::Update(float dt) {
    if (!(dt > 0) || !crowd_) return;

    for (Agent& a : agents_) {
        if (!a.used) continue;
        if (a.obstacle) {
            dtCrowdAgent& ag = EditCrowdAgent(a);
            dtVcopy(ag.vel, &a.pinVelocity.x);
            dtVcopy(ag.dvel, &a.pinVelocity.x);
            continue;
        }
        float speed = a.params.speed;
        bool avoid = true;
        const dtCrowdAgent& ag = CrowdAgent(a);
        if (a.hasDestination && !a.stopped && !a.arrived && ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
            const float d = DistanceToEndFromCorners(ag);
            // Detour's avoidance keeps a radius off the mesh boundary, which the mesh itself already
            // keeps from walls; near the end that would leave goals on an edge out of reach.
            // Other agents are still kept out by Detour's collision resolution.
            if (d >= 0 && d < 2.0f * a.params.radius) avoid = false;
            if (d >= 0 && a.params.autoBraking) {
                // Brake so as to reach the stopping distance just as the speed runs out.
                const float room = std::max(0.0f, d - a.params.stoppingDistance) + kBrakeMargin;
                const float brake = std::sqrt(2.0f * a.params.acceleration * room);
                // Detour slows down by itself within two radii of the end (scaling the top speed by
                // the distance left over that range); divide that out so the two do not compound.
                const float slowRange = 2.0f * a.params.radius;
                float scale = 1.0f;
                if (ag.ncorners > 0) {
                    const float* end = &ag.cornerVerts[(ag.ncorners - 1) * 3];
                    scale = std::min(std::hypot(end[0] - ag.npos[0], end[2] - ag.npos[2]), slowRange) / slowRange;
                }
                speed = std::min(speed, brake / std::max(scale, 1e-3f));
            }
        }
        if (speed != a.appliedSpeed || avoid != a.appliedAvoid) {
            a.appliedSpeed = speed;
            a.appliedAvoid = avoid;
            ApplyParams(a);
        }
    }

    crowd_->update(dt, nullptr);

    for (Agent& a : agents_) {
        if (!a.used) continue;
        a.remainingValid = false;
        if (a.obstacle) {
            // Undo whatever the crowd did to it: it is where it was put.
            Pin(a, a.goal);
            continue;
        }
        if (!a.hasDestination || a.stopped) continue;
        const dtCrowdAgent& ag = CrowdAgent(a);
        if (!a.arrived) {
            if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) continue;
            const float d = DistanceToEndFromCorners(ag);
            if (d >= 0 && d <= std::max(a.params.stoppingDistance, kArriveDistance)) Arrive(a, d);
        } else if (glm::distance(V(ag.npos), a.goal) >
                   std::max(a.params.stoppingDistance, kArriveDistance) + kRearmDistance) {
            // Pushed away by others: walk back.
            a.arrived = false;
            RequestMove(a);
        }
    }
}

glm::vec3 NavCrowd::Position(AgentId id) const { return V(CrowdAgent(Get(id)).npos); }
glm::vec3 NavCrowd::Velocity(AgentId id) const { return V(CrowdAgent(Get(id)).vel); }
bool NavCrowd::HasDestination(AgentId id) const { return Get(id).hasDestination; }
glm::vec3 NavCrowd::Destination(AgentId id) const { return Get(id).destination; }
bool NavCrowd::Arrived(AgentId id) const { return Get(id).arrived; }

NavPathStatus NavCrowd::PathStatus(AgentId id) const {
    const Agent& a = Get(id);
    if (!a.hasDestination) return NavPathStatus::None;
    if (a.arrived) return a.goalPartial ? NavPathStatus::Partial : NavPathStatus::Complete;
    if (a.stopped) return NavPathStatus::Complete;
    const dtCrowdAgent& ag = CrowdAgent(a);
    switch (ag.targetState) {
        case DT_CROWDAGENT_TARGET_FAILED: return NavPathStatus::Failed;
        case DT_CROWDAGENT_TARGET_VALID: return ag.partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            // A re-plan keeps walking the old path, which still answers for the distance.
            if (ag.targetReplan) return ag.partial ? NavPathStatus::Partial : NavPathStatus::Complete;
            return NavPathStatus::Pending;
        default: return NavPathStatus::None;
    }
}

float NavCrowd::RemainingDistance(AgentId id) const {
    const Agent& a = Get(id);
    if (!a.hasDestination) return 0;
    const NavPathStatus status = PathStatus(id);
    if (status == NavPathStatus::Pending || status == NavPathStatus::Failed) return kInfinity;
    if (a.remainingValid) return a.remaining;
    const dtCrowdAgent& ag = CrowdAgent(a);
    float d = kInfinity;
    if (a.arrived) {
        d = glm::distance(V(ag.npos), a.goal);
    } else if (a.stopped) {
        // Detour dropped the corridor when the agent stopped; ask for a fresh path.
        const NavPath path = mesh_->FindPath(NavPoint{V(ag.npos), ag.corridor.getFirstPoly()},
                                             NavPoint{a.destination, a.destinationPoly});
        if (!path.corners.empty()) d = path.Length();
    } else {
        float straight[kMaxStraightPath * 3];
        int n = 0;
        mesh_->Query()->findStraightPath(ag.corridor.getPos(), ag.corridor.getTarget(), ag.corridor.getPath(),
                                         ag.corridor.getPathCount(), straight, nullptr, nullptr, &n,
                                         kMaxStraightPath);
        if (n > 0) {
            d = glm::distance(V(ag.npos), V(straight));
            for (int i = 1; i < n; ++i) d += glm::distance(V(&straight[(i - 1) * 3]), V(&straight[i * 3]));
            // A path of more turns than we asked for: the rest as the crow flies.
            if (n == kMaxStraightPath) d += glm::distance(V(&straight[(n - 1) * 3]), V(ag.corridor.getTarget()));
        }
    }
    a.remaining = d;
    a.remainingValid = true;
    return d;
}

std::vector<NavCrowd::AgentId> NavCrowd::Rebind(const NavigationMeshData& mesh, const glm::vec3& searchHalfExtents) {
    std::vector<AgentId> lost;
    // Snap everyone to the new mesh before the old crowd goes.
    for (size_t i = 0; i < agents_.size(); ++i) {
        Agent& a = agents_[i];
        if (!a.used) continue;
        dtCrowdAgent& ag = EditCrowdAgent(a);
        auto at = mesh.FindNearest(V(ag.npos), searchHalfExtents);
        if (!at) {
            crowd_->removeAgent(a.crowdIndex);
            a = Agent{};
            free_.push_back(static_cast<AgentId>(i));
            --count_;
            lost.push_back(static_cast<AgentId>(i));
            continue;
        }
        dtVcopy(ag.npos, &at->position.x);
        if (a.hasDestination) {
            auto dest = mesh.FindNearest(a.destination, glm::vec3(kDestinationSearch));
            if (dest) {
                a.destination = dest->position;
                a.destinationPoly = dest->poly;
            } else {
                a.hasDestination = false;
            }
        }
        a.arrived = false;
    }
    mesh_ = &mesh;
    Recreate(capacity_, maxRadius_);
    return lost;
}

}  // namespace rs::detail
