#include "Referable.h"

namespace rs {
namespace detail {
std::vector<HandleSlot>& HandleSlots() {
    // Slot 0 is reserved so a zeroed handle is none.
    static std::vector<HandleSlot> slots(1);
    return slots;
}
namespace {
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace
}  // namespace detail

Referable::Referable() {
    auto& slots = detail::HandleSlots();
    auto& free = detail::FreeSlots();
    if (!free.empty()) {
        handleIndex_ = free.back();
        free.pop_back();
    } else {
        handleIndex_ = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[handleIndex_].object = this;
}

Referable::~Referable() {
    auto& slot = detail::HandleSlots()[handleIndex_];
    slot.object = nullptr;
    ++slot.generation;
    detail::FreeSlots().push_back(handleIndex_);
}

uint32_t Referable::HandleGeneration() const { return detail::HandleSlots()[handleIndex_].generation; }

}  // namespace rs
