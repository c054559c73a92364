#pragma once
// A player's plan written as straight-line code over many frames: a coroutine that gives this
// frame's input, waits with `co_await plan.NextFrame()`, and carries on the next frame where it
// left off. Routines call each other with `co_await`, which runs the inner one to its end (over as
// many frames as it takes) and gives its bool result. A Plan holds the outer routine and resumes
// whichever routine is waiting, once per frame.
#include <coroutine>
#include <exception>
#include <utility>

namespace rs {

class PlayerTask {
public:
    struct promise_type {
        std::coroutine_handle<> caller;  // resumed when this routine ends; none for the outer one
        bool result = false;
        std::exception_ptr error;

        PlayerTask get_return_object() { return PlayerTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Finish {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                const std::coroutine_handle<> caller = self.promise().caller;
                return caller ? caller : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Finish final_suspend() noexcept { return {}; }
        void return_value(bool value) { result = value; }
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    PlayerTask() = default;
    PlayerTask(PlayerTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    PlayerTask& operator=(PlayerTask&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    PlayerTask(const PlayerTask&) = delete;
    PlayerTask& operator=(const PlayerTask&) = delete;
    // Destroying a routine that is still waiting abandons it and every routine it awaits.
    ~PlayerTask() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

    // Awaiting a routine from another one.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        handle_.promise().caller = caller;
        return handle_;
    }
    bool await_resume() {
        if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
        return handle_.promise().result;
    }

private:
    explicit PlayerTask(Handle h) : handle_(h) {}
    Handle handle_;
};

// Runs one outer routine a frame at a time.
class Plan {
public:
    struct FrameWait {
        Plan* plan;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { plan->resumeAt_ = waiting; }
        void await_resume() const noexcept {}
    };
    // What a routine awaits to let this frame be stepped.
    FrameWait NextFrame() { return {this}; }

    void Start(PlayerTask routine) {
        outer_ = std::move(routine);
        resumeAt_ = outer_.handle();
    }
    void Stop() {
        outer_ = PlayerTask();
        resumeAt_ = {};
    }
    bool running() const { return outer_.valid() && !outer_.done(); }
    // The outer routine's result, once it has ended.
    bool result() const { return outer_.valid() && outer_.done() && outer_.handle().promise().result; }

    // Runs the plan until it waits for the next frame or ends; false once it has ended.
    bool Advance() {
        if (!running() || !resumeAt_) return false;
        const std::coroutine_handle<> at = std::exchange(resumeAt_, {});
        at.resume();
        if (outer_.done() && outer_.handle().promise().error) {
            const std::exception_ptr error = outer_.handle().promise().error;
            Stop();
            std::rethrow_exception(error);
        }
        return running();
    }

private:
    PlayerTask outer_;
    std::coroutine_handle<> resumeAt_;
};

}  // namespace rs
