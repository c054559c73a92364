#pragma once
// The enabled behaviours of one type, in the order they were enabled, so the render system
// does not walk the whole scene each frame.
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
struct EnabledList {
    static std::vector<T*>& Items() {
        State& s = Get();
        if (s.holes > 0) Compact(s);
        return s.items;
    }
    static void Add(T* t) {
        State& s = Get();
        if (s.position.contains(t)) return;
        s.position.emplace(t, s.items.size());
        s.items.push_back(t);
    }
    static void Remove(T* t) {
        State& s = Get();
        auto it = s.position.find(t);
        if (it == s.position.end()) return;
        s.items[it->second] = nullptr;
        s.position.erase(it);
        ++s.holes;
    }

private:
    struct State {
        std::vector<T*> items;                         // in enabling order; null where one was removed
        std::unordered_map<T*, std::size_t> position;  // index in `items` of every enabled one
        std::size_t holes = 0;
    };
    static State& Get() {
        static State state;
        return state;
    }
    static void Compact(State& s) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            T* t = s.items[i];
            if (!t) continue;
            if (i != out) {
                s.position[t] = out;
                s.items[out] = t;
            }
            ++out;
        }
        s.items.resize(out);
        s.holes = 0;
    }
};

}  // namespace rs::detail
