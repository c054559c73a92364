/*
 * Replaces the process's malloc family with versions that bump one shared atomic counter and then
 * forward to glibc. Requests are counted before they are forwarded, so failed ones count too,
 * while frees do not.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// The C library's own entry points (glibc), which ours forward to.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {
// Relaxed: the renderer's worker threads allocate too; only the total matters.
std::atomic<uint64_t> g_allocations{0};
// Must not allocate itself, or malloc would call back into it without end.
void Counted() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

uint64_t rs::AllocationCounter::Count() { return g_allocations.load(std::memory_order_relaxed); }

extern "C" {
void* malloc(size_t size) {
    Counted();
    return __libc_malloc(size);
}
void free(void* p) { __libc_free(p); }
void* calloc(size_t n, size_t size) {
    Counted();
    return __libc_calloc(n, size);
}
// Counts one even when the block is resized in place.
void* realloc(void* p, size_t size) {
    Counted();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    Counted();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    // A power of two shares no bit with itself minus one: 16 & 15 is 0, but 24 & 23 is 16, so 24
    // is refused, uncounted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Counted();
    void* p = __libc_memalign(alignment, size);
    if (!p && size) return ENOMEM;
    *out = p;
    return 0;
}
}
