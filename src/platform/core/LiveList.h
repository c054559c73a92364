#pragma once
// The live behaviours of one type, as `Engine::Live<T>()` gives them: every behaviour of type T
// (or of a type derived from it) that has had its OnCreate and has not been destroyed.
//
// - Inactive objects' behaviours are in it, and disabled behaviours: being live is about OnCreate
//   and destruction, not about being in the scene right now. A reader that wants only what is in
//   the scene tests `sceneObject()->activeInTree()` (or `enabledInTree()`) itself. A behaviour on
//   an object that has never been active has had no OnCreate yet and is not in it.
// - In OnCreate order (for a loaded scene, scene-file order; a clone's behaviours after everything
//   older), not in scene order: re-parenting or re-ordering objects does not move an entry.
// - A behaviour is in it from the start of its OnCreate until its OnDestroy has run, so one
//   destroyed with a delay or at the end of the frame is still there until then.
//
// Walking it is safe while hooks create and destroy: a behaviour that leaves during the walk is
// skipped, one created during the walk is not visited (it is there for the next walk). A walk
// must not run across the end of a frame or a scene swap, where the list closes its gaps.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

namespace rs {

class Behaviour;

// The storage behind a live list, kept by the engine; entries are null where a behaviour has left
// since the end of the last frame.
struct LiveEntries {
    std::vector<Behaviour*> items;
    size_t count = 0;  // entries that are not null
};

template <class T>
class LiveList {
    static_assert(std::is_base_of_v<Behaviour, T>, "live lists are of behaviour types");

public:
    explicit LiveList(const LiveEntries& entries) : entries_(&entries) {}

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        iterator() = default;
        iterator(const LiveEntries* entries, size_t at, size_t end) : entries_(entries), at_(at), end_(end) {
            SkipGaps();
        }
        T* operator*() const { return static_cast<T*>(entries_->items[at_]); }
        iterator& operator++() {
            ++at_;
            SkipGaps();
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        void SkipGaps() {
            // The end is fixed when the walk begins; a list swept under a walk only shortens it.
            const size_t n = std::min(end_, entries_->items.size());
            while (at_ < n && !entries_->items[at_]) ++at_;
            if (at_ >= n) at_ = end_;
        }
        const LiveEntries* entries_ = nullptr;
        size_t at_ = 0, end_ = 0;
    };

    iterator begin() const { return iterator(entries_, 0, entries_->items.size()); }
    iterator end() const { return iterator(entries_, entries_->items.size(), entries_->items.size()); }
    size_t size() const { return entries_->count; }
    bool empty() const { return entries_->count == 0; }

private:
    const LiveEntries* entries_;
};

}  // namespace rs
