/*
 * Sends clones of a template round a closed path of waypoints. OnFirstFrame checks that there is a
 * template and a path, then starts SpawnObjects, which makes one clone, waits, and makes the next.
 * Each clone gets its own MoveObject routine, which holds the distance travelled and turns it into
 * a point through GetPositionAtDistance. The routines share no progress, only the fields and the
 * path, so one clone's end leaves the others running.
 */
#include "behaviours/input/Waypoints.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(Waypoints)

void Waypoints::Reflect(Fields& f) {
    f("waypoints", waypoints)("speed", speed)("objectTemplate", objectTemplate)("numberOfObjects", numberOfObjects).AtLeast(0)(
        "objects", objects);
}

std::string Waypoints::ValidateFields() const {
    if (!std::isfinite(speed)) return Cat("field \"speed\": must be a finite number of m/s, got ", speed);
    for (size_t i = 0; i < waypoints.size(); ++i)
        if (!waypoints[i]) return Cat("field \"waypoints\": entry ", i, " is null");
    return {};
}

std::vector<Vec3> Waypoints::Corners() const {
    std::vector<Vec3> out;
    out.reserve(waypoints.size());
    // A waypoint destroyed at run time drops out of the path instead of breaking it.
    for (const auto& w : waypoints)
        if (SceneObject* g = w.Get()) out.push_back(g->transform()->position());
    return out;
}

float Waypoints::GetTotalDistance() const {
    const std::vector<Vec3> c = Corners();
    float total = 0;
    // The modulo adds the closing edge from the last corner to the first. A single corner is
    // measured against itself and gives 0.
    for (size_t i = 0; i < c.size(); ++i) total += glm::distance(c[i], c[(i + 1) % c.size()]);
    return total;
}

// Takes edge lengths off the distance until the rest fits on one edge: with edges of 3, 4 and 5 m,
// a distance of 5 leaves 2 on the second, its midpoint. MoveObject wraps the distance beforehand;
// past the end the result is the first corner.
Vec3 Waypoints::GetPositionAtDistance(float distance) const {
    const std::vector<Vec3> c = Corners();
    if (c.empty()) return transform()->position();
    for (size_t i = 0; i < c.size(); ++i) {
        const Vec3& a = c[i];
        const Vec3& b = c[(i + 1) % c.size()];
        const float len = glm::distance(a, b);
        // Two corners at the same place make an edge of length 0, where the division would give
        // NaN.
        if (distance <= len) return math::Lerp(a, b, len > 0 ? distance / len : 0.0f);
        distance -= len;
    }
    return c.front();
}

void Waypoints::OnFirstFrame() {
    objects.clear();
    if (!objectTemplate) {
        Log::Error(Cat("Waypoints on \"", sceneObject()->Path(), "\": no objectTemplate to send round"));
        return;
    }
    if (Corners().empty()) {
        Log::Error(Cat("Waypoints on \"", sceneObject()->Path(), "\": no waypoints"));
        return;
    }
    StartRoutine(SpawnObjects());
}

Routine Waypoints::SpawnObjects() {
    // Evenly spread: each clone starts one loop's share behind the previous one. Standing still
    // (speed 0) spreads nobody, so only the first one is sent.
    const float rate = std::fabs(speed) * static_cast<float>(numberOfObjects);
    // A 20 m loop at 2 m/s with 5 objects gives 20 / 10 = 2 s, in which a clone covers 4 m, a
    // fifth of the loop. Worked out once, so later changes of speed or path do not alter the
    // waits.
    const float interval = rate > 0 ? GetTotalDistance() / rate : math::kInfinity;
    for (int i = 0; i < numberOfObjects; ++i) {
        // Looked up again after each wait, because the template may have been destroyed meanwhile.
        SceneObject* templ = objectTemplate.Get();
        if (!templ) co_return;
        const std::vector<Vec3> c = Corners();
        const Vec3 start = c.empty() ? transform()->position() : c.front();
        SceneObject* clone = Clone(templ, start, math::Identity());
        objects.push_back(clone);
        StartRoutine(MoveObject(clone, 0));
        if (i < numberOfObjects - 1) {
            if (!std::isfinite(interval)) co_return;
            co_await WaitSeconds(interval);
        }
    }
}

Routine Waypoints::MoveObject(Ref<SceneObject> obj, float initialDistance) {
    float distance = initialDistance;
    for (;;) {
        SceneObject* g = obj.Get();
        if (!g) co_return;  // destroyed: nothing left to move
        distance += speed * Time::step();
        // Wrap onto the loop. A path of length 0 cannot wrap; everything then stands at its
        // single point instead of looping for ever.
        const float length = GetTotalDistance();
        if (length > 0) {
            if (distance > length || distance < 0) {
                // fmod keeps the sign of its first argument, so going backwards needs one length
                // added: on a 10 m loop 23 becomes 3, and -3 becomes 7.
                distance = std::fmod(distance, length);
                if (distance <= 0) distance += length;
            }
        } else {
            distance = 0;
        }
        const Vec3 p = GetPositionAtDistance(distance);
        Transform* t = g->transform();
        const Vec3 d = p - t->position();
        // Steps of 0.01 mm or less give no usable direction, so the clone keeps its rotation.
        if (glm::dot(d, d) > 1e-10f) t->SetRotation(math::LookRotation(d, math::kUp));
        t->SetPosition(p);
        co_await WaitFrame{};
    }
}
