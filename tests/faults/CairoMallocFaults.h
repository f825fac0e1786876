// Allocation-failure injection for cairo: a replacement of malloc that fails
// a chosen allocation made by cairo itself.
#pragma once

namespace zqfaults {

/// The program's malloc, calloc and realloc (replaced by linking this file
/// into a test program that is not built with a sanitizer, which owns malloc
/// there) pass every call to the C library, except that, when armed, the
/// n-th call made directly from cairo's code (libcairo, and pixman under it)
/// returns null, as malloc does when memory has run out. Calls from pango,
/// glib, fontconfig, FreeType and HarfBuzz are never failed: glib's g_malloc
/// aborts the program on a null by design, so pango cannot survive an
/// allocation failure at all, and the others are reached through it.
class CairoMallocFaults {
public:
    /// False when the libraries are not loaded (nothing can be armed).
    static bool Available();
    /// The n-th cairo allocation from now fails (1: the next).
    static void FailAt(unsigned long n);
    static void Disarm();
    static bool Hit();
    /// Cairo allocations since FailAt.
    static unsigned long Count();
};

}  // namespace zqfaults
