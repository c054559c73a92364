#include "stations/detail/CarRoster.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/detail/EngineAccess.h"
#include "service/Vexa_TowableObject.h"

using namespace rs;

namespace stations {

bool CarRoster::ResumeAfterMark(const std::vector<Behaviour*>& live, size_t& from) const {
    if (live.empty()) return false;
    for (const Mark& m : marks_) {
        const Behaviour* b = m.behaviour.Get();
        if (!b) continue;
        // Closing gaps only moves a behaviour towards the front, so look back from where it was.
        for (size_t i = std::min(m.index, live.size() - 1) + 1; i-- > 0;)
            if (live[i] == b) {
                from = i + 1;
                return true;
            }
    }
    return false;
}

void CarRoster::Add(Vexa_TowableObject* car) {
    // Behaviours between an older mark and a newer one that has gone are looked at twice.
    for (const Ref<Vexa_TowableObject>& known : cars_)
        if (known.Get() == car) return;
    cars_.emplace_back(car);
}

void CarRoster::Sync(const Engine& engine) {
    const std::vector<Behaviour*>& live = rs::detail::EngineAccess::LiveBehaviours({}, engine);
    size_t from = 0;
    if (!ResumeAfterMark(live, from)) {
        cars_.clear();
        from = 0;
    }
    std::erase_if(cars_, [](const Ref<Vexa_TowableObject>& car) { return !car; });
    for (size_t i = from; i < live.size(); ++i)
        if (auto* car = dynamic_cast<Vexa_TowableObject*>(live[i])) Add(car);
    size_t m = 0;
    for (size_t i = live.size(); i-- > 0 && m < kMarks;)
        if (live[i]) marks_[m++] = {Ref<Behaviour>(live[i]), i};
    for (; m < kMarks; ++m) marks_[m] = {};
}

}  // namespace stations
