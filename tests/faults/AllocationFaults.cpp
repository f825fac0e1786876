#include "AllocationFaults.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace zqfaults {

namespace {

// Plain atomics, no objects with constructors: operator new runs before
// main and after exit too.
std::atomic<unsigned long> g_count{0};
std::atomic<unsigned long> g_failAt{0};  // 0: nothing armed
std::atomic<bool> g_persistent{false};
std::atomic<bool> g_hit{false};
std::atomic<long> g_live{0};

// A count rather than a flag, so that nested Unwatched scopes end only with the outermost.
std::atomic<int> g_unwatched{0};

/// True when this allocation is to fail.
bool ShouldFail() {
    // Tested before the increment, so unwatched allocations do not shift the numbers of the
    // watched ones.
    if (g_unwatched.load(std::memory_order_relaxed) > 0) return false;
    const unsigned long n = ++g_count;
    const unsigned long at = g_failAt.load(std::memory_order_relaxed);
    if (at == 0) return false;
    // Armed at 3, call 3 alone fails; with persistence 4, 5 and later ones fail too.
    if (n == at || (n > at && g_persistent.load(std::memory_order_relaxed))) {
        g_hit = true;
        return true;
    }
    return false;
}

// An alignment of 0 stands for the default one and leads to malloc.
void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    if (ShouldFail()) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for a failure below, while operator new must
    // give a real pointer.
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        // aligned_alloc takes a size that is a multiple of the alignment: 40 bytes at 32 become
        // (40 + 31) / 32 * 32 = 64.
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        p = std::aligned_alloc(alignment, rounded);
    } else {
        p = std::malloc(size);
    }
    if (!p) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    // Unwatched blocks count here too, since their release is subtracted without asking when they
    // were made.
    ++g_live;
    return p;
}

void Release(void* p) {
    // Deleting null is legal and must not lower the balance.
    if (!p) return;
    --g_live;
    std::free(p);
}

}  // namespace

Unwatched::Unwatched() { ++g_unwatched; }

Unwatched::~Unwatched() { --g_unwatched; }

void AllocationFaults::FailAt(unsigned long n, bool persistent) {
    g_hit = false;
    g_persistent = persistent;
    g_count = 0;
    // Stored last, once the count is back at zero. An n of 0 arms nothing but still restarts the
    // count.
    g_failAt = n;
}

// The count and the hit flag stay readable afterwards; Arm and WalkAll rely on that.
void AllocationFaults::Disarm() { g_failAt = 0; }

bool AllocationFaults::Hit() { return g_hit; }

unsigned long AllocationFaults::Count() { return g_count; }

long AllocationFaults::Live() { return g_live; }

bool AllocationFaults::Arm(unsigned long n, const std::function<void()>& operation, bool persistent, bool* swallowed) {
    Disarmed guard;
    bool threw = false;
    FailAt(n, persistent);
    try {
        operation();
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    Disarm();
    if (swallowed) *swallowed = !threw && g_hit;
    return threw;
}

AllocationFaults::Walk AllocationFaults::WalkAll(const std::function<bool(unsigned long)>& step, unsigned long limit) {
    Walk w;
    for (unsigned long n = 1; n <= limit; ++n) {
        g_hit = false;
        const bool go_on = step(n);
        const bool hit = g_hit;
        Disarm();
        if (!go_on) break;
        if (!hit) {
            w.completed = true;
            break;
        }
        ++w.failures;
    }
    return w;
}

}  // namespace zqfaults

// The replaceable global allocation functions. Every form is replaced, so
// that a block is always given back to the allocator that made it.
void* operator new(std::size_t size) { return zqfaults::Allocate(size, 0, false); }
void* operator new[](std::size_t size) { return zqfaults::Allocate(size, 0, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return zqfaults::Allocate(size, 0, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return zqfaults::Allocate(size, 0, true); }
void* operator new(std::size_t size, std::align_val_t a) {
    return zqfaults::Allocate(size, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return zqfaults::Allocate(size, static_cast<std::size_t>(a), false);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return zqfaults::Allocate(size, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return zqfaults::Allocate(size, static_cast<std::size_t>(a), true);
}
void operator delete(void* p) noexcept { zqfaults::Release(p); }
void operator delete[](void* p) noexcept { zqfaults::Release(p); }
void operator delete(void* p, std::size_t) noexcept { zqfaults::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { zqfaults::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { zqfaults::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { zqfaults::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { zqfaults::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { zqfaults::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { zqfaults::Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { zqfaults::Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { zqfaults::Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { zqfaults::Release(p); }
