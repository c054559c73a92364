#pragma once
// Meshes and textures may be destroyed at any time, with or without a GL context current. They
// only post their id; every live renderer holds a queue and frees the matching GPU objects (if it
// has any) at its next frame.
#include <cstdint>
#include <vector>

namespace rs::detail {

enum class GpuKind : uint8_t { Mesh, Texture };

struct GpuReleaseEntry {
    GpuKind kind;
    uint64_t id;
};

// Process-unique, never reused, so a cache keyed by it cannot mistake a new object for a dead one.
uint64_t NextGpuId();
void PostGpuRelease(GpuKind kind, uint64_t id);

class GpuReleaseQueue {
public:
    GpuReleaseQueue();
    ~GpuReleaseQueue();
    GpuReleaseQueue(const GpuReleaseQueue&) = delete;
    GpuReleaseQueue& operator=(const GpuReleaseQueue&) = delete;

    // Everything posted since the last call.
    std::vector<GpuReleaseEntry> Take();

private:
    friend void PostGpuRelease(GpuKind, uint64_t);
    std::vector<GpuReleaseEntry> pending_;
};

}  // namespace rs::detail
