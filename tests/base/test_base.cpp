#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

#include "ZQMap.h"

using namespace ZQ_Common;

TEST(Trunc, TowardZeroNaNAndSaturation) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {11637999.999999998, 11637999},
        {-3989999.999999999, -3989999},
        {0.9, 0},
        {-0.9, 0},
        {std::nan(""), 0},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {1e308, INT32_MAX},
        {-1e308, INT32_MIN},
        {2147483647.0, INT32_MAX},
        {2147483646.5, 2147483646},
        {-2147483648.0, INT32_MIN},
        {-2147483647.5, -2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(ZQTrunc(c.in), c.out) << c.in;
}

TEST(Trunc, ScaledIsTheTruncatedExactProductFromTheBits) {
    const double inf = std::numeric_limits<double>::infinity();
    const int64_t limit = int64_t{1} << 62;
    const struct {
        double in;
        int shift;
        int64_t out;
    } cases[] = {
        {100.5, 24, 1686110208},  // 100.5 · 2^24, exact
        {-100.5, 24, -1686110208},
        {13.7541, 30, int64_t(13.7541 * 1073741824.0)},  // the scaled double is exact too
        {-0.75, 1, -1},                                  // toward zero
        {0.75, 1, 1},
        {1e-300, 60, 0},
        {5e-324, 62, 0},  // subnormal
        {0.0, 40, 0},
        {-0.0, 40, 0},
        {std::nan(""), 8, 0},
        {inf, 0, limit},
        {-inf, 0, -limit},
        {1e30, 0, limit},
        {-4611686018427387904.0, 0, -limit},
        {4611686018427387903.0, 0, limit},  // rounds to 2^62 as a double
        {1.5, -1, 0},
        {3.0, -1, 1},
        {123456789.0, -4, 7716049},
    };
    for (const auto& c : cases) EXPECT_EQ(ZQTruncScaled(c.in, c.shift), c.out) << c.in << " shift " << c.shift;
}

TEST(StrToWstr, DecodesUtf8AndReplacesMalformedSequences) {
    const struct {
        std::string in;
        std::wstring out;
    } cases[] = {
        {"", L""},
        {"Bangkok", L"Bangkok"},
        {"\xE0\xB8\x81\xE0\xB8\xA3", L"\u0E01\u0E23"},  // Thai
        {"\xE5\x8C\x97\xE4\xBA\xAC", L"\u5317\u4EAC"},  // CJK
        {"\xF0\x9F\x9A\x97", std::wstring(1, wchar_t(0x1F697))},
        {"a\x80z", L"a\uFFFDz"},          // stray continuation
        {"a\xC3", L"a\uFFFD"},            // truncated at the end
        {"\xE2\x82z", L"\uFFFDz"},        // missing continuation
        {"\xC0\xAF", L"\uFFFD\uFFFD"},    // overlong lead byte
        {"\xE0\x80\xAF", L"\uFFFD"},      // overlong three-byte form
        {"\xED\xA0\x80", L"\uFFFD"},      // surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD"},  // above U+10FFFF
        {"\xFF", L"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(CZQCommonFun::StrToWstr(c.in, 0), c.out) << c.in;
}

TEST(StrToWstr, EmbeddedZeroIsKeptAndOtherCodePagesAreLatin1) {
    // The explicit length 3 carries the zero byte; building from the bare literal would stop at
    // "a".
    EXPECT_EQ(CZQCommonFun::StrToWstr(std::string("a\0b", 3), 0), std::wstring(L"a\0b", 3));
    EXPECT_EQ(CZQCommonFun::StrToWstr("\xE9", 1252), L"\u00E9");
}

TEST(MByteToWChar, StopsAtTheTerminatorInsideASequence) {
    char text[] = "ok\xE0\xB8";  // the sequence is cut by the terminator
    EXPECT_EQ(CZQCommonFun::MByteToWChar(text, 0), L"ok\uFFFD");
    EXPECT_EQ(CZQCommonFun::MByteToWChar(nullptr, 0), L"");
}

// The owner enters again without blocking; another thread waits until the
// owner has left as often as it entered.
TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    // A lock that is not re-entrant would hang on the second entry: it runs
    // on a thread of its own, waited for with a time limit.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread owner([&] {
        EnterCriticalSection(&cs);
        EnterCriticalSection(&cs);
        LeaveCriticalSection(&cs);
        LeaveCriticalSection(&cs);
        done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        owner.detach();
        FAIL() << "the owner blocked on its own second entry";
    }
    owner.join();

    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    std::atomic<bool> otherIn{false};
    std::thread other([&] {
        EnterCriticalSection(&cs);
        otherIn = true;
        LeaveCriticalSection(&cs);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherIn) << "another thread entered while the owner held it twice";
    LeaveCriticalSection(&cs);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherIn) << "another thread entered while the owner still held it once";
    LeaveCriticalSection(&cs);
    other.join();
    EXPECT_TRUE(otherIn);
    DeleteCriticalSection(&cs);
}

TEST(RectDouble, StorageOrder) {
    CZQRectDouble r(1, 2, 3, 4);
    // Indexing from minX requires the four doubles to lie contiguously, in constructor argument
    // order.
    const double* d = &r.minX;
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[2], 3);
    EXPECT_EQ(d[3], 4);
    CZQRectDouble z;
    EXPECT_EQ(z.minX + z.minY + z.maxX + z.maxY, 0.0);
}
