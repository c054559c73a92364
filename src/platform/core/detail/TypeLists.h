#pragma once
// The engine's live behaviours by type: one list for each type game code has asked for, made on
// the first request from the engine's live list and kept up to date from then on, as behaviours
// join the live list (their OnCreate) and leave it (destroyed, or deleted behind the engine's back).
//
// A list holds every live behaviour that is of its type or derived from it, in the order of the
// live list: OnCreate order. Like the live list it does not close its gaps at once: a behaviour
// that leaves is nulled and the list is swept at the end of the frame (Compact), so a walk under
// way is never upset. Behind each entry is its slot in the live list, ascending, so the behaviour
// that leaves is found by a binary search and nothing is stored on the behaviour itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/core/LiveList.h"

namespace rs::detail {

class TypeList {
public:
    using Test = bool (*)(const Behaviour&);  // whether a behaviour is of the list's type
    TypeList(std::type_index type, Test matches) : type_(type), matches_(matches) {}

    std::type_index type() const { return type_; }
    bool Matches(const Behaviour& b) const { return matches_(b); }

    const LiveEntries& entries() const { return entries_; }

    void Add(Behaviour& b, size_t slot);
    void Remove(size_t slot);
    // Closes the gaps after the live list closed its own from `firstGap` on; `slotOf` gives a
    // behaviour's new slot there. Entries below that slot keep theirs and are not looked at.
    template <class SlotOf>
    void Sweep(size_t firstGap, SlotOf&& slotOf) {
        std::vector<Behaviour*>& items = entries_.items;
        auto from = std::lower_bound(slots_.begin(), slots_.end(), firstGap);
        size_t w = static_cast<size_t>(from - slots_.begin());
        for (size_t i = w; i < items.size(); ++i)
            if (Behaviour* b = items[i]) {
                items[w] = b;
                slots_[w++] = static_cast<uint32_t>(slotOf(*b));
            }
        items.resize(w);
        slots_.resize(w);
    }

private:
    std::type_index type_;
    Test matches_;
    LiveEntries entries_;
    std::vector<uint32_t> slots_;  // beside each entry
};

class TypeLists {
public:
    // The list for `type`, or none while nobody has asked for it.
    TypeList* Find(std::type_index type) const {
        for (const auto& l : lists_)
            if (l->type() == type) return l.get();
        return nullptr;
    }
    // A new list for `type`, filled from `live` (the engine's live list, gaps as null).
    TypeList& Make(std::type_index type, TypeList::Test matches, const std::vector<Behaviour*>& live);

    // `b` joined the live list at `slot` (always past every slot listed so far).
    void Joined(Behaviour& b, size_t slot) {
        for (const auto& l : lists_)
            if (l->Matches(b)) l->Add(b, slot);
    }
    // The behaviour at `slot` left. Found by its slot alone: it may be in its destructor already,
    // where its own type cannot be asked any more.
    void Left(size_t slot) {
        for (const auto& l : lists_) l->Remove(slot);
    }
    // The live list has closed its gaps, the lowest of them at `firstGap`.
    template <class SlotOf>
    void Compact(size_t firstGap, SlotOf&& slotOf) {
        for (const auto& l : lists_) l->Sweep(firstGap, slotOf);
    }

private:
    std::vector<std::unique_ptr<TypeList>> lists_;  // few: one per type asked for
};

}  // namespace rs::detail
