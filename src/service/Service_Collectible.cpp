/*
 * Exposes the item's kind to scene data and lets a bound call mark it in use.
 */
#include "service/Service_Collectible.h"

#include "platform/core/Event.h"
#include "platform/core/TypeRegistry.h"

void Service_Collectible::Reflect(rs::Fields& f) { f("itemType", itemType); }

void Service_Collectible::GetCollected() { inUse = true; }

RS_REGISTER_TYPE(Service_Collectible)
RS_REGISTER_METHOD(Service_Collectible, GetCollected)
