/*
 * Eases an object's rotation towards its target, quickly at first and more slowly as the remaining
 * angle shrinks.
 */
#include "behaviours/view/LookAtScript.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(LookAtScript)

void LookAtScript::Reflect(Fields& f) { f("m_Target", m_Target)("m_Speed", m_Speed); }

void LookAtScript::OnAfterFrame() {
    SceneObject* target = m_Target.Get();
    if (!target) return;
    const Vec3 d = target->transform()->position() - transform()->position();
    if (glm::dot(d, d) <= 1e-10f) return;  // on the target: no way to look
    const Quat goal = math::LookRotation(d, math::kUp);
    // At speed 10 and a step of 0.02 s the share is 0.2, so 90 degrees left become 72.
    transform()->SetRotation(math::Slerp(transform()->rotation(), goal, m_Speed * Time::step()));
}
