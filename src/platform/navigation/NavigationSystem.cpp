#include "platform/navigation/NavigationSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/navigation/NavigationAgent.h"
#include "platform/navigation/NavigationObstacle.h"
#include "platform/navigation/WalkableSurface.h"
#include "platform/navigation/detail/NavCrowd.h"
#include "platform/navigation/detail/NavigationMeshBuilder.h"
#include "platform/navigation/detail/NavigationMeshData.h"
#include "platform/navigation/detail/NavPhysicsLink.h"

namespace rs {
namespace {

// An object moved by more than this since we last wrote its position was moved by game code.
constexpr float kMovedByGame = 1e-3f;
// Below this horizontal speed (m/s) an agent keeps facing the way it faces.
constexpr float kTurnSpeed = 0.1f;

// Enabled, on an object whose every ancestor is active. Read from the flags rather than from
// activeInTree, which a scene that is still loading has not set yet.
bool InActiveScene(const Behaviour& b) {
    if (!b.enabled() || !b.sceneObject()) return false;
    for (const SceneObject* g = b.sceneObject(); g; g = g->parentObject())
        if (!g->active()) return false;
    return true;
}

std::string Where(const Behaviour& b) { return ReportWhere(b); }

bool SameSettings(const detail::NavBuildSettings& a, const detail::NavBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.agentMaxClimb == b.agentMaxClimb &&
           a.agentMaxSlope == b.agentMaxSlope && a.cellSize == b.cellSize && a.cellHeight == b.cellHeight;
}

// The agent's settings as the crowd would take them, unchecked.
detail::NavAgentParams RawParamsOf(const NavigationAgent& a) {
    detail::NavAgentParams p;
    p.radius = a.radius;
    p.height = a.height;
    p.speed = a.speed;
    p.acceleration = a.acceleration;
    p.stoppingDistance = a.stoppingDistance;
    p.autoBraking = a.autoBraking;
    return p;
}

// The agent's settings as the crowd takes them: each field out of its declared limit keeps the
// crowd's default; the first is reported, once until the problem changes.
detail::NavAgentParams ParamsOf(NavigationAgent& a, std::string& reported) {
    detail::NavAgentParams p = RawParamsOf(a);
    const detail::NavAgentParams defaults;
    const std::pair<const float*, std::pair<float*, float>> settings[] = {
        {&a.radius, {&p.radius, defaults.radius}},
        {&a.height, {&p.height, defaults.height}},
        {&a.speed, {&p.speed, defaults.speed}},
        {&a.acceleration, {&p.acceleration, defaults.acceleration}},
        {&a.stoppingDistance, {&p.stoppingDistance, defaults.stoppingDistance}},
    };
    std::string problem, field, kept;
    Fields fields;
    a.Reflect(fields);
    for (const FieldEntry& e : fields.entries()) {
        std::string why = LimitProblem(e);
        if (why.empty()) continue;
        float fallback = 0;  // angularSpeed: turning stops
        for (const auto& [from, to] : settings)
            if (from == e.ptr) *to.first = fallback = to.second;
        if (problem.empty()) problem = why, field = e.name, kept = Cat(fallback);
    }
    if (problem.empty() && !std::isfinite(a.baseOffset)) problem = "must be a number", field = "baseOffset", kept = "0";
    const std::string key = field + problem;
    if (key != reported) {
        if (!problem.empty()) ReportField(a, field, problem, kept);
        reported = key;
    }
    return p;
}

Vec3 Up(float offset) { return Vec3(0, std::isfinite(offset) ? offset : 0.0f, 0); }

float YawOf(const Transform& t) {
    const Vec3 f = t.forward();
    if (f.x * f.x + f.z * f.z > 1e-6f) return std::atan2(f.x, f.z) * math::kRad2Deg;
    return t.euler().y;
}

}  // namespace

NavigationSystem::NavigationSystem(Engine& engine) : EngineSystem(engine) {}

NavigationSystem::~NavigationSystem() {
    crowd_.reset();  // it refers to the mesh
    mesh_.reset();
}

// ---- building ---------------------------------------------------------------------------------

void NavigationSystem::OnSceneUnloading(Scene&) {
    DropCrowdMembers();
    crowd_.reset();
    mesh_.reset();
    built_ = false;
}

// Whichever comes first for a new scene, this or the first navigation behaviour waking up, builds.
void NavigationSystem::OnSceneLoaded(Scene&) { EnsureBuilt(); }

void NavigationSystem::EnsureBuilt() {
    if (!built_) Rebuild();
}

void NavigationSystem::Rebuild() {
    detail::NavGeometry geometry;
    detail::NavBuildSettings settings;
    const WalkableSurface* first = nullptr;
    for (WalkableSurface* s : engine().FindAll<WalkableSurface>(true)) {
        if (!InActiveScene(*s)) continue;
        Vec3 center, size;
        std::string problem;
        if (!s->Box(center, size, &problem)) {
            Log::Error(Cat(Where(*s), ": ", problem));
            continue;
        }
        detail::NavBuildSettings own;
        if (!s->ToBuildSettings(own, &problem)) {
            Log::Error(Cat(Where(*s), ": ", problem));
            continue;
        }
        if (!first) {
            first = s;
            settings = own;
        } else if (!SameSettings(own, settings)) {
            Log::Warning(Cat(Where(*s), ": build settings differ from those of ", Where(*first),
                             ", which the navmesh is built with"));
        }
        try {
            geometry.AddBox(s->transform()->localToWorldMatrix(), center, size);
        } catch (const std::exception& e) {
            Log::Error(Cat(Where(*s), ": ", e.what()));
        }
    }
    for (NavigationObstacle* o : engine().FindAll<NavigationObstacle>(true)) {
        if (!o->carve || !InActiveScene(*o)) continue;
        if (std::string problem = FieldLimitProblem(*o, &o->size); !problem.empty()) {
            Report(*o, Cat("field \"size\": ", problem, "; not carved"));
            continue;
        }
        try {
            geometry.AddCarveBox(o->transform()->localToWorldMatrix(), o->center, o->size);
        } catch (const std::exception& e) {
            Log::Error(Cat(Where(*o), ": ", e.what()));
        }
    }

    std::unique_ptr<detail::NavigationMeshData> fresh;
    try {
        fresh = detail::NavigationMeshBuilder::Build(geometry, settings);
    } catch (const std::exception& e) {
        Log::Error(Cat(first ? Where(*first) : std::string("navmesh"), ": ", e.what()));
        fresh = detail::NavigationMeshBuilder::Build(detail::NavGeometry{}, settings);
    }

    // Move everyone over before the old mesh goes.
    if (crowd_) {
        const auto lost = crowd_->Rebind(*fresh, placementSearch);
        auto isLost = [&](int id) { return std::find(lost.begin(), lost.end(), id) != lost.end(); };
        for (auto& ref : agents_) {
            NavigationAgent* a = ref.Get();
            if (!a || a->crowdId_ < 0 || !isLost(a->crowdId_)) continue;
            a->crowdId_ = -1;
            Log::Error(Cat(Where(*a), ": the rebuilt navmesh is not within reach of it"));
        }
        for (auto& ref : obstacles_)
            if (NavigationObstacle* o = ref.Get())
                std::erase_if(o->crowdIds_, isLost);
    } else {
        crowd_ = std::make_unique<detail::NavCrowd>(*fresh);
    }
    mesh_ = std::move(fresh);
    built_ = true;
    ++buildCount_;

    // Agents that were waiting for a navmesh.
    for (size_t i = 0; i < agents_.size(); ++i)
        if (NavigationAgent* a = agents_[i].Get(); a && a->crowdId_ < 0) Place(*a);
    for (size_t i = 0; i < obstacles_.size(); ++i)
        if (NavigationObstacle* o = obstacles_[i].Get(); o && o->crowdIds_.empty()) PlaceObstacle(*o);
}

void NavigationSystem::DropCrowdMembers() {
    for (auto& ref : agents_)
        if (NavigationAgent* a = ref.Get()) {
            if (crowd_ && a->crowdId_ >= 0 && crowd_->Contains(a->crowdId_)) crowd_->Remove(a->crowdId_);
            a->crowdId_ = -1;
        }
    for (auto& ref : obstacles_)
        if (NavigationObstacle* o = ref.Get()) {
            for (int id : o->crowdIds_)
                if (crowd_ && crowd_->Contains(id)) crowd_->Remove(id);
            o->crowdIds_.clear();
        }
}

bool NavigationSystem::NearestPoint(const Vec3& point, float maxDistance, NavigationHit& hit) {
    EnsureBuilt();
    hit = NavigationHit{};
    hit.position = point;
    auto found = mesh_ ? mesh_->NearestPoint(point, maxDistance) : std::nullopt;
    if (!found) return false;
    hit.position = found->position;
    hit.distance = glm::distance(found->position, point);
    hit.hit = true;
    return true;
}

// ---- agents -----------------------------------------------------------------------------------

void NavigationSystem::AddAgent(NavigationAgent& agent) {
    if (std::none_of(agents_.begin(), agents_.end(), [&](const Ref<NavigationAgent>& r) { return r.Get() == &agent; }))
        agents_.emplace_back(&agent);
    agent.system_ = this;
    agent.crowdId_ = -1;
    EnsureBuilt();  // an agent enabled while the scene starts up is placed on that scene's mesh
    Place(agent);
    if (detail::DriveBody(*agent.sceneObject(), true)) agent.drivenBody_ = detail::BodyOn(*agent.sceneObject());
    agent.seenBehaviours_ = ~uint64_t{0};  // looked at again on its first step
}

void NavigationSystem::RemoveAgent(NavigationAgent& agent) {
    if (crowd_ && agent.crowdId_ >= 0 && crowd_->Contains(agent.crowdId_)) crowd_->Remove(agent.crowdId_);
    agent.crowdId_ = -1;
    if (agent.drivenBody_) detail::DriveBody(*agent.sceneObject(), false);
    agent.drivenBody_.Reset();
    agent.system_ = nullptr;
    std::erase_if(agents_, [&](const Ref<NavigationAgent>& r) { return !r || r.Get() == &agent; });
}

void NavigationSystem::Place(NavigationAgent& agent) {
    if (!crowd_ || !mesh_ || mesh_->Empty()) {
        Log::Error(Cat(Where(agent), ": the scene has no navmesh to place it on"));
        return;
    }
    const Vec3 at = agent.transform()->position() - Up(agent.baseOffset);
    const int id = crowd_->Add(at, ParamsOf(agent, agent.paramProblem_), placementSearch);
    if (id == detail::NavCrowd::kNoAgent) {
        Log::Error(Cat(Where(agent), ": no navmesh within ", placementSearch.x, " m of ", math::ToString(at)));
        return;
    }
    agent.crowdId_ = id;
    if (agent.updatePosition) {
        agent.transform()->SetPosition(crowd_->Position(id) + Up(agent.baseOffset));
        agent.lastWritten_ = agent.transform()->position();
    }
}

void NavigationSystem::SyncAgent(NavigationAgent& agent) {
    detail::NavCrowd& crowd = *crowd_;
    const int id = agent.crowdId_;
    // Settings the crowd already has passed their check when it took them.
    if (!(RawParamsOf(agent) == crowd.Params(id))) {
        const detail::NavAgentParams params = ParamsOf(agent, agent.paramProblem_);
        if (!(params == crowd.Params(id))) crowd.SetParams(id, params);
    }

    if (agent.updatePosition) {
        // Game code put the object somewhere else: the agent follows, still heading where it was.
        const Vec3 now = agent.transform()->position();
        if (glm::distance(now, agent.lastWritten_) > kMovedByGame) {
            const bool had = crowd.HasDestination(id);
            const Vec3 dest = crowd.Destination(id);
            if (crowd.Warp(id, now - Up(agent.baseOffset), placementSearch) && had) crowd.SetDestination(id, dest);
            agent.lastWritten_ = now;
        }
    }

    // A rigid body added while the agent runs follows it from now on (looked for again only when
    // the object's behaviours change).
    SceneObject& object = *agent.sceneObject();
    if (object.behavioursVersion() != agent.seenBehaviours_) {
        agent.seenBehaviours_ = object.behavioursVersion();
        Referable* body = detail::BodyOn(object);
        if (body != agent.drivenBody_.Get()) {
            if (body) detail::DriveBody(object, true);
            agent.drivenBody_ = body;
        }
    }
}

void NavigationSystem::WriteBack(NavigationAgent& agent, float dt) {
    Transform& t = *agent.transform();
    const detail::NavCrowd& crowd = *crowd_;
    // Both read before either is written, and read back once after: each write between two reads
    // would mark the whole object's hierarchy changed again.
    float yaw = 0;
    if (agent.updateRotation) {
        // Upright, turning towards the way it goes at no more than its turning speed.
        const Vec3 v = crowd.Velocity(agent.crowdId_);
        yaw = YawOf(t);
        if (std::hypot(v.x, v.z) > kTurnSpeed) {
            const float want = std::atan2(v.x, v.z) * math::kRad2Deg;
            const float step = std::max(0.0f, std::isfinite(agent.angularSpeed) ? agent.angularSpeed : 0.0f) * dt;
            yaw += std::clamp(math::DeltaAngle(yaw, want), -step, step);
        }
    }
    if (agent.updatePosition) t.SetPosition(crowd.Position(agent.crowdId_) + Up(agent.baseOffset));
    if (agent.updateRotation) t.SetRotation(math::Euler(0, yaw, 0));
    if (agent.updatePosition) agent.lastWritten_ = t.position();
}

// ---- moving obstacles -------------------------------------------------------------------------

void NavigationSystem::AddObstacle(NavigationObstacle& obstacle) {
    if (std::none_of(obstacles_.begin(), obstacles_.end(),
                     [&](const Ref<NavigationObstacle>& r) { return r.Get() == &obstacle; }))
        obstacles_.emplace_back(&obstacle);
    obstacle.hasLast_ = false;
    // Placed now if there is a mesh; otherwise when it is built.
    if (crowd_) PlaceObstacle(obstacle);
}

void NavigationSystem::RemoveObstacle(NavigationObstacle& obstacle) {
    for (int id : obstacle.crowdIds_)
        if (crowd_ && crowd_->Contains(id)) crowd_->Remove(id);
    obstacle.crowdIds_.clear();
    std::erase_if(obstacles_, [&](const Ref<NavigationObstacle>& r) { return !r || r.Get() == &obstacle; });
}

void NavigationSystem::PlaceObstacle(NavigationObstacle& obstacle) {
    if (!crowd_ || obstacle.carve) return;  // carving ones are part of the mesh itself
    const float height = obstacle.WorldHeight();
    for (const auto& c : obstacle.FootprintCircles()) {
        const int id = crowd_->AddObstacle(c.center, c.radius, height);
        if (id != detail::NavCrowd::kNoAgent) obstacle.crowdIds_.push_back(id);
    }
    obstacle.lastCenter_ = obstacle.transform()->position();
    obstacle.hasLast_ = true;
}

void NavigationSystem::MoveObstacle(NavigationObstacle& obstacle, float dt) {
    // Every frame for every moving obstacle: the circles go into storage kept between frames.
    std::vector<NavigationObstacle::Circle>& circles = circles_;
    circles.clear();
    if (!obstacle.carve) obstacle.FootprintCircles(circles);
    if (circles.size() != obstacle.crowdIds_.size()) {
        // Switched between carving and moving, or resized: place it afresh.
        for (int id : obstacle.crowdIds_)
            if (crowd_->Contains(id)) crowd_->Remove(id);
        obstacle.crowdIds_.clear();
        PlaceObstacle(obstacle);
        return;
    }
    const Vec3 now = obstacle.transform()->position();
    const Vec3 velocity = obstacle.hasLast_ && dt > 0 ? (now - obstacle.lastCenter_) / dt : Vec3(0);
    obstacle.lastCenter_ = now;
    obstacle.hasLast_ = true;
    for (size_t i = 0; i < circles.size(); ++i) crowd_->MoveObstacle(obstacle.crowdIds_[i], circles[i].center, velocity);
}

// ---- the frame --------------------------------------------------------------------------------

void NavigationSystem::NavigationStage(float dt) {
    EnsureBuilt();
    if (!crowd_) return;
    std::erase_if(obstacles_, [](const Ref<NavigationObstacle>& r) { return !r; });

    // Each agent's handle is looked up once a frame (a thousand cars' are spread over memory); no
    // hook runs between here and the write-back, so the pointers hold till then.
    placed_.clear();
    bool gone = false;
    for (auto& ref : agents_) {
        NavigationAgent* a = ref.Get();
        if (!a) {
            gone = true;
        } else if (a->crowdId_ >= 0) {
            SyncAgent(*a);
            placed_.push_back(a);
        }
    }
    if (gone) std::erase_if(agents_, [](const Ref<NavigationAgent>& r) { return !r; });
    for (auto& ref : obstacles_) MoveObstacle(*ref.Get(), dt);
    if (!(dt > 0)) return;  // paused: nothing moves, nothing turns

    crowd_->Update(dt);

    for (NavigationAgent* a : placed_) WriteBack(*a, dt);
}

}  // namespace rs
