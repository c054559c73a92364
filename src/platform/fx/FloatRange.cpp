/*
 * Draws a number from a range and converts ranges to and from JSON, where equal bounds become a
 * plain number.
 */
#include "FloatRange.h"

#include "platform/fx/detail/FxRandom.h"

namespace rs {

// Equal bounds draw nothing from the generator, so a constant setting does not advance the
// effect's random sequence.
float FloatRange::Sample(detail::FxRandom& random) const { return min == max ? min : random.Range(min, max); }

void FieldTraits<FloatRange>::Load(FloatRange& f, const Json& v, LoadContext&) {
    if (v.is_number()) {
        f = FloatRange(v.get<float>());
        return;
    }
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        f = FloatRange(v[0].get<float>(), v[1].get<float>());
        if (f.min > f.max) throw FieldError("expected [min, max] with min <= max");
        return;
    }
    ThrowExpected("a number or [min, max]", v);
}

Json FieldTraits<FloatRange>::Save(const FloatRange& f) {
    if (f.min == f.max) return f.min;
    return Json::array({f.min, f.max});
}

}  // namespace rs
