#pragma once
// Where a looping state is within its length: std::fmod's exact remainder, without its cost
// (about a hundred instructions a call, and every looping animator asks every frame).
#include <cmath>
#include <cstdint>

namespace rs::detail {

// std::fmod(time, length), bit for bit. `length` is a float so that whole loops times it stay
// exact in a double.
inline double LoopRemainder(double time, float length) {
    const double len = length;
    // Up to 2^28 loops (n * len then needs at most 24 + 29 bits); else, and for negative, NaN
    // or infinite times, std::fmod itself.
    if (!(time >= 0 && time < len * (1 << 28))) return std::fmod(time, len);
    if (time < len) return time;  // the first loop: std::fmod returns time, -0 included
    // Rounding the quotient can make n one too many (never too few). With the right n >= 1,
    // time lies within a factor of two of n * len, so the difference is exact (Sterbenz).
    const auto n = static_cast<int64_t>(time / len);
    const double r = time - static_cast<double>(n) * len;
    return r >= 0 ? r : time - static_cast<double>(n - 1) * len;
}

}  // namespace rs::detail
