#pragma once
// A money pickup lying on the ground (a tip); touching it with the truck pays its value.
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"

class Collectible : public rs::Behaviour {
public:
    enum class Type { Money = 0 };

    Type type = Type::Money;
    int value = 2;  // income given when picked up

    void Reflect(rs::Fields& f) override;
    void OnTriggerEnter(rs::Collider* other) override;

private:
    bool collected_ = false;  // two of the truck's colliders may touch it in one step
};

RS_ENUM_NAMES(Collectible::Type, "Money")
