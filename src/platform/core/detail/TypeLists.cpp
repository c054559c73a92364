/*
 * Keeps the per-type lists in step with the live list: Make fills a new one, Add appends at the
 * end, and Remove nulls an entry so that positions hold until a sweep.
 */
#include "platform/core/detail/TypeLists.h"

#include <algorithm>

namespace rs::detail {

void TypeList::Add(Behaviour& b, size_t slot) {
    entries_.items.push_back(&b);
    slots_.push_back(static_cast<uint32_t>(slot));
    ++entries_.count;
}

void TypeList::Remove(size_t slot) {
    auto it = std::lower_bound(slots_.begin(), slots_.end(), static_cast<uint32_t>(slot));
    // Every list is told of every slot that leaves, so one that never held it ends here.
    if (it == slots_.end() || *it != slot) return;
    Behaviour*& entry = entries_.items[static_cast<size_t>(it - slots_.begin())];
    if (!entry) return;
    entry = nullptr;
    --entries_.count;
}

TypeList& TypeLists::Make(std::type_index type, TypeList::Test matches, const std::vector<Behaviour*>& live) {
    auto list = std::make_unique<TypeList>(type, matches);
    for (size_t i = 0; i < live.size(); ++i)
        if (Behaviour* b = live[i]; b && matches(*b)) list->Add(*b, i);
    lists_.push_back(std::move(list));
    return *lists_.back();
}

}  // namespace rs::detail
