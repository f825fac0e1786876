// Marks for the instruction counter plugin (bench/armel/zq_qemu_counter.c):
// which code belongs to which group, where the soft-float functions start,
// and where the counted stretch begins and ends.
#pragma once

#include <ostream>
#include <string>

namespace zqbench {

/// Talks to zq_qemu_counter through a system call number no kernel defines.
/// Outside the plugin (natively, or under qemu without it) every mark is an
/// ENOSYS system call that changes nothing.
class QemuFrameMarker {
public:
    /// Must match ZQ_MARK_SYSCALL in zq_qemu_counter.c.
    static constexpr long kSyscall = 0x5A51;

    /// The groups code is counted in. The first two are helpers whose
    /// instructions the plugin also charges to the group that called them.
    enum Group {
        SoftFloat = 0,  ///< libgcc's soft-float functions
        Maths,          ///< libm (with its own copy of the soft-float code)
        Elements,       ///< the program: zqmap's elements and the bench scene
        MapLibrary,
        DrawingLibrary,
        BaseLibrary,
        CairoPixman,
        TextStack,  ///< pango, HarfBuzz, FreeType, fontconfig, GLib
        Runtime,    ///< C library, C++ library, loader
        OtherLibraries,
        GroupCount
    };
    static const char* GroupName(int group);

    /// Names the groups of every loaded object's code and the entries of the
    /// soft-float helpers, and lists each object with its load address and
    /// group on `log` ("object ADDRESS GROUP PATH"), and every helper entry
    /// ("entry ADDRESS NAME"). Call once every library
    /// is loaded (from main).
    static void NameGroups(std::ostream& log);
    static void Start();
    static void Stop();

    /// The group an object of this file name falls in (exposed for the log).
    static Group GroupOfObject(const std::string& path, bool isProgram);
};

}  // namespace zqbench
