#include "behaviours/view/FadeObstructingObjects.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

using namespace rs;

RS_REGISTER_TYPE(FadeObstructingObjects)

namespace {
constexpr float kFadedAlpha = 0.3f;
constexpr float kFastFall = -5.0f;  // m/s: a player dropping faster sees through nothing

void SetAlpha(MeshRenderer& r, float alpha) {
    Material* m = r.material();
    if (!m) return;
    Color c = m->GetColor("_BaseColor");
    c.a = alpha;
    m->SetColor("_BaseColor", c);
}
}  // namespace

void FadeObstructingObjects::Reflect(Fields& f) { f("player", player)("changedMeshes", changedMeshes); }

void FadeObstructingObjects::OnFirstFrame() {
    player = Engine::Current().FindFirstWithTag("Player");
    changedMeshes.clear();
}

void FadeObstructingObjects::OnFrame() {
    SceneObject* p = player.Get();
    if (!p) return;
    const Vec3 from = transform()->position();
    const Vec3 playerPos = p->transform()->position();
    const Vec3 dir = math::Normalized(playerPos - from);
    if (dir == Vec3(0)) return;
    // Without a body the player counts as standing still.
    const RigidBody* body = p->GetBehaviour<RigidBody>();
    const float fallSpeed = body ? body->velocity().y : 0.0f;
    // Hits come nearest first, so the first platform in the way decides.
    for (const RaycastHit& hit : Physics::RaycastAll(from, dir)) {
        SceneObject* hitObject = hit.collider->sceneObject();
        if (hitObject->HasTag("Platform")) {
            if (playerPos.y < hit.collider->bounds().max().y && fallSpeed > kFastFall) {
                if (MeshRenderer* r = hitObject->GetBehaviour<MeshRenderer>()) {
                    SetAlpha(*r, kFadedAlpha);
                    if (std::find(changedMeshes.begin(), changedMeshes.end(), Ref<MeshRenderer>(r)) ==
                        changedMeshes.end())
                        changedMeshes.push_back(r);
                }
                break;
            }
            continue;  // a platform the player stands above stays as it is
        }
        for (const Ref<MeshRenderer>& r : changedMeshes)
            if (MeshRenderer* m = r.Get()) SetAlpha(*m, 1);
        // The player's collider may sit on one of its children.
        if (hitObject->transform()->IsChildOf(p->transform())) break;
    }
}
