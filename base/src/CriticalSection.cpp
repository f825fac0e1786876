/*
 * Builds a std::recursive_mutex by placement new inside the caller's raw storage; the flag makes a
 * repeated initialise or delete do nothing.
 */
#include "CriticalSection.h"

#include <new>

namespace {
std::recursive_mutex* Mutex(CRITICAL_SECTION* cs) {
    // launder yields a valid pointer to the mutex living in the byte array.
    return std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage));
}
}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
    if (cs->initialized) return;
    new (cs->storage) std::recursive_mutex();
    cs->initialized = true;
}

void EnterCriticalSection(CRITICAL_SECTION* cs) { Mutex(cs)->lock(); }

void LeaveCriticalSection(CRITICAL_SECTION* cs) { Mutex(cs)->unlock(); }

void DeleteCriticalSection(CRITICAL_SECTION* cs) {
    if (!cs->initialized) return;
    Mutex(cs)->~recursive_mutex();
    cs->initialized = false;
}
