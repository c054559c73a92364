#pragma once
// The game's one seedable random source. The arithmetic is our own on top of the 32-bit Mersenne
// twister, so a seed gives the same sequence on every compiler and platform.
#include <cstdint>
#include <random>

#include "Math.h"

namespace rs {

class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 5489u) { Seed(seed); }
    void Seed(uint32_t seed) {
        gen_.seed(seed);
        seed_ = seed;
    }
    uint32_t seed() const { return seed_; }
    uint32_t NextU32() { return static_cast<uint32_t>(gen_()); }
    // Integer in [a, b): b is never returned; when b <= a the result is a.
    int Range(int a, int b);
    // Float in [a, b], both bounds included.
    float Range(float a, float b);
    float Value();  // [0, 1]
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();

private:
    std::mt19937 gen_;
    uint32_t seed_ = 5489u;
};

// The engine's generator, reached statically by game code.
struct Random {
    static int Range(int a, int b);
    static float Range(float a, float b);
    static float value();
    static Vec2 PointInUnitCircle();
    static Vec3 PointInUnitSphere();
    static Vec3 onUnitSphere();
    static void InitState(uint32_t seed);
    static RandomSource& Source();
};

}  // namespace rs
