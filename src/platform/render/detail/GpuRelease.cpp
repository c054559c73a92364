/*
 * Hands out ids and broadcasts those of destroyed objects to the live queues; a queue joins the
 * shared list when constructed and leaves it when destroyed.
 */
#include "platform/render/detail/GpuRelease.h"

#include <algorithm>

namespace rs::detail {

namespace {
uint64_t nextId = 1;
std::vector<GpuReleaseQueue*>& Queues() {
    static std::vector<GpuReleaseQueue*> queues;
    return queues;
}
}  // namespace

uint64_t NextGpuId() { return nextId++; }

void PostGpuRelease(GpuKind kind, uint64_t id) {
    for (GpuReleaseQueue* q : Queues()) q->pending_.push_back({kind, id});
}

GpuReleaseQueue::GpuReleaseQueue() { Queues().push_back(this); }

GpuReleaseQueue::~GpuReleaseQueue() {
    auto& qs = Queues();
    qs.erase(std::remove(qs.begin(), qs.end(), this), qs.end());
}

std::vector<GpuReleaseEntry> GpuReleaseQueue::Take() {
    // The swap leaves pending_ empty, so an entry is handed out once.
    std::vector<GpuReleaseEntry> out;
    out.swap(pending_);
    return out;
}

}  // namespace rs::detail
