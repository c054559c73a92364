/*
 * Applies the reflected force once per press of V, looking the rigid body up each time, so an
 * object without one ignores the key.
 */
#include "behaviours/input/AddForce.h"

#include "platform/core/Input.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/RigidBody.h"

using namespace rs;

RS_REGISTER_TYPE(AddForce)

void AddForce::Reflect(Fields& f) { f("force", force); }

void AddForce::OnFrame() {
    if (!Input::KeyPressed(Key::V)) return;
    if (RigidBody* rb = GetBehaviour<RigidBody>()) rb->AddForce(force, ForceMode::Impulse);
}
