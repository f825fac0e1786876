// Sine and cosine that give the same bits on every IEEE-double target.
#pragma once

#include <cmath>
#include <cstdint>

#include "ZQTrunc.h"

namespace ZQ_Common {

/// The view's sine and cosine (rotation matrix, cached tilt).
///
/// Why not std::sin / std::cos: the C library's results differ in the last
/// bit between targets. On x86-64, glibc picks an FMA variant at run time on
/// processors that have FMA, a plain one on those that do not, and the armel
/// soft-float build has a third; each rounds about one argument in a
/// thousand differently. A one-bit difference in a matrix element moves
/// VpToGp results and, now and then, a truncated pixel, so a device and a
/// desktop would not draw the same frame.
///
/// These functions use only IEEE double additions, multiplications,
/// comparisons and floor/fmod (all exact or correctly rounded everywhere),
/// so the result is the same on every target that computes doubles in
/// double precision without contraction: the library builds with
/// -ffp-contract=off, and x87 excess precision is not supported.
///
/// Accuracy: the argument is reduced by a three-part pi/2 in double-double
/// arithmetic and the Taylor series is summed in double-double, so the
/// result is the correctly rounded value except in cases closer to a
/// rounding boundary than about 2^-70 relative (none is known among the
/// angles the view uses; the tilt's 30 degrees gives 0.49999999226497954 and
/// 0.8660254082502548). Decisions at the edges:
/// - |x| below 2^-27: sin x = x (keeping -0.0) and cos x = 1, as rounded.
/// - |x| of 2^28 or more: x is first taken modulo the double nearest 2 pi
///   (std::fmod, exact); the result is deterministic but no longer the sine
///   of the true x, whose last quarter turn such a double cannot resolve
///   anyway. A map rotation or tilt never comes near.
/// - NaN and infinities give NaN.
namespace zqsincos {

struct DD {
    double hi;
    double lo;
};

// a + b exactly, as hi + lo.
inline DD TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a + b exactly when |a| >= |b|.
inline DD FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split into two halves of 26 bits; |a| stays far below overflow here.
inline DD Split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double h = c - (c - a);
    return {h, a - h};
}

// a * b exactly, as hi + lo (Dekker), without a fused multiply-add.
inline DD TwoProd(double a, double b) {
    const double p = a * b;
    const DD x = Split(a);
    const DD y = Split(b);
    const double e = (((x.hi * y.hi - p) + x.hi * y.lo) + x.lo * y.hi) + x.lo * y.lo;
    return {p, e};
}

inline DD Add(DD a, DD b) {
    const DD s = TwoSum(a.hi, b.hi);
    return FastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

inline DD Mul(DD a, DD b) {
    const DD p = TwoProd(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// sin r and cos r for |r| up to a little above pi/4, r = hi + lo.
// Terms from z^4 on are below 2^-17 of the result and are summed in plain
// doubles; the leading ones in double-double.
inline void Kernel(DD r, double& s, double& c) {
    const DD z = Mul(r, r);
    const double zd = z.hi;

    // (-1)^k / (2k+1)!, k = 4 .. 12
    double hs = 0x1.3f3ccdd165fa9p-84;
    hs = hs * zd + -0x1.761b41316381ap-75;
    hs = hs * zd + 0x1.71b8ef6dcf572p-66;
    hs = hs * zd + -0x1.2f49b46814157p-57;
    hs = hs * zd + 0x1.952c77030ad4ap-49;
    hs = hs * zd + -0x1.ae7f3e733b81fp-41;
    hs = hs * zd + 0x1.6124613a86d09p-33;
    hs = hs * zd + -0x1.ae64567f544e4p-26;
    hs = hs * zd + 0x1.71de3a556c734p-19;
    DD ps = Add(DD{-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73}, DD{hs * zd, 0.0});
    ps = Add(DD{0x1.1111111111111p-7, 0x1.1111111111111p-63}, Mul(z, ps));
    ps = Add(DD{-0x1.5555555555555p-3, -0x1.5555555555555p-57}, Mul(z, ps));
    ps = Add(DD{1.0, 0.0}, Mul(z, ps));
    const DD sr = Mul(r, ps);
    s = sr.hi + sr.lo;

    // (-1)^k / (2k)!, k = 4 .. 12
    double hc = 0x1.f2cf01972f578p-80;
    hc = hc * zd + -0x1.0ce396db7f853p-70;
    hc = hc * zd + 0x1.e542ba4020225p-62;
    hc = hc * zd + -0x1.6827863b97d97p-53;
    hc = hc * zd + 0x1.ae7f3e733b81fp-45;
    hc = hc * zd + -0x1.93974a8c07c9dp-37;
    hc = hc * zd + 0x1.1eed8eff8d898p-29;
    hc = hc * zd + -0x1.27e4fb7789f5cp-22;
    hc = hc * zd + 0x1.a01a01a01a01ap-16;
    DD pc = Add(DD{-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65}, DD{hc * zd, 0.0});
    pc = Add(DD{0x1.5555555555555p-5, 0x1.5555555555555p-59}, Mul(z, pc));
    pc = Add(DD{-0.5, 0.0}, Mul(z, pc));
    pc = Add(DD{1.0, 0.0}, Mul(z, pc));
    c = pc.hi + pc.lo;
}

}  // namespace zqsincos

/// s = sin x and c = cos x, x in radians; the same bits on every target.
inline void ZQSinCos(double x, double& s, double& c) {
    using namespace zqsincos;
    if (!std::isfinite(x)) {
        s = c = x - x;
        return;
    }
    if (std::fabs(x) < 0x1p-27) {
        s = x;
        c = 1.0;
        return;
    }
    if (std::fabs(x) >= 0x1p28) x = std::fmod(x, 0x1.921fb54442d18p+2);

    DD r{x, 0.0};
    int32_t quadrant = 0;
    if (std::fabs(x) > 0x1.921fb54442d18p-1) {
        // n = x / (pi/2) to the nearest integer; r = x - n * pi/2 with pi/2
        // as P1 + P2 + P3. n * P1 is exact as a pair and x - its high part
        // is exact (the two lie within a factor of two), so only the small
        // remaining terms round, in double-double.
        const double n = std::floor(x * 0x1.45f306dc9c883p-1 + 0.5);
        const DD p1 = TwoProd(n, 0x1.921fb54442d18p+0);
        const DD p2 = TwoProd(n, 0x1.1a62633145c07p-54);
        const double p3 = n * -0x1.f1976b7ed8fbcp-110;
        const double head = x - p1.hi;
        const DD a = TwoSum(head, -p1.lo);
        const DD b = TwoSum(a.hi, -p2.hi);
        r = FastTwoSum(b.hi, ((a.lo + b.lo) - p2.lo) - p3);
        quadrant = ZQTrunc(n) & 3;  // two's complement: also right for negative n
    }
    double sr, cr;
    Kernel(r, sr, cr);
    switch (quadrant) {
        case 0:
            s = sr;
            c = cr;
            break;
        case 1:
            s = cr;
            c = -sr;
            break;
        case 2:
            s = -sr;
            c = -cr;
            break;
        default:
            s = -cr;
            c = sr;
            break;
    }
}

inline double ZQSin(double x) {
    double s, c;
    ZQSinCos(x, s, c);
    return s;
}

inline double ZQCos(double x) {
    double s, c;
    ZQSinCos(x, s, c);
    return c;
}

}  // namespace ZQ_Common
