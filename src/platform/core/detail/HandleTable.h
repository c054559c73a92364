#pragma once
// The table behind every Ref: one slot per live Referable, with the generation the slot has
// reached. A destroyed target bumps its slot's generation and frees the slot for the next one.
#include <cstdint>
#include <vector>

namespace rs {
class Referable;
namespace detail {

struct HandleSlot {
    Referable* object = nullptr;
    uint32_t generation = 1;
};

// One table for the process: the game runs on a single thread. Slot 0 is reserved so a zeroed
// handle is none.
std::vector<HandleSlot>& HandleSlots();
uint32_t TakeHandleSlot(Referable* object);
void ReleaseHandleSlot(uint32_t index);

}  // namespace detail
}  // namespace rs
