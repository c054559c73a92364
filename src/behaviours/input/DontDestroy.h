#pragma once
// Keeps its object (with its whole root) alive when other scenes load.
#include "platform/core/Behaviour.h"

class DontDestroy : public rs::Behaviour {
public:
    void OnCreate() override;
};
