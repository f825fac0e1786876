// On processors without a floating-point unit (the soft-float ARM build),
// a map frame spends more instructions in libm than anywhere else, and
// nearly all of it on behalf of cairo: the library strokes every segment on
// its own with round caps, and for every stroke cairo builds a round pen,
// which costs an acos, a hypot and a sqrt for its size and a sincos per
// vertex, each some two thousand soft-float instructions. The arguments
// hardly vary: the pens of one line width have the same size and the same
// vertex angles.
//
// So on those targets the drawing library puts a small cache in front of
// these four functions. It exports them; the dynamic linker binds cairo's
// calls (and the library's own) to them, since the library is loaded before
// libm; a miss asks the next definition, libm's. Every result is therefore
// libm's own, bit for bit, and no pixel changes. Results whose call set
// errno are not kept, so errno behaves as without the cache. Each thread
// has its own cache.
//
// Elsewhere (hardware floating point) these calls are cheap and nothing is
// interposed.
#if defined(__arm__) && defined(__SOFTFP__)

#  include <dlfcn.h>

#  include <cerrno>
#  include <cmath>
#  include <cstdint>
#  include <cstring>

#  define ZQ_MATHS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::uint64_t Bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

template <unsigned Size>
unsigned Slot(std::uint64_t a, std::uint64_t b = 0) {
    static_assert((Size & (Size - 1)) == 0, "a power of two");
    const std::uint32_t h = static_cast<std::uint32_t>(a) ^ static_cast<std::uint32_t>(a >> 32) ^
                            static_cast<std::uint32_t>(b) * 0x9E3779B1u ^ static_cast<std::uint32_t>(b >> 32);
    return (h * 0x9E3779B1u) >> 16 & (Size - 1);
}

/// Calls libm's definition and tells whether it left errno alone (only then
/// may the result be kept).
template <typename Call>
bool CleanCall(Call call) {
    const int saved = errno;
    errno = 0;
    call();
    const bool clean = errno == 0;
    if (clean) errno = saved;
    return clean;
}

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// A key is the argument's bits plus one, so that zero (the initial value)
// is empty: a NaN argument, the only one whose bits could wrap, is never kept.
struct Entry1 {
    std::uint64_t key;
    double value;
};
struct Entry2 {
    std::uint64_t key1, key2;
    double value;
};
struct EntrySinCos {
    std::uint64_t key;
    double s, c;
};

thread_local EntrySinCos tSinCos[512];
thread_local Entry1 tAcos[64];
thread_local Entry1 tSqrt[64];
thread_local Entry2 tHypot[64];

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);
using FnSinCos = void (*)(double, double*, double*);

}  // namespace

ZQ_MATHS_EXPORT void sincos(double x, double* s, double* c) noexcept {
    static const FnSinCos next = Next<FnSinCos>("sincos");
    if (std::isnan(x)) return next(x, s, c);
    EntrySinCos& e = tSinCos[Slot<512>(Bits(x))];
    if (e.key == Bits(x) + 1) {
        *s = e.s;
        *c = e.c;
        return;
    }
    double rs = 0, rc = 0;
    if (CleanCall([&] { next(x, &rs, &rc); })) e = {Bits(x) + 1, rs, rc};
    *s = rs;
    *c = rc;
}

ZQ_MATHS_EXPORT double acos(double x) noexcept {
    static const Fn1 next = Next<Fn1>("acos");
    if (std::isnan(x)) return next(x);
    Entry1& e = tAcos[Slot<64>(Bits(x))];
    if (e.key == Bits(x) + 1) return e.value;
    double r = 0;
    if (CleanCall([&] { r = next(x); })) e = {Bits(x) + 1, r};
    return r;
}

ZQ_MATHS_EXPORT double sqrt(double x) noexcept {
    static const Fn1 next = Next<Fn1>("sqrt");
    if (std::isnan(x)) return next(x);
    Entry1& e = tSqrt[Slot<64>(Bits(x))];
    if (e.key == Bits(x) + 1) return e.value;
    double r = 0;
    if (CleanCall([&] { r = next(x); })) e = {Bits(x) + 1, r};
    return r;
}

ZQ_MATHS_EXPORT double hypot(double x, double y) noexcept {
    static const Fn2 next = Next<Fn2>("hypot");
    if (std::isnan(x) || std::isnan(y)) return next(x, y);
    Entry2& e = tHypot[Slot<64>(Bits(x), Bits(y))];
    if (e.key1 == Bits(x) + 1 && e.key2 == Bits(y) + 1) return e.value;
    double r = 0;
    if (CleanCall([&] { r = next(x, y); })) e = {Bits(x) + 1, Bits(y) + 1, r};
    return r;
}

#endif
