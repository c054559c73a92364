#pragma once
// Base of everything the scene can point at (objects, behaviours, assets) and the weak handle
// that game code keeps instead of pointers. A handle carries a slot index and the generation the
// slot had when the handle was made; destroying the target bumps the generation, so a stale handle
// reads as none instead of dangling.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace rs {

class Referable {
public:
    Referable();
    virtual ~Referable();
    Referable(const Referable&) = delete;
    Referable& operator=(const Referable&) = delete;

    uint32_t HandleIndex() const { return handleIndex_; }
    uint32_t HandleGeneration() const;

private:
    uint32_t handleIndex_;
};

namespace detail {
// The target of a handle, or null once the slot's generation has moved on (detail/HandleTable.h).
Referable* ResolveHandle(uint32_t index, uint32_t generation);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) {  // NOLINT: implicit on purpose, `Ref<Car> r = car;`
        if (target) {
            index_ = target->HandleIndex();
            generation_ = target->HandleGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        if (index_ == 0) return nullptr;
        return static_cast<T*>(detail::ResolveHandle(index_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }  // NOLINT: reads like the pointer it replaces

    // True once the handle pointed at something that has since been destroyed.
    bool WasSet() const { return index_ != 0; }
    void Reset() { index_ = generation_ = 0; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Downcast of a handle; none when the target is not a T.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace rs
