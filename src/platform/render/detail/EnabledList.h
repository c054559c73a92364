#pragma once
// The enabled components of one type, in the order they were enabled, so the render system
// does not walk the whole scene each frame.
#include <algorithm>
#include <vector>

namespace rs::detail {

template <class T>
struct EnabledList {
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
    static void Add(T* t) {
        auto& v = Items();
        if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
    }
    static void Remove(T* t) {
        auto& v = Items();
        v.erase(std::remove(v.begin(), v.end(), t), v.end());
    }
};

}  // namespace rs::detail
