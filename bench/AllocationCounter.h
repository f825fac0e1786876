// Counts the program's operator new calls.
#pragma once

#include <cstddef>

namespace zqbench {

/// The benchmark program replaces the global operator new and delete (in
/// AllocationCounter.cpp) so that every C++ allocation is counted. cairo,
/// pango and pixman allocate with malloc and are not seen; what is counted
/// is the library's, the drawing library's and zqmap's own C++ allocations.
class AllocationCounter {
public:
    /// Allocations and bytes asked for since the program started.
    static size_t Allocations();
    static size_t Bytes();

    /// Counts what happens between construction and Allocations() / Bytes().
    AllocationCounter();
    size_t AllocationsSince() const { return Allocations() - m_allocations; }
    size_t BytesSince() const { return Bytes() - m_bytes; }

private:
    size_t m_allocations;
    size_t m_bytes;
};

}  // namespace zqbench
