// The platform's re-entrant lock, with the four functions that use it.
#pragma once

#include <mutex>

#include "ZQBaseExport.h"

/// A re-entrant lock: the thread that holds it may enter it again, and must
/// leave it as often as it entered. Initialise before use, delete after.
/// Not copyable: a copy of an object that owns one initialises its own.
struct ZQ_BASE_API CRITICAL_SECTION {
    CRITICAL_SECTION() = default;
    CRITICAL_SECTION(const CRITICAL_SECTION&) = delete;
    CRITICAL_SECTION& operator=(const CRITICAL_SECTION&) = delete;

    alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
    bool initialized = false;
};

ZQ_BASE_API void InitializeCriticalSection(CRITICAL_SECTION* cs);
ZQ_BASE_API void EnterCriticalSection(CRITICAL_SECTION* cs);
ZQ_BASE_API void LeaveCriticalSection(CRITICAL_SECTION* cs);
ZQ_BASE_API void DeleteCriticalSection(CRITICAL_SECTION* cs);
