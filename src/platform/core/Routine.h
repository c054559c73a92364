#pragma once
// Timed routines: C++20 coroutines owned by a behaviour and resumed by the frame loop.
//
//   Routine _Blink() {
//       for (;;) { light->SetActive(!light->active()); co_await WaitSeconds(0.5f); }
//   }
//   blinkRoutine = StartRoutine(_Blink());   // runs at once up to the first wait
//
// A routine is a little state machine: running (suspended on a wait), finished or stopped. Its
// handle is weak, like every other reference: once the routine ends it reads as not running.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

namespace rs {

class Behaviour;
namespace detail {
class RoutineScheduler;
}

class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    // Ends the routine for good; nothing it waits on is stopped with it. Safe on a finished or
    // empty handle, and from inside the routine itself.
    void Stop();
    void Reset() { index_ = generation_ = 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

    // `co_await handle;` waits until that routine has ended (at once if it already has).
    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}

private:
    friend class detail::RoutineScheduler;
    RoutineHandle(uint32_t i, uint32_t g) : index_(i), generation_(g) {}
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

class Routine {
public:
    struct promise_type {
        uint32_t slot = 0;
        detail::RoutineScheduler* scheduler = nullptr;  // the one that started it
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

private:
    friend class detail::RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

// Waits. Each is used as `co_await WaitX(...)`.

// Resumes in the next frame's routine step.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of scaled game time have passed (never while the time scale is 0). A wait
// object may be kept in a field and awaited again: each await starts its own countdown.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Like WaitSeconds on unscaled (real) time.
struct WaitRealSeconds {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes after this frame has rendered, before destruction and scene loads.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

}  // namespace rs
