#include "QemuFrameMarker.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <sys/syscall.h>
#include <cstdint>

namespace zqbench {

namespace {

// These values must equal the MARK_ constants in the plugin, which switches on the first argument.
enum Mark { MarkGroup = 1, MarkEntry = 2, MarkStart = 3, MarkStop = 4 };

void Send(long mark, std::uintptr_t a = 0, std::uintptr_t b = 0, std::uintptr_t c = 0) {
    // The kernel answers ENOSYS; the plugin has seen the arguments by then.
    (void)::syscall(QemuFrameMarker::kSyscall, mark, a, b, c);
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// State carried through dl_iterate_phdr's untyped pointer; index tells the first object, the
// program itself, from the libraries.
struct Walk {
    int index;
    std::ostream* log;
};

// Called once per loaded object. Returning 0 keeps the walk going; any other value would end it
// before the remaining objects were named.
int NameObject(struct dl_phdr_info* info, size_t, void* data) {
    Walk* walk = static_cast<Walk*>(data);
    const std::string path = info->dlpi_name ? info->dlpi_name : "";
    const QemuFrameMarker::Group group = QemuFrameMarker::GroupOfObject(path, walk->index == 0);
    ++walk->index;
    *walk->log << "object 0x" << std::hex << info->dlpi_addr << std::dec << " " << group << " "
               << (path.empty() ? "(program)" : path) << "\n";
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        // Segment addresses are relative to the load address: 0x40000000 + 0x1000 with size 0x2000
        // sends [0x40001000, 0x40003000), end excluded.
        const std::uintptr_t first = info->dlpi_addr + ph.p_vaddr;
        Send(MarkGroup, first, first + ph.p_memsz, static_cast<std::uintptr_t>(group));
    }
    return 0;
}

// The double and float helpers of the ARM run-time ABI that libgcc_s
// exports (every arithmetic operation, comparison and conversion a
// soft-float build makes), and the maths functions called per frame.
const char* const kSoftFloatEntries[] = {
    "__aeabi_dadd",
    "__aeabi_dsub",
    "__aeabi_drsub",
    "__aeabi_dmul",
    "__aeabi_ddiv",
    "__aeabi_dneg",
    "__aeabi_dcmpeq",
    "__aeabi_dcmplt",
    "__aeabi_dcmple",
    "__aeabi_dcmpge",
    "__aeabi_dcmpgt",
    "__aeabi_dcmpun",
    "__aeabi_d2iz",
    "__aeabi_d2uiz",
    "__aeabi_d2lz",
    "__aeabi_d2ulz",
    "__aeabi_d2f",
    "__aeabi_i2d",
    "__aeabi_ui2d",
    "__aeabi_l2d",
    "__aeabi_ul2d",
    "__aeabi_f2d",
    "__aeabi_fadd",
    "__aeabi_fsub",
    "__aeabi_frsub",
    "__aeabi_fmul",
    "__aeabi_fdiv",
    "__aeabi_fneg",
    "__aeabi_fcmpeq",
    "__aeabi_fcmplt",
    "__aeabi_fcmple",
    "__aeabi_fcmpge",
    "__aeabi_fcmpgt",
    "__aeabi_fcmpun",
    "__aeabi_f2iz",
    "__aeabi_f2uiz",
    "__aeabi_f2lz",
    "__aeabi_f2ulz",
    "__aeabi_i2f",
    "__aeabi_ui2f",
    "__aeabi_l2f",
    "__aeabi_ul2f",
    // libm: what the libraries and cairo call
    "sqrt",
    "sqrtf",
    "hypot",
    "pow",
    "floor",
    "ceil",
    "trunc",
    "round",
    "lround",
    "fmod",
    "modf",
    "frexp",
    "sin",
    "cos",
    "sincos",
    "tan",
    "atan2",
    "acos",
    "exp",
    "log",
};

}  // namespace

const char* QemuFrameMarker::GroupName(int group) {
    switch (group) {
        case SoftFloat: return "soft-float helpers (libgcc)";
        case Maths: return "maths library (libm)";
        case Elements: return "zqmap's elements";
        case MapLibrary: return "map library";
        case DrawingLibrary: return "drawing library";
        case BaseLibrary: return "base library";
        case CairoPixman: return "cairo and pixman";
        case TextStack: return "pango, HarfBuzz, FreeType, fontconfig, GLib";
        case Runtime: return "C and C++ run-time (libc, libstdc++)";
        case OtherLibraries: return "other libraries";
        default: return "code outside every object";
    }
}

// The first match wins, by substring, so version suffixes do not matter. The leading slash in some
// patterns ties them to the start of a file name: "/lib/libm.so.6" is Maths, a bare "libm.so.6" is
// not.
QemuFrameMarker::Group QemuFrameMarker::GroupOfObject(const std::string& path, bool isProgram) {
    if (isProgram || path.empty()) return Elements;
    if (Contains(path, "libgcc_s")) return SoftFloat;
    if (Contains(path, "libZQ_Common_MapR")) return MapLibrary;
    if (Contains(path, "libZQ_Common_Draw2DR")) return DrawingLibrary;
    if (Contains(path, "libZQ_Common_BaseR")) return BaseLibrary;
    if (Contains(path, "libcairo") || Contains(path, "libpixman")) return CairoPixman;
    for (const char* t : {"libpango", "libharfbuzz", "libfreetype", "libfontconfig", "libfribidi", "libthai",
                          "libdatrie", "libglib", "libgobject", "libgio", "libgmodule", "libexpat", "libgraphite"})
        if (Contains(path, t)) return TextStack;
    if (Contains(path, "/libm.so")) return Maths;
    for (const char* t : {"/libc.so", "libstdc++", "ld-linux", "/libpthread", "/libdl"})
        if (Contains(path, t)) return Runtime;
    return OtherLibraries;
}

void QemuFrameMarker::NameGroups(std::ostream& log) {
    Walk walk{0, &log};
    dl_iterate_phdr(NameObject, &walk);
    // Names that dlsym cannot find are skipped. The 62 names fit the plugin's limit of 128
    // entries; a longer list would be cut off there silently.
    for (const char* name : kSoftFloatEntries)
        if (void* entry = dlsym(RTLD_DEFAULT, name)) {
            // Bit 0 may be set to mark Thumb code. The plugin clears it on arrival and the log
            // line clears it too, so 0x8001 appears as 0x8000 in both outputs.
            Send(MarkEntry, reinterpret_cast<std::uintptr_t>(entry));
            log << "entry 0x" << std::hex << (reinterpret_cast<std::uintptr_t>(entry) & ~std::uintptr_t(1)) << std::dec
                << " " << name << "\n";
        }
}

// Start only switches counting on and resets nothing, so several Start and Stop pairs add up in
// one total.
void QemuFrameMarker::Start() { Send(MarkStart); }
void QemuFrameMarker::Stop() { Send(MarkStop); }

}  // namespace zqbench
