// The maths the drawing library puts a cache in front of on soft-float
// targets (draw2d/src/SoftFloatMaths.cpp): whatever binds to sincos, acos,
// sqrt and hypot in this process must answer exactly as libm does, on the
// first call and on a repeated one, errno included. On other targets the
// names are libm's own and the test holds trivially.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Graphics.h"

namespace {

std::uint64_t Bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

template <typename Fn>
Fn Lookup(void* where, const char* name) {
    return reinterpret_cast<Fn>(dlsym(where, name));
}

struct Maths {
    void (*sincos)(double, double*, double*);
    double (*acos)(double);
    double (*sqrt)(double);
    double (*hypot)(double, double);
    explicit Maths(void* where)
        : sincos(Lookup<void (*)(double, double*, double*)>(where, "sincos")),
          acos(Lookup<double (*)(double)>(where, "acos")),
          sqrt(Lookup<double (*)(double)>(where, "sqrt")),
          hypot(Lookup<double (*)(double, double)>(where, "hypot")) {}
};

}  // namespace

TEST(Draw2DSoftFloatMaths, AnswersBitForBitAsLibmFirstAndRepeated) {
    ZQ_Common::CGraphics surface;  // the drawing library is loaded and bound
    ASSERT_TRUE(surface.Initialize(4, 4, 0xFFFFFF));
    void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libm, nullptr);
    const Maths bound(RTLD_DEFAULT), own(libm);
    ASSERT_TRUE(bound.sincos && bound.acos && bound.sqrt && bound.hypot);
    ASSERT_TRUE(own.sincos && own.acos && own.sqrt && own.hypot);
#if defined(__arm__) && defined(__SOFTFP__)
    // The cache is what the process binds to (else cairo's pens pay libm).
    EXPECT_NE(reinterpret_cast<void*>(bound.sincos), reinterpret_cast<void*>(own.sincos));
    EXPECT_NE(reinterpret_cast<void*>(bound.acos), reinterpret_cast<void*>(own.acos));
#endif
    // A round pen's vertex angles and sizes, values that fall into one cache
    // slot's neighbourhood, signed zeros, tiny and huge values, infinities.
    const double args[] = {0.0,
                           -0.0,
                           2 * M_PI / 14,
                           2 * M_PI * 3 / 14,
                           0.9,
                           0.8,
                           1.0,
                           -1.0,
                           1e-310,
                           5e-324,
                           1e300,
                           -7.25,
                           M_PI / 2,
                           3.0,
                           2.25,
                           HUGE_VAL,
                           -HUGE_VAL,
                           0.5000000000000001,
                           0.4999999999999999};
    for (int round = 0; round < 2; ++round)
        for (double x : args) {
            SCOPED_TRACE(x);
            double s1, c1, s2, c2;
            bound.sincos(x, &s1, &c1);
            own.sincos(x, &s2, &c2);
            EXPECT_EQ(Bits(s1), Bits(s2));
            EXPECT_EQ(Bits(c1), Bits(c2));
            EXPECT_EQ(Bits(bound.acos(x)), Bits(own.acos(x)));
            EXPECT_EQ(Bits(bound.sqrt(x)), Bits(own.sqrt(x)));
            EXPECT_EQ(Bits(bound.hypot(x, 1.5)), Bits(own.hypot(x, 1.5)));
        }
    dlclose(libm);
}

TEST(Draw2DSoftFloatMaths, ErrnoAsLibmSetsItOnEveryCall) {
    ZQ_Common::CGraphics surface;
    ASSERT_TRUE(surface.Initialize(4, 4, 0xFFFFFF));
    void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libm, nullptr);
    const Maths bound(RTLD_DEFAULT), own(libm);
    struct Case {
        const char* what;
        double (*call)(const Maths&);
    } cases[] = {
        {"sqrt of -1", [](const Maths& m) { return m.sqrt(-1.0); }},
        {"acos of 2", [](const Maths& m) { return m.acos(2.0); }},
        {"hypot overflowing", [](const Maths& m) { return m.hypot(1e308, 1e308); }},
        {"hypot underflowing", [](const Maths& m) { return m.hypot(1e-320, 1e-320); }},
        {"sincos of infinity",
         [](const Maths& m) {
             double s, c;
             m.sincos(HUGE_VAL, &s, &c);
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        c.call(own);
        const int expected = errno;
        for (int round = 0; round < 3; ++round) {
            errno = 0;
            c.call(bound);
            EXPECT_EQ(errno, expected) << "call " << round;
        }
    }
    EXPECT_EQ((errno = 0, bound.sqrt(-1.0), errno), EDOM);
    // A clean call leaves an earlier errno alone, cached or not.
    for (int round = 0; round < 2; ++round) {
        errno = EINTR;
        bound.sqrt(2.0);
        EXPECT_EQ(errno, EINTR);
    }
    dlclose(libm);
}
