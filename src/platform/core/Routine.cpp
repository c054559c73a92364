/*
 * Runs coroutines from numbered slots. Start takes the frame out of a Routine and runs it to its
 * first wait; the await_suspend functions store that wait through SetWait, and ResumeTimed or
 * ResumeEndOfFrame resumes the routine once it is due. Both passes follow order_, which keeps
 * start order. Finish ends a run and raises the slot's generation, so old handles and order_
 * entries stop matching when the slot is reused.
 */
#include "Routine.h"

#include "Behaviour.h"
#include "Engine.h"
#include "Log.h"
#include "detail/EngineAccess.h"
#include "detail/RoutineScheduler.h"

namespace rs {

using detail::RoutineScheduler;

// Destroys the frame held so far before taking the other one; the self-check keeps a self-move
// from destroying the frame it should keep.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();  // never started
}

// A handle is a plain value that knows no engine, so it asks the running one (a handle from
// another engine finds a slot of another generation there and reads as not running).
bool RoutineHandle::IsRunning() const {
    Engine* e = Engine::CurrentOrNull();
    return index_ != 0 && e && detail::EngineAccess::Routines({}, *e).IsRunning(*this);
}
void RoutineHandle::Stop() {
    if (index_ != 0)
        if (Engine* e = Engine::CurrentOrNull()) detail::EngineAccess::Routines({}, *e).Stop(*this);
}
// Reached only when await_ready found the other routine still running; otherwise co_await goes on
// without suspending.
void RoutineHandle::await_suspend(std::coroutine_handle<> h) const {
    RoutineScheduler::Of(h).SetWait(h, RoutineScheduler::Wait::Routine, 0, *this);
}

void WaitFrame::await_suspend(std::coroutine_handle<> h) const {
    RoutineScheduler::Of(h).SetWait(h, RoutineScheduler::Wait::Frame);
}
void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    RoutineScheduler::Of(h).SetWait(h, RoutineScheduler::Wait::Seconds, seconds);
}
void WaitRealSeconds::await_suspend(std::coroutine_handle<> h) const {
    RoutineScheduler::Of(h).SetWait(h, RoutineScheduler::Wait::RealSeconds, seconds);
}
void WaitEndOfFrame::await_suspend(std::coroutine_handle<> h) const {
    RoutineScheduler::Of(h).SetWait(h, RoutineScheduler::Wait::EndOfFrame);
}

namespace detail {

RoutineScheduler::RoutineScheduler(const TimeState& time) : time_(time) { records_.resize(1); }  // slot 0 means none
RoutineScheduler::~RoutineScheduler() { StopAll(); }

// The waits are awaited only inside routines, so every handle they see has a Routine's promise.
RoutineScheduler& RoutineScheduler::Of(std::coroutine_handle<> h) {
    return *std::coroutine_handle<Routine::promise_type>::from_address(h.address()).promise().scheduler;
}

uint32_t RoutineScheduler::SlotOf(std::coroutine_handle<> h) const {
    return std::coroutine_handle<Routine::promise_type>::from_address(h.address()).promise().slot;
}

// Called while the routine is suspending. With time 10, a 0.5 second wait gives until 10.5;
// sinceFrame makes even a zero-second wait last until a later frame. routineWaiters_ goes up here
// and down again in Resume or Finish, so the two sides must stay paired.
void RoutineScheduler::SetWait(std::coroutine_handle<> h, Wait w, float seconds, RoutineHandle on) {
    Record& r = records_[SlotOf(h)];
    if (w == Wait::Routine) ++routineWaiters_;
    r.wait = w;
    r.until = w == Wait::Seconds       ? time_.time + seconds
              : w == Wait::RealSeconds ? time_.unscaledTime + seconds
                                       : 0;
    r.waitOn = on;
    r.sinceFrame = time_.frameCount;
}

// An empty Routine gives an empty handle. A freed slot is reused before records_ grows.
RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    if (!routine.h_) return {};
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[slot];
    r.h = routine.h_;
    // Ownership moves to the record; otherwise the parameter's destructor would destroy the live
    // frame.
    routine.h_ = nullptr;
    r.h.promise().slot = slot;
    r.h.promise().scheduler = this;
    r.owner = owner;
    r.active = true;
    r.stopRequested = false;
    r.wait = Wait::None;
    ++running_;
    order_.push_back({slot, r.generation});
    // Built before Resume, which may finish the routine and raise the generation, or grow records_
    // and leave r dangling. If the routine ends at once, the caller gets a handle that reads as
    // not running.
    RoutineHandle handle(slot, r.generation);
    Resume(slot);
    return handle;
}

// A routine with a stop requested already counts as not running, even while its code is still on
// the stack.
bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    if (h.index_ == 0 || h.index_ >= records_.size()) return false;
    const Record& r = records_[h.index_];
    return r.active && r.generation == h.generation_ && !r.stopRequested;
}

// A coroutine may be destroyed only while suspended, so an executing one is just flagged and
// Resume finishes it. Routines awaiting one that is stopped here are not woken at once;
// ResumeTimed finds them ready.
void RoutineScheduler::Stop(RoutineHandle h) {
    if (!IsRunning(h)) return;
    Record& r = records_[h.index_];
    if (r.executing)
        r.stopRequested = true;  // it is on the stack; end it when it next suspends
    else
        Finish(h.index_);
}

void RoutineScheduler::StopAllOwnedBy(const Behaviour* owner) {
    for (uint32_t i = 1; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.active || r.owner != owner) continue;
        if (r.executing)
            r.stopRequested = true;
        else
            Finish(i);
    }
}

void RoutineScheduler::StopAll() {
    for (uint32_t i = 1; i < records_.size(); ++i)
        if (records_[i].active && !records_[i].executing) Finish(i);
}

// The wait is cleared before the routine runs, because running it may set a new one through
// SetWait.
void RoutineScheduler::Resume(uint32_t slot) {
    if (records_[slot].wait == Wait::Routine) --routineWaiters_;
    records_[slot].wait = Wait::None;
    records_[slot].executing = true;
    auto h = records_[slot].h;
    h.resume();  // may start other routines: records_ can grow, so index again below
    Record& r = records_[slot];
    r.executing = false;
    if (h.done()) {
        // The error lives in the coroutine's promise and the owner in the record, so both must be
        // read before Finish destroys the one and clears the other.
        if (r.h.promise().error) {
            try {
                std::rethrow_exception(r.h.promise().error);
            } catch (const std::exception& e) {
                Log::Error(Cat("routine of ", r.owner ? r.owner->TypeName() : "?", " failed: ", e.what()));
            } catch (...) {
                Log::Error(Cat("routine of ", r.owner ? r.owner->TypeName() : "?", " failed"));
            }
        }
        // Must come before the waiters are looked at, since they resume only once IsRunning is
        // false for this routine.
        Finish(slot);
        // Routines awaiting this one carry on in the same step.
        if (routineWaiters_ > 0)
            for (size_t i = 0; i < order_.size(); ++i) {
                // Indexing is needed because a nested Resume can start routines and append to
                // order_.
                uint32_t s = order_[i].slot;
                Record& w = records_[s];
                if (w.active && w.generation == order_[i].generation && !w.executing && w.wait == Wait::Routine &&
                    !IsRunning(w.waitOn))
                    Resume(s);
            }
    } else if (r.stopRequested) {
        Finish(slot);
    }
}

// The record is fully reset before the frame is destroyed, so a local's destructor that asks about
// this routine, or stops it, finds it already ended.
void RoutineScheduler::Finish(uint32_t slot) {
    Record& r = records_[slot];
    if (!r.active) return;
    auto h = r.h;
    r.h = nullptr;
    r.active = false;
    r.stopRequested = false;
    r.owner = nullptr;
    if (r.wait == Wait::Routine) --routineWaiters_;
    r.wait = Wait::None;
    ++r.generation;
    --running_;
    free_.push_back(slot);
    if (h) h.destroy();  // destroys the routine's locals; may not start routines
}

// Waiting on a routine needs no later frame, unlike the timed waits. A record with no wait, or one
// for the end of frame, is never ready here.
bool RoutineScheduler::Ready(const Record& r) const {
    const TimeState& t = time_;
    switch (r.wait) {
        case Wait::Frame: return t.frameCount > r.sinceFrame;
        // Tolerance for the float rounding of sums of frame steps.
        case Wait::Seconds: return t.frameCount > r.sinceFrame && t.time >= r.until - 1e-6;
        case Wait::RealSeconds: return t.frameCount > r.sinceFrame && t.unscaledTime >= r.until - 1e-6;
        case Wait::Routine: return !IsRunning(r.waitOn);
        default: return false;
    }
}

void RoutineScheduler::ResumeTimed() {
    // Routines started during the pass have run already and wait for a later frame.
    size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        // Copied, because Resume may append to order_ and move its storage.
        Entry e = order_[i];
        Record& r = records_[e.slot];
        if (r.active && r.generation == e.generation && !r.executing && r.wait != Wait::EndOfFrame &&
            r.wait != Wait::None && Ready(r))
            Resume(e.slot);
    }
    // Forget ended routines, keeping start order.
    size_t w = 0;
    // Compacts in place: w never passes i, so no entry is overwritten before it is read. A reused
    // slot keeps only the entry with its current generation.
    for (size_t i = 0; i < order_.size(); ++i) {
        Entry e = order_[i];
        if (records_[e.slot].active && records_[e.slot].generation == e.generation) order_[w++] = e;
    }
    order_.resize(w);
}

// Collects the due routines first, so one that waits for the end of frame again during this pass
// is not resumed twice. Each is checked again before resuming, as an earlier one may have stopped
// it.
void RoutineScheduler::ResumeEndOfFrame() {
    std::vector<Entry> due;
    for (Entry e : order_) {
        const Record& r = records_[e.slot];
        if (r.active && r.generation == e.generation && r.wait == Wait::EndOfFrame) due.push_back(e);
    }
    for (Entry e : due) {
        const Record& r = records_[e.slot];
        if (r.active && r.generation == e.generation && r.wait == Wait::EndOfFrame && !r.executing) Resume(e.slot);
    }
}

}  // namespace detail
}  // namespace rs
