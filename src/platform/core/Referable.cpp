/*
 * Keeps the table of slots behind weak handles. Constructing a Referable takes a freed slot or
 * adds one, and destroying it clears the slot, raises its generation and frees it, so a handle
 * resolves only while its generation matches.
 */
#include "Referable.h"

#include "detail/HandleTable.h"

namespace rs {
namespace detail {

std::vector<HandleSlot>& HandleSlots() {
    // Slot 0 is set aside because Ref reads index 0 as none.
    static std::vector<HandleSlot> slots(1);
    return slots;
}

namespace {
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace

uint32_t TakeHandleSlot(Referable* object) {
    auto& slots = HandleSlots();
    auto& free = FreeSlots();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = object;
    return index;
}

void ReleaseHandleSlot(uint32_t index) {
    auto& slot = HandleSlots()[index];
    slot.object = nullptr;
    // Must change before the slot is reused, or old handles would find the new object.
    ++slot.generation;
    FreeSlots().push_back(index);
}

Referable* ResolveHandle(uint32_t index, uint32_t generation) {
    const HandleSlot& s = HandleSlots()[index];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace detail

Referable::Referable() : handleIndex_(detail::TakeHandleSlot(this)) {}

Referable::~Referable() { detail::ReleaseHandleSlot(handleIndex_); }

uint32_t Referable::HandleGeneration() const { return detail::HandleSlots()[handleIndex_].generation; }

}  // namespace rs
