/*
 * Pays a pickup's value into Player_Stats when a collider tagged "Player" enters its trigger, then
 * destroys the pickup.
 */
#include "Collectible.h"

#include "economy/Player_Stats.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"

using namespace rs;

RS_REGISTER_TYPE(Collectible)

void Collectible::Reflect(Fields& f) { f("type", type)("value", value); }

void Collectible::OnTriggerEnter(Collider* other) {
    if (collected_ || !other || !other->HasTag("Player") || type != Type::Money) return;
    // Set before paying, so a further contact returns early.
    collected_ = true;
    if (Player_Stats* stats = Player_Stats::Instance.Get()) stats->EarnIncome(value);
    Destroy(sceneObject());
}
