/*
 * Trails another object on the axes switched on. OnFirstFrame settles whom to follow, and
 * OnAfterFrame smooths the position towards that object plus the offsets, carrying velocity over
 * from frame to frame.
 */
#include "behaviours/view/FollowScript.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(FollowScript)

void FollowScript::Reflect(Fields& f) {
    f("XAxis", XAxis)("YAxis", YAxis)("ZAxis", ZAxis)("FollowingObject", FollowingObject)("objTag", objTag)(
        "XOffset", XOffset)("YOffset", YOffset)("ZOffset", ZOffset)("dampening", dampening).AtLeast(0);
    // Run-time state, for the state dump and the inspector.
    f.Private("velocity", velocity);
}

void FollowScript::OnFirstFrame() {
    // An object that is already set wins; the search by tag is only the fallback. If that finds
    // nothing either, the error is logged once and OnAfterFrame leaves the position alone.
    if (FollowingObject) return;
    SceneObject* tagged = Engine::Current().FindFirstWithTag(objTag);
    if (tagged && tagged->transform()->childCount() > 0)
        FollowingObject = tagged->transform()->GetChild(0)->sceneObject();
    else
        Log::Error(Cat("FollowScript on \"", sceneObject()->Path(), "\": nothing to follow (no child of an object tagged \"",
                       objTag, "\")"));
}

void FollowScript::OnAfterFrame() {
    SceneObject* followed = FollowingObject.Get();
    if (!followed) return;
    const Vec3 goal = followed->transform()->position() + Vec3(XOffset, YOffset, ZOffset);
    const bool follows[3] = {XAxis, YAxis, ZAxis};
    const float dt = Time::step();
    Vec3 pos = transform()->position();
    for (int axis = 0; axis < 3; ++axis) {
        if (!follows[axis]) continue;
        // The target differs from pos on this axis alone, so the other axes get no new pull. The
        // next axis starts from this one's result.
        Vec3 target = pos;
        target[axis] = goal[axis];
        pos = math::SmoothDamp(pos, target, velocity, dampening, math::kInfinity, dt);
    }
    transform()->SetPosition(pos);
}
