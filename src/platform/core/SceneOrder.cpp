#include "SceneOrder.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "Engine.h"

namespace rs {

namespace {

// The two lists of live roots, in the order the engine walks them.
template <class Fn>
void ForEachRootList(const Engine& engine, Fn&& fn) {
    fn(engine.scene().roots());
    fn(engine.persistentRoots());
}

// Whether `x` comes before `y` among the siblings of one list; the list is walked to the first
// of the two. `found` tells whether either was there.
bool FirstInList(const std::vector<std::unique_ptr<SceneObject>>& list, const SceneObject* x, const SceneObject* y,
                 bool& found) {
    for (const auto& o : list) {
        if (o.get() == x || o.get() == y) {
            found = true;
            return o.get() == x;
        }
    }
    found = false;
    return false;
}

}  // namespace

int Depth(const SceneObject& g) {
    int depth = 0;
    for (const SceneObject* o = g.parentObject(); o; o = o->parentObject()) ++depth;
    return depth;
}

bool ComesBefore(const Engine& engine, const SceneObject& a, const SceneObject& b) {
    if (&a == &b) return false;
    int da = Depth(a), db = Depth(b);
    const SceneObject* x = &a;
    const SceneObject* y = &b;
    for (; da > db; --da) x = x->parentObject();
    for (; db > da; --db) y = y->parentObject();
    if (x == y) return x == &a;  // one holds the other; the holder comes first
    while (x->parentObject() != y->parentObject()) {
        x = x->parentObject();
        y = y->parentObject();
    }
    bool found = false;
    if (const SceneObject* parent = x->parentObject()) return FirstInList(parent->children(), x, y, found);
    bool before = false;
    ForEachRootList(engine, [&](const auto& roots) {
        if (!found) before = FirstInList(roots, x, y, found);
    });
    return before;
}

void SortInSceneOrder(const Engine& engine, std::vector<SceneObject*>& objects) {
    if (objects.size() < 2) return;
    // Each object's place among its siblings (a root's among all live roots), filled one whole
    // list of siblings at a time as the walks up from the objects meet it.
    constexpr uint32_t kNotLive = UINT32_MAX;  // a root the engine does not walk: after the live ones
    std::unordered_map<const SceneObject*, uint32_t> place;
    std::unordered_set<const SceneObject*> rankedParents;  // null: the roots
    auto placeOf = [&](const SceneObject* o) {
        const SceneObject* parent = o->parentObject();
        if (rankedParents.insert(parent).second) {
            if (parent) {
                uint32_t i = 0;
                for (const auto& c : parent->children()) place[c.get()] = i++;
            } else {
                uint32_t i = 0;
                ForEachRootList(engine, [&](const auto& roots) {
                    for (const auto& r : roots) place[r.get()] = i++;
                });
            }
        }
        auto it = place.find(o);
        return it == place.end() ? kNotLive : it->second;
    };

    // An object's key: the places along its line from the root down. A holder's key is the start
    // of its descendants' keys, so it comes first.
    std::vector<uint32_t> keys;
    std::vector<size_t> keyStart(objects.size() + 1);
    for (size_t i = 0; i < objects.size(); ++i) {
        keyStart[i] = keys.size();
        for (const SceneObject* o = objects[i]; o; o = o->parentObject()) keys.push_back(placeOf(o));
        std::reverse(keys.begin() + static_cast<std::ptrdiff_t>(keyStart[i]), keys.end());
    }
    keyStart[objects.size()] = keys.size();

    std::vector<size_t> order(objects.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) {
        return std::lexicographical_compare(keys.begin() + static_cast<std::ptrdiff_t>(keyStart[i]),
                                            keys.begin() + static_cast<std::ptrdiff_t>(keyStart[i + 1]),
                                            keys.begin() + static_cast<std::ptrdiff_t>(keyStart[j]),
                                            keys.begin() + static_cast<std::ptrdiff_t>(keyStart[j + 1]));
    });
    std::vector<SceneObject*> sorted(objects.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = objects[order[i]];
    objects = std::move(sorted);
}

}  // namespace rs
