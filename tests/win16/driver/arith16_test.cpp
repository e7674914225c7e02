// The 16-bit arithmetic: the multiply-divides' rounding and saturation, the
// integer sine and cosine, the real routines on both coprocessor paths
// against a double reference, coordinate scaling and locked global memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/win16/memory16.h"
#include "win16/driver/arith16.h"
#include "win16/driver/arith16_tables.h"
#include "win16/driver/pdevice.h"

namespace {

// The exact quotient is rounded half away from zero, then clamped to 32767 either way: 7 x 1 / 2
// is 3.5 and gives 4, -3.5 gives -4, and 21845 x 3 / 2 is 32767.5, which would round to 32768 and
// so stops at 32767. Even -32768 / 1 comes back as -32767. A zero divisor gives the limit with the
// sign of the product, and a product of 0 counts as positive.
TEST(Arith16, MulDiv16RoundsAndSaturates)
{
    struct Case {
        INT16 a, b, c, want;
    } cases[] = {
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {100, 3, 1, 300},
        {5, 5, 0, 32767},
        {-5, 5, 0, -32767},
        {0, 5, 0, 32767},
        {30000, 30000, 3, 32767},
        {21845, 3, 2, 32767},
        {-21845, 3, 2, -32767},
        {1000, 300, 2540, 118},
        {7, 1, -2, -4},
        {-32768, 1, 1, -32767},
        {5, 1, 10, 1},
        {-5, 1, 10, -1},
        {4, 1, 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv16(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
}

// Unlike MulDiv16, a zero product over a zero divisor is 0 here, not the positive limit. The
// product needs more than 32 bits before the division: 100000 x 100000 is 10^10 and clamps. 2970 x
// 300 / 254 is 3507.87 and rounds to 3508.
TEST(Arith16, MulDiv32)
{
    struct Case {
        LONG a, b, c, want;
    } cases[] = {
        {-3, 1, 2, -2},
        {3, 1, 2, 2},
        {1, 1, 0, 2147483647},
        {-1, 1, 0, -2147483647},
        {0, 0, 0, 0},
        {0, 5, 0, 0},
        {0, 5, 7, 0},
        {100000, 100000, 1, 2147483647},
        {-100000, 100000, 1, -2147483647},
        {100000, 100000, -1, -2147483647},
        {2970, 300, 254, 3508},
    };
    for (const Case& c : cases) {
        // Both paths must agree to the last unit, so a single expected value serves the two.
        for (BOOL fpu : {TRUE, FALSE})
            EXPECT_EQ(MulDiv32(c.a, c.b, c.c, fpu), c.want) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(Arith16, IntegerSineAndCosine)
{
    // Angles are in tenths of a degree: 600 is 60 degrees, and 3900 wraps round to 30 degrees.
    EXPECT_EQ(IntCos(1000, 600), 500);
    EXPECT_EQ(IntSin(1000, -300), -500);
    EXPECT_EQ(IntSin(1000, 3900), 500);
    EXPECT_EQ(IntSin(1000, 900), 1000);  // the last table entry, no interpolation past it
    EXPECT_EQ(IntSin(1000, 1800), 0);
    EXPECT_EQ(IntSin(1000, 2700), -1000);
    EXPECT_EQ(IntCos(1000, 0), 1000);
    EXPECT_EQ(IntCos(-1000, 1800), 1000);
    EXPECT_EQ(IntSin(1000, 2147483647), IntSin(1000, 2147483647 % 3600));
    // The cosine is the sine 900 tenths further on. The sum is formed in 64 bits because
    // 2147483647 + 900 overflows a LONG; the remainders are 847 for the sine above and 1747 here.
    EXPECT_EQ(IntCos(1000, 2147483647), IntSin(1000, (LONG)((2147483647LL + 900) % 3600)));
    // every tenth of a degree is within a unit and a half of the true value
    for (LONG a = -3600; a <= 3600; a++) {
        const double want = 10000.0 * std::sin(a * M_PI / 1800.0);
        EXPECT_NEAR(IntSin(10000, a), want, 1.5) << a;
    }
}

TEST(Arith16, TablesFromTheirFormulas)
{
    // U is rounded down while S, T and R are rounded to nearest, so generating them all one way
    // would put entries off by one. T and U run just past their ranges, to 352 x 0.256 = 90.112
    // degrees and 391 x 0.00256 = 1.00096.
    const auto& t = arith16_tables::kTables;
    EXPECT_EQ(t.U[391], 824052);
    EXPECT_EQ(t.S[30], 5000);
    for (int k = 0; k < 91; k++) EXPECT_EQ(t.S[k], std::lround(std::sin(k * M_PI / 180) * 10000)) << k;
    for (int k = 0; k < 353; k++) EXPECT_EQ(t.T[k], std::lround(std::sin(k * 0.256 * M_PI / 180) * 1048576)) << k;
    for (int k = 0; k < 392; k++) EXPECT_EQ(t.U[k], (LONG)std::floor(std::atan(k * 0.00256) * 1048576)) << k;
    // R is checked from index 64 on, which covers the roots of 0.5 to 2.
    for (int i = 64; i <= 256; i++) EXPECT_EQ(t.R[i], std::lround(std::sqrt(i / 128.0) * 32768)) << i;
}

TEST(Arith16, RealRoutinesOnBothPaths)
{
    for (BOOL fpu : {TRUE, FALSE}) {
        // Both arguments are negative or mixed here so that the quadrant has to come from their
        // signs, not from the quotient alone.
        EXPECT_NEAR(kv_atan2(1, -1, fpu), 2.3562, 1e-4) << fpu;
        EXPECT_NEAR(kv_atan2(-1, -1, fpu), -2.3562, 1e-4) << fpu;
        EXPECT_NEAR(kv_atan2(1, 1, fpu), 0.785398, 1e-5) << fpu;
        EXPECT_NEAR(kv_atan2(-1, 1, fpu), -0.785398, 1e-5) << fpu;
        EXPECT_EQ(kv_cos(0, fpu), 1.0f);
        EXPECT_EQ(kv_sin(0, fpu), 0.0f);
        EXPECT_EQ(kv_atan2(0, 0, fpu), 0.0f);
        EXPECT_EQ(kv_sqrt(0, fpu), 0.0f);
        // A negative argument answers 0 rather than NaN, on either path.
        EXPECT_EQ(kv_sqrt(-4, fpu), 0.0f);
        for (float y = -3; y <= 3; y += 0.37f) {
            for (float x = -3; x <= 3; x += 0.41f)
                EXPECT_NEAR(kv_atan2(y, x, fpu), std::atan2((double)y, (double)x), 2e-5) << y << " " << x;
        }
        for (float v = 1e-6f; v < 1e7f; v *= 1.7f)
            EXPECT_NEAR(kv_sqrt(v, fpu), std::sqrt((double)v), v * 1e-6 + 1e-9) << v;
    }
    // our own values of the software path, where the two algorithms differ
    EXPECT_EQ(kv_atan2(1, 3, FALSE), 0x1.4978p-2f);  // the coprocessor gives 0.321750551
    EXPECT_EQ(kv_atan2(3, 1, FALSE), 0x1.3fc1b6p+0f);
    // Hexadecimal literals fix every bit of the result, so a changed table entry or rounding step
    // shows up here even when it stays within the tolerances above.
    EXPECT_EQ(kv_sqrt(2.0f, FALSE), 0x1.6a09e6p+0f);
    EXPECT_EQ(kv_sqrt(10.0f, FALSE), 0x1.94c584p+1f);
    EXPECT_EQ(kv_atan2(1, 0, FALSE), 1.57079633f);
    EXPECT_EQ(kv_atan2(0, -1, FALSE), 3.14159265f);
}

TEST(Arith16, SineSweepAgainstADoubleReference)
{
    // The table with its interpolation, at every thousandth of a degree.
    for (LONG d = -360000; d <= 360000; d += 7)
        EXPECT_NEAR(SineMilliDegree((float)d, FALSE), std::sin(d * M_PI / 180000.0), 3.5e-6) << d;
    // Radians are truncated to whole thousandths of a degree first: up to
    // 1.75e-5 more (and the float product loses more as the angle grows).
    for (float x = -4.0f; x <= 4.0f; x += 0.0137f) {
        // The tolerance is the sum of the two errors named above: 1.75e-5 for the truncation and
        // 3.5e-6 for the table.
        EXPECT_NEAR(kv_sin(x, FALSE), std::sin((double)x), 2.1e-5) << x;
        EXPECT_NEAR(kv_cos(x, TRUE), std::cos((double)x), 2.1e-5) << x;
    }
    EXPECT_NEAR(SineMilliDegree(30000.0f, FALSE), 0.5, 1e-6);
    EXPECT_NEAR(SineMilliDegree(-30000.0f, FALSE), -0.5, 1e-6);
    EXPECT_NEAR(SineMilliDegree(390000.0f, FALSE), 0.5, 1e-6);
    // angles beyond the integers are reduced before they are converted
    EXPECT_NEAR(SineMilliDegree(3.6e12f, FALSE), std::sin(std::fmod((double)3.6e12f, 360000.0) * M_PI / 180000.0),
                2e-5);
    // Infinity and NaN have no remainder to reduce to, so they answer 0.
    EXPECT_EQ(SineMilliDegree(INFINITY, FALSE), 0.0f);
    EXPECT_EQ(SineMilliDegree(NAN, FALSE), 0.0f);
}

TEST(Arith16, ScalingCoordTo5080)
{
    auto dev = std::make_unique<PDEVICE>();
    std::memset(dev.get(), 0, sizeof(PDEVICE));
    // At 254 dots per inch the factor is 5080 / 254 = 20, so -3 becomes -60.
    dev->dm.dmPublic.dmPrintQuality = 254;
    LONG v[] = {-3, 1, 0, 2147483647};
    ScalingCoord(dev.get(), v, 4);
    EXPECT_EQ(v[0], -60);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 2147483647) << "beyond 32 bits is clamped";
    dev->dm.dmPublic.dmPrintQuality = 0;
    LONG w[] = {5};
    ScalingCoord(dev.get(), w, 1);
    EXPECT_EQ(w[0], 5) << "no resolution, no scaling";
}

TEST(Arith16, GlobalAllocLockAndItsRelease)
{
    // The caller gets only the locked pointer; the handle has to be recovered from it with
    // GlobalHandle.
    BYTE* p = (BYTE*)GlobalAllocLock(GHND16, 1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[999], 0);
    EXPECT_EQ(KvW16MemLockCount(GlobalHandle(p)), 1);
    // Any address inside the block will do for the release, not just its start.
    GlobalUnlockFree(p + 10);
    EXPECT_EQ(KvW16MemLiveCount(), 0);
    // The count starts at this call: an allocation has already succeeded above, and it is the next
    // one that fails.
    KvW16MemFailAllocation(1);
    EXPECT_EQ(GlobalAllocLock(GHND16, 10), nullptr);
    EXPECT_EQ(KvW16MemLiveCount(), 0);
    GlobalUnlockFree(nullptr);
}

}  // namespace
