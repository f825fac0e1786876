/*
 * Replaces malloc, calloc and realloc and decides by the caller's return address whether a call
 * may fail. Available records where the cairo and pixman code is mapped, FailAt arms a number, and
 * ShouldFail counts matching calls against it. Everything else goes on to the C library.
 */
#include "CairoMallocFaults.h"

#include <link.h>

#include <cstdint>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
}

namespace zqfaults {

namespace {

// Plain values: malloc runs before main and in every thread.
struct Range {
    uintptr_t begin, end;
};
// A fixed array, because a growing container would allocate from inside malloc.
Range g_ranges[16];
int g_rangeCount = 0;
unsigned long g_count = 0;
unsigned long g_failAt = 0;
bool g_hit = false;

int FindCode(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (!name || (!std::strstr(name, "libcairo.so") && !std::strstr(name, "libpixman-1.so"))) return 0;
    for (int i = 0; i < info->dlpi_phnum && g_rangeCount < 16; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        // Return addresses lie in code, so only executable segments matter.
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        g_ranges[g_rangeCount].begin = info->dlpi_addr + ph.p_vaddr;
        g_ranges[g_rangeCount].end = info->dlpi_addr + ph.p_vaddr + ph.p_memsz;
        ++g_rangeCount;
    }
    // Zero keeps the iteration going to the next library.
    return 0;
}

bool FromCairo(const void* caller) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(caller);
    for (int i = 0; i < g_rangeCount; ++i)
        if (a >= g_ranges[i].begin && a < g_ranges[i].end) return true;
    return false;
}

bool ShouldFail(const void* caller) {
    if (g_failAt == 0 || !FromCairo(caller)) return false;
    // Equality makes this a single failure; later calls are counted but succeed.
    if (++g_count != g_failAt) return false;
    g_hit = true;
    return true;
}

}  // namespace

bool CairoMallocFaults::Available() {
    // Repeated while nothing was found, so libraries loaded later are still picked up.
    if (g_rangeCount == 0) dl_iterate_phdr(FindCode, nullptr);
    return g_rangeCount > 0;
}

void CairoMallocFaults::FailAt(unsigned long n) {
    // Called to fill the ranges; without them no caller would match.
    Available();
    g_count = 0;
    g_hit = false;
    g_failAt = n;
}

void CairoMallocFaults::Disarm() { g_failAt = 0; }

bool CairoMallocFaults::Hit() { return g_hit; }

unsigned long CairoMallocFaults::Count() { return g_count; }

}  // namespace zqfaults

extern "C" {

void* malloc(size_t size) {
    // Taken here, not in a helper, where it would name this function instead of its caller.
    if (zqfaults::ShouldFail(__builtin_return_address(0))) return nullptr;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (zqfaults::ShouldFail(__builtin_return_address(0))) return nullptr;
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    // As with a real failure, the block at p stays valid and owned by the caller.
    if (zqfaults::ShouldFail(__builtin_return_address(0))) return nullptr;
    return __libc_realloc(p, size);
}

}  // extern "C"
