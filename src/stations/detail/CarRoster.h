#pragma once
// The customer cars of the running engine, for workers that look for work every idle frame: a
// walk over a few cars instead of over every object of the scene.
//
// Cars are picked up from the engine's list of live behaviours, which only grows at its end (new
// behaviours wake there) and closes its gaps at the end of a frame, keeping the order. So each
// Sync looks only at the behaviours that woke since the last one, found after the newest
// behaviour it saw then that still lives. Destroyed cars read as none and are dropped. Whether a
// listed car is in the scene right now (its object active in the hierarchy) is for the reader to
// test: the roster keeps cars on inactive objects too.
#include <array>
#include <cstddef>
#include <vector>

#include "platform/core/Referable.h"

namespace rs {
class Behaviour;
class Engine;
}  // namespace rs
class Vexa_TowableObject;

namespace stations {

class CarRoster {
public:
    // Brings the list up to date; allocates only when it grows past its largest size so far.
    void Sync(const rs::Engine& engine);
    // In the order the cars woke, not in scene order.
    const std::vector<rs::Ref<Vexa_TowableObject>>& cars() const { return cars_; }

private:
    // A behaviour seen at the end of the live list and where it was, to find the place again.
    struct Mark {
        rs::Ref<rs::Behaviour> behaviour;
        size_t index = 0;
    };
    // Some of the newest behaviours are often gone by the next look (a tyre fitted, a tip picked
    // up); marks on several make a look at the whole list rare.
    static constexpr size_t kMarks = 8;

    // Where the behaviours not looked at yet begin: after the newest marked one that still lives.
    // False when none does; the list is then read afresh.
    bool ResumeAfterMark(const std::vector<rs::Behaviour*>& live, size_t& from) const;
    void Add(Vexa_TowableObject* car);

    std::vector<rs::Ref<Vexa_TowableObject>> cars_;
    std::array<Mark, kMarks> marks_{};  // newest first
};

}  // namespace stations
