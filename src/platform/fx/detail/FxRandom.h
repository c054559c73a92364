#pragma once
// A small generator per effect (PCG32), seeded from the engine's seed and the effect's creation
// order. Effects never draw from the game's own sequence, so adding or removing an effect does
// not change what the game rolls, and a seeded run still looks the same every time.
#include <cmath>
#include <cstdint>

#include "platform/core/Math.h"

namespace rs::detail {

class FxRandom {
public:
    explicit FxRandom(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
    void Seed(uint64_t seed) {
        state_ = 0;
        inc_ = (seed << 1u) | 1u;
        NextU32();
        state_ += seed ^ 0xda3e39cb94b95bdbULL;
        NextU32();
    }
    uint32_t NextU32() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
    }
    // [0, 1)
    float Value() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }
    // [a, b]
    float Range(float a, float b) { return a + (b - a) * Value(); }
    // Signed value in [-1, 1).
    float Signed() { return Value() * 2.0f - 1.0f; }
    Vec2 InsideUnitCircle() {
        for (;;) {
            Vec2 p(Signed(), Signed());
            if (glm::dot(p, p) <= 1.0f) return p;
        }
    }
    Vec3 InsideUnitSphere() {
        for (;;) {
            Vec3 p(Signed(), Signed(), Signed());
            if (glm::dot(p, p) <= 1.0f) return p;
        }
    }
    Vec3 OnUnitSphere() {
        for (;;) {
            Vec3 p = InsideUnitSphere();
            float l = glm::length(p);
            if (l > 1e-4f) return p / l;
        }
    }

private:
    uint64_t state_ = 0, inc_ = 1;
};

// Mixes the engine's seed with an effect's creation index.
inline uint64_t MixSeed(uint32_t engineSeed, uint64_t index) {
    uint64_t z = (static_cast<uint64_t>(engineSeed) << 32 | 0x9e3779b9u) + index * 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace rs::detail
