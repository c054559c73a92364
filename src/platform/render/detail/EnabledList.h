#pragma once
// The enabled behaviours of one type, in the order they were enabled, so the render system
// does not walk the whole scene each frame. One engine's lists are in its RenderLists.
//
// Each item's position is kept, so removing one is a lookup rather than a search of the list: it
// leaves a hole, and the holes are closed (keeping the order, which ties in the transparent pass
// follow) the next time the list is read. Destroying a car takes dozens of renderers out at once;
// they cost one pass over the list between them, not one each.
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace rs::detail {

template <class T>
class EnabledList {
public:
    const std::vector<T*>& Items() {
        if (holes_ > 0) Compact();
        return items_;
    }
    void Add(T* t) {
        if (position_.contains(t)) return;
        position_.emplace(t, items_.size());
        items_.push_back(t);
    }
    void Remove(T* t) {
        auto it = position_.find(t);
        if (it == position_.end()) return;
        items_[it->second] = nullptr;
        position_.erase(it);
        ++holes_;
    }

private:
    void Compact() {
        std::size_t out = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            T* t = items_[i];
            if (!t) continue;
            if (i != out) {
                position_[t] = out;
                items_[out] = t;
            }
            ++out;
        }
        items_.resize(out);
        holes_ = 0;
    }

    std::vector<T*> items_;                         // in enabling order; null where one was removed
    std::unordered_map<T*, std::size_t> position_;  // index in `items_` of every enabled one
    std::size_t holes_ = 0;
};

}  // namespace rs::detail
