#pragma once
// Counts heap allocations anywhere in the process: this benchmark executable puts its own malloc
// family in front of the C library's (operator new, Bullet, Detour and Mesa all come through it),
// so a benchmark can read how many allocations a frame made.
#include <cstdint>

namespace rs {

struct AllocationCounter {
    // Allocations since the process started; read before and after the code of interest.
    static uint64_t Count();
};

}  // namespace rs
