/*
 * Builds a chain by cloning a template under a parent and naming each clone by its place among the
 * parent's children. Those numeric names are how a link finds the body of the one before it, and
 * how the last link is found for freezing. OnFrame handles the two request flags, reset before
 * spawn, and clears each once served. Spawn checks its references and sizes before it creates
 * anything.
 */
#include "behaviours/input/SpawnRope.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/RigidBody.h"

using namespace rs;

RS_REGISTER_TYPE(SpawnRope)
RS_REGISTER_METHOD(SpawnRope, Spawn)

void SpawnRope::Reflect(Fields& f) {
    f("partTemplate", partTemplate)("parentObject", parentObject);
    f("length", length).Within(1, 1000)("partDistance", partDistance).Above(0);
    f("reset", reset)("spawn", spawn)("snapFirt", snapFirt)("snapLast", snapLast);
}

void SpawnRope::OnFrame() {
    if (reset) {
        for (SceneObject* g : Engine::Current().FindAllWithTag("Rope")) rs::Destroy(g);
        reset = false;
    }
    if (spawn) {
        Spawn();
        spawn = false;
    }
}

namespace {
// A chain longer than this is a typo in the scene data, not a rope.
constexpr int kMaxLinks = 10000;

// Finds a link by its number as a name; a missing child or one without a body gives null.
RigidBody* BodyOfChild(SceneObject* parent, size_t number) {
    Transform* t = parent->transform()->Find(std::to_string(number));
    return t ? t->sceneObject()->GetBehaviour<RigidBody>() : nullptr;
}
}  // namespace

void SpawnRope::Spawn() {
    SceneObject* templ = partTemplate.Get();
    SceneObject* parent = parentObject.Get();
    if (!templ || !parent) {
        Log::Error(Cat("SpawnRope on \"", sceneObject()->Path(), "\": ", !templ ? "partTemplate" : "parentObject",
                       " is not set"));
        return;
    }
    // Written as a negated test so that NaN is refused along with zero and negative distances.
    if (!(partDistance > 0)) {
        Log::Error(Cat("SpawnRope on \"", sceneObject()->Path(), "\": partDistance must be > 0, got ", partDistance));
        return;
    }
    const float links = static_cast<float>(length) / partDistance;
    // Tested while still a float, because converting a value too large for an int is undefined.
    if (links > static_cast<float>(kMaxLinks)) {
        Log::Error(Cat("SpawnRope on \"", sceneObject()->Path(), "\": ", length, " m at ", partDistance,
                       " m a link would be more than ", kMaxLinks, " links"));
        return;
    }
    // The fraction is dropped: 1 m at 0.21 m gives 4.76, so 4 links, at heights 0.21, 0.42, 0.63
    // and 0.84 above the spawner.
    const int count = static_cast<int>(links);
    const Vec3 base = transform()->position();
    for (int i = 0; i < count; ++i) {
        // Links stack partDistance apart above the spawner.
        const Vec3 at(base.x, base.y + partDistance * static_cast<float>(i + 1), base.z);
        SceneObject* link = Clone(templ, at, math::Identity(), parent->transform());
        link->transform()->SetEuler({180, 0, 0});
        // Read after the clone joined the parent, so it counts the new link itself: the first
        // under an empty parent is "1". Under a parent with 4 children, the numbering goes on at
        // "5".
        const size_t number = parent->transform()->childCount();
        link->SetName(std::to_string(number));
        CharacterJoint* joint = link->GetBehaviour<CharacterJoint>();
        if (i > 0) {
            // number - 1 is the link made in the previous pass, so the names must stay
            // consecutive.
            if (joint) joint->connectedBody = BodyOfChild(parent, number - 1);
        } else {
            // The first link has none before it in this chain, so its joint is removed, even when
            // the parent holds an older chain.
            if (joint) rs::Destroy(joint);
            if (snapFirt)
                if (auto* rb = link->GetBehaviour<RigidBody>()) rb->constraints = FreezeConstraints::FreezeAll;
        }
    }
    // The last link's name equals the parent's child count, as given in the loop.
    if (snapLast)
        if (RigidBody* rb = BodyOfChild(parent, parent->transform()->childCount()))
            rb->constraints = FreezeConstraints::FreezeAll;
}
