/*
 * Turns the generator's 32-bit numbers into ranges and points, and gives game code static access
 * to the current engine's source. Each draw moves the shared sequence on, so adding or removing
 * one changes all later results for the same seed.
 */
#include "Random.h"

#include "Engine.h"

namespace rs {

int RandomSource::Range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Scales by multiplying and keeping the high half: for [3, 7) the span is 4, and a draw of
    // 2147483648 gives 2, so 5. The product fits in 64 bits.
    uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(a + static_cast<int64_t>(r));
}

float RandomSource::Value() { return static_cast<float>(static_cast<double>(NextU32()) / 4294967295.0); }

float RandomSource::Range(float a, float b) {
    float v = a + (b - a) * Value();
    // Rounding must not step outside the closed range.
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

Vec2 RandomSource::InsideUnitCircle() {
    for (;;) {
        Vec2 p(Value() * 2 - 1, Value() * 2 - 1);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 RandomSource::InsideUnitSphere() {
    for (;;) {
        Vec3 p(Value() * 2 - 1, Value() * 2 - 1, Value() * 2 - 1);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 RandomSource::OnUnitSphere() {
    for (;;) {
        // Points very near the centre are drawn again, since dividing by a tiny length would
        // magnify rounding.
        Vec3 p = InsideUnitSphere();
        float l = glm::length(p);
        if (l > 1e-3f) return p / l;
    }
}

RandomSource& Random::Source() { return Engine::Current().random(); }
int Random::Range(int a, int b) { return Source().Range(a, b); }
float Random::Range(float a, float b) { return Source().Range(a, b); }
float Random::value() { return Source().Value(); }
Vec2 Random::PointInUnitCircle() { return Source().InsideUnitCircle(); }
Vec3 Random::PointInUnitSphere() { return Source().InsideUnitSphere(); }
Vec3 Random::onUnitSphere() { return Source().OnUnitSphere(); }
void Random::InitState(uint32_t seed) { Source().Seed(seed); }

}  // namespace rs
