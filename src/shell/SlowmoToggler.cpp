/*
 * Overwrites the shared time scale at once; a TimeManagerScript that is not holding it climbs back
 * to 1.
 */
#include "shell/SlowmoToggler.h"

#include "platform/core/Event.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

void SlowmoToggler::Slowmo(bool slowmo) { Time::SetTimeScale(slowmo ? 0.25f : 1.0f); }

RS_REGISTER_TYPE(SlowmoToggler)
RS_REGISTER_METHOD(SlowmoToggler, Slowmo)
