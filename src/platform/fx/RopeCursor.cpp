/*
 * Passes length reads and writes on to one rope, looked up afresh on every call, so a reference
 * that is reassigned or lost takes effect at once.
 */
#include "RopeCursor.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/Rope.h"

namespace rs {

RS_REGISTER_TYPE(RopeCursor)

void RopeCursor::Reflect(Fields& f) { f("rope", rope); }

Rope* RopeCursor::target() const {
    // A set reference wins over a Rope on this object.
    if (Rope* r = rope.Get()) return r;
    return GetBehaviour<Rope>();
}

void RopeCursor::ChangeLength(float metres) {
    if (Rope* r = target()) {
        r->SetLength(metres);
        return;
    }
    Report(*this, "no rope to change");
}

float RopeCursor::length() const {
    const Rope* r = target();
    return r ? r->length() : 0.0f;
}

}  // namespace rs
