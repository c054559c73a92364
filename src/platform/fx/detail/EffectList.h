#pragma once
// The effects of one kind that take part in the frame, in the order they were enabled. One may
// leave (or join) while the list is being stepped: leaving leaves a hole that is closed after
// the pass, joining waits for the next pass.
#include <algorithm>
#include <vector>

namespace rs {
class Cloth;
class ParticleEffect;
class Rope;
}  // namespace rs

namespace rs::detail {

template <class T>
class EffectList {
public:
    void Add(T* e) {
        if (std::find(items_.begin(), items_.end(), e) == items_.end()) items_.push_back(e);
    }
    void Remove(T* e) {
        auto it = std::find(items_.begin(), items_.end(), e);
        if (it == items_.end()) return;
        if (passes_ > 0) {
            *it = nullptr;
            holes_ = true;
        } else {
            items_.erase(it);
        }
    }
    template <class Fn>
    void ForEach(Fn&& fn) {
        Sweep([&](T& e) {
            fn(e);
            return true;
        });
    }
    // Steps every effect; one for which `fn` returns false leaves the list.
    template <class Fn>
    void Sweep(Fn&& fn) {
        ++passes_;
        const size_t n = items_.size();
        for (size_t i = 0; i < n; ++i)
            if (T* e = items_[i]; e && !fn(*e)) {
                items_[i] = nullptr;
                holes_ = true;
            }
        if (--passes_ == 0 && holes_) {
            items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
            holes_ = false;
        }
    }
    // Without holes only outside a pass.
    const std::vector<T*>& items() const { return items_; }
    size_t size() const { return static_cast<size_t>(std::count_if(items_.begin(), items_.end(), [](T* e) { return e; })); }

private:
    std::vector<T*> items_;
    int passes_ = 0;
    bool holes_ = false;
};

// An effects system's lists, one per kind.
struct FxLists {
    EffectList<ParticleEffect> particles;
    EffectList<Rope> ropes;
    EffectList<Cloth> cloths;
};

}  // namespace rs::detail
