/*
 * Drifts an object along x by adding a step per frame, while y is computed anew from the starting
 * height and the scene clock, so the bobbing gathers no error.
 */
#include "behaviours/input/movex.h"

#include <cmath>

#include "behaviours/input/detail/SceneClock.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(movex)

void movex::Reflect(Fields& f) { f("speed", speed)("yspeed", yspeed)("oldY", oldY); }

// Made while the scene starts up, the clock sees the load itself.
void movex::OnCreate() { SceneClock::Current(); }

void movex::OnFirstFrame() { oldY = transform()->position().y; }

void movex::OnFrame() {
    const Vec3 p = transform()->position();
    // Counted from the scene's load, so objects with equal yspeed bob in phase.
    const double t = SceneClock::Current().TimeSinceLoad();
    transform()->SetPosition(
        {p.x + speed * Time::step(), oldY + static_cast<float>(std::sin(t * yspeed)), p.z});
}
