// Allocation-failure injection: a replacement of the global operator new
// that fails a chosen allocation, and a walk over every allocation of an
// operation.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zqfaults {

/// The program's operator new and operator delete (every form, replaced by
/// linking this file's library into a test program) count what they hand
/// out, and, when armed, make one allocation fail: the throwing forms throw
/// std::bad_alloc, the nothrow forms return null. Only the allocation armed
/// fails ("transient"), unless Persistent is set, when it and every later
/// one fail until Disarm, as when memory has run out for good.
///
/// Allocations through malloc (cairo, pango, glib) are not seen here:
/// CairoMallocFaults fails cairo's, and tests/README.md says what survives.
class AllocationFaults {
public:
    /// The n-th allocation from now fails (1: the next one).
    static void FailAt(unsigned long n, bool persistent = false);
    /// No allocation fails any more.
    static void Disarm();
    /// True when the armed allocation was reached since FailAt.
    static bool Hit();
    /// Allocations since FailAt (or since the program started).
    static unsigned long Count();
    /// Blocks handed out and not yet given back, over the whole program:
    /// equal before and after a self-contained step when nothing leaked.
    static long Live();

    /// The result of a walk.
    struct Walk {
        /// Runs in which an allocation failed (n = 1 … failures).
        unsigned long failures = 0;
        /// The first run that completed without reaching its armed failure.
        bool completed = false;
    };

    /// Runs `step(n)` for n = 1, 2, 3 … with FailAt(n) armed around
    /// `operation` by the step itself (through Arm below), until a run
    /// completes without reaching its failure or `limit` runs were made.
    /// `step` returns false to stop early (a check failed).
    static Walk WalkAll(const std::function<bool(unsigned long n)>& step, unsigned long limit = 100000);

    /// Runs `operation` with the n-th allocation failing; true when it
    /// threw std::bad_alloc, false when it completed. An operation that
    /// completes although its armed allocation failed (it swallowed the
    /// failure) is reported through `swallowed` when given.
    static bool Arm(unsigned long n, const std::function<void()>& operation, bool persistent = false,
                    bool* swallowed = nullptr);
};

/// While one lives, allocations are neither counted nor failed: for the
/// test's own work (copying a frame to compare) in the middle of a walked
/// sequence.
class Unwatched {
public:
    Unwatched();
    ~Unwatched();
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;
};

/// Disarms on every way out of a scope.
class Disarmed {
public:
    Disarmed() = default;
    ~Disarmed() { AllocationFaults::Disarm(); }
    Disarmed(const Disarmed&) = delete;
    Disarmed& operator=(const Disarmed&) = delete;
};

}  // namespace zqfaults
