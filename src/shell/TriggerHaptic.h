#pragma once
// A marker behaviour with no fields or operations; scenes may place it, nothing reads it.
#include "platform/core/Behaviour.h"

class TriggerHaptic : public rs::Behaviour {};
