#pragma once
// The engine's routine scheduler: the slots of running routines, their waits, and the order in
// which the frame loop resumes them. Game code sees only Routine, RoutineHandle and the waits.
#include <coroutine>
#include <cstdint>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace rs::detail {

// Owned by an engine; resumes routines at the frame loop's steps.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time);
    ~RoutineScheduler();
    RoutineHandle Start(Behaviour* owner, Routine routine);
    void Stop(RoutineHandle h);
    bool IsRunning(RoutineHandle h) const;
    void StopAllOwnedBy(const Behaviour* owner);
    void StopAll();

    void ResumeTimed();       // frame and time waits, and routines whose awaited routine ended
    void ResumeEndOfFrame();
    size_t runningCount() const { return running_; }

    // Called from awaiters while a routine runs; `seconds` counts from now on the wait's clock.
    enum class Wait : uint8_t { None, Frame, Seconds, RealSeconds, EndOfFrame, Routine };
    void SetWait(std::coroutine_handle<> h, Wait w, float seconds = 0, RoutineHandle on = {});
    // The scheduler that started the routine suspended at `h`.
    static RoutineScheduler& Of(std::coroutine_handle<> h);

private:
    struct Record {
        std::coroutine_handle<Routine::promise_type> h;
        Behaviour* owner = nullptr;
        uint32_t generation = 1;
        Wait wait = Wait::None;
        bool active = false;
        bool executing = false;
        bool stopRequested = false;
        uint64_t sinceFrame = 0;
        double until = 0;
        RoutineHandle waitOn;
    };
    void Resume(uint32_t slot);
    void Finish(uint32_t slot);
    bool Ready(const Record& r) const;
    uint32_t SlotOf(std::coroutine_handle<> h) const;

    const TimeState& time_;
    std::vector<Record> records_;
    std::vector<uint32_t> free_;
    struct Entry {
        uint32_t slot;
        uint32_t generation;
    };
    std::vector<Entry> order_;  // start order, so resumption is deterministic
    size_t running_ = 0;
    size_t routineWaiters_ = 0;
};

}  // namespace rs::detail
