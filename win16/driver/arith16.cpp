// The 16-bit arithmetic: integer routines exactly as the 16-bit build
// computed them, real routines in single precision in the written order of
// operations (the build never contracts them into fused multiply-adds).
#include "win16/driver/arith16.h"

#include <cmath>
#include <cstdint>

#include "platform/win16/memory16.h"
#include "win16/driver/arith16_tables.h"
#include "win16/driver/pdevice.h"

namespace {

using arith16_tables::kTables;

constexpr LONG kFullCircle = 3600;  // tenths of a degree
constexpr LONG kHalfCircle = 1800;
constexpr LONG kQuarter = 900;
constexpr LONG kMilliCircle = 360000;  // thousandths of a degree
constexpr LONG kMilliQuarter = 90000;
constexpr float kRadToMilliDeg = 57295.78125f;  // the float nearest 180000 / pi
constexpr float kFix20 = 1048576.0f;            // 2^20
constexpr float kHalfPi20 = 1647099.375f;       // pi / 2 x 2^20
constexpr float kPi20 = 3294198.75f;            // pi x 2^20
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;
constexpr float kMulDiv32Limit = 2147483648.0f;  // 2^31
constexpr float kMantissaScale = 1073741824.0f;  // 2^30: the mantissa of the Newton step
constexpr int kSeedScale = 128;                  // R is indexed by mantissa x 128
constexpr float k5080 = 5080.0f;

}  // namespace

// Half of |c| takes the product's sign before the truncating division, so ties move away from zero
// whatever the sign of c: 5 x 1 / 2 is (5 + 1) / 2 = 3, and -5 x 1 / 2 is (-5 - 1) / 2 = -3.
INT16 MulDiv16(INT16 a, INT16 b, INT16 c)
{
    const LONG p = (LONG)a * (LONG)b;
    if (c == 0) return p < 0 ? -MULDIV16_MAX : MULDIV16_MAX;
    LONG h = (c < 0 ? -(LONG)c : (LONG)c) / 2;
    if (p < 0) h = -h;
    const LONG q = (p + h) / (LONG)c;
    if (q > MULDIV16_MAX) return MULDIV16_MAX;
    if (q < -MULDIV16_MAX) return -MULDIV16_MAX;
    return (INT16)q;
}

INT16 MulDiv16L(LONG a, LONG b, LONG c)
{
    const int64_t p = (int64_t)a * (int64_t)b;
    if (c == 0) return p < 0 ? -MULDIV16_MAX : MULDIV16_MAX;
    int64_t h = (c < 0 ? -(int64_t)c : (int64_t)c) / 2;
    if (p < 0) h = -h;
    const int64_t q = (p + h) / c;
    if (q > MULDIV16_MAX) return MULDIV16_MAX;
    if (q < -MULDIV16_MAX) return -MULDIV16_MAX;
    return (INT16)q;
}

LONG MulDiv32(LONG a, LONG b, LONG c, BOOL fpu)
{
    (void)fpu;  // both paths give the same single-precision result
    const int64_t p = (int64_t)a * (int64_t)b;
    if (c == 0) {
        if (p == 0) return 0;
        return p < 0 ? -MULDIV32_MAX : MULDIV32_MAX;
    }
    // The operands pass through floats, so results above 2^24 can lose low bits: 16777217 x 1 / 1
    // gives 16777216. The exact product p only decides the answer for c = 0.
    float q = (float)a * (float)b / (float)c;
    q = q > 0 ? q + 0.5f : q - 0.5f;
    // Tested before the cast, which is undefined for a float outside the range of LONG.
    if (q >= kMulDiv32Limit) return MULDIV32_MAX;
    if (q < -kMulDiv32Limit) return -MULDIV32_MAX;
    return (LONG)q;
}

// Folds the angle into the first quadrant, reads whole degrees from S and interpolates the tenths.
// For 2100 a half turn comes off, leaving 300 with a minus sign; S[30] = 5000 then gives minus
// half of value.
INT16 IntSin(INT16 value, LONG angle)
{
    int64_t a = angle;
    int sign = 1;
    if (a < 0) {
        sign = -1;
        a = -a;
    }
    a %= kFullCircle;
    if (a > kHalfCircle) {
        a -= kHalfCircle;
        sign = -sign;
    }
    if (a > kQuarter) a = kHalfCircle - a;
    const int i = (int)(a / 10), r = (int)(a % 10);
    INT16 t = kTables.S[i];
    // 305 gives i = 30, r = 5 and 5000 + 5 x 150 / 10 = 5075. At 900 i is 90, the last entry, and
    // r is 0, so S[91] is not read.
    if (r != 0) t = (INT16)(t + MulDiv16((INT16)r, (INT16)(kTables.S[i + 1] - kTables.S[i]), 10));
    const INT16 v = MulDiv16(value, t, 10000);
    return (INT16)(sign < 0 ? -v : v);
}

// The sum is formed in 64 bits so that an angle near the top of LONG does not overflow.
INT16 IntCos(INT16 value, LONG angle) { return IntSin(value, (LONG)(((int64_t)angle + kQuarter) % kFullCircle)); }

float SineMilliDegree(float x, BOOL fpu)
{
    (void)fpu;
    if (x == 0.0f || std::isnan(x)) return 0.0f;
    // An angle beyond the integers is reduced first (exactly, as fmod is).
    if (!(std::fabs(x) < kMulDiv32Limit)) {
        if (std::isinf(x)) return 0.0f;
        x = std::fmod(x, (float)kMilliCircle);
    }
    LONG d = (LONG)x;
    int sign = 1;
    if (d < 0) {
        d = -d;
        sign = -1;
    }
    if (d > kMilliCircle) d %= kMilliCircle;
    const LONG q = d / kMilliQuarter;
    d %= kMilliQuarter;
    if (q & 1) d = kMilliQuarter - d;
    if (q == 2 || q == 3) sign = -sign;
    // d is at most 90000 here, which gives i = 351 and f = 144, so i + 1 stays within T, whose
    // last entry is 352. The 128 rounds the interpolated step.
    const LONG i = d / 256, f = d % 256;
    LONG v = kTables.T[i] + ((f * (kTables.T[i + 1] - kTables.T[i]) + 128) >> 8);
    if (sign < 0) v = -v;
    return (float)v / kFix20;
}

float kv_sin(float x, BOOL fpu)
{
    if (x == 0.0f) return 0.0f;
    return SineMilliDegree(x * kRadToMilliDeg, fpu);
}

float kv_cos(float x, BOOL fpu)
{
    // Zero gives exactly 1; through the table a quarter turn comes out as 1048574 / 2^20.
    if (x == 0.0f) return 1.0f;
    return SineMilliDegree(x * kRadToMilliDeg + (float)kMilliQuarter, fpu);
}

float kv_atan2(float y, float x, BOOL fpu)
{
    if (std::isnan(x) || std::isnan(y)) return 0.0f;
    if (fpu) return std::atan2(y, x);
    if (x == 0.0f && y == 0.0f) return 0.0f;
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    if (y == 0.0f) return x < 0.0f ? kPi : 0.0f;
    float t = y / x;
    const bool negX = x < 0.0f;
    const bool negT = t < 0.0f;
    if (negT) t = -t;
    const bool big = t > 1.0f;
    // The reciprocal keeps t at or below 1, so i + 1 is at most 391, the last entry of U. The
    // branches below restore the quadrant: y = 2, x = -1 turns t = -2 into 0.5, A into -0.4636 x
    // 2^20 and the result into pi / 2 + 0.4636.
    if (big) t = 1.0f / t;
    const LONG L = (LONG)(t * 100000.0f);
    const LONG i = L / 256, f = L % 256;
    LONG A = kTables.U[i] + ((f * (kTables.U[i + 1] - kTables.U[i]) + 128) >> 8);
    if (negT) A = -A;
    float v;
    if (big && !negT)
        v = negX ? -(kHalfPi20 + (float)A) : kHalfPi20 - (float)A;
    else if (big)
        v = negX ? kHalfPi20 - (float)A : -(kHalfPi20 + (float)A);
    else if (negX)
        v = y < 0.0f ? (float)A - kPi20 : kPi20 + (float)A;
    else
        v = (float)A;
    return v / kFix20;
}

float kv_sqrt(float x, BOOL fpu)
{
    // Written as a negation so that NaN gives 0 too, like zero and negative values.
    if (!(x > 0.0f)) return 0.0f;
    if (std::isinf(x)) return x;
    if (fpu) return std::sqrt(x);
    int e = 0;
    float m = std::frexp(x, &e);  // m in [0.5, 1)
    // Only an even exponent can be halved exactly; m in [0.5, 2) then selects R[64] ... R[256]. x
    // = 4 becomes m = 1 and e = 2, the seed is 32768, and ldexp gives 2.
    if (e & 1) {
        m *= 2.0f;  // [1, 2) with an even exponent
        e -= 1;
    }
    const int64_t g0 = kTables.R[(int)std::lround(m * (float)kSeedScale)];
    const int64_t M = (int64_t)(m * kMantissaScale);
    // One Newton step in integers: M carries 2^30, so its root has the seed's scale of 2^15. The
    // return line adds a second step in floats.
    const int64_t g1 = (g0 + M / g0) / 2;
    const float g = std::ldexp((float)g1, e / 2 - 15);
    return (x / g + g) / 2.0f;
}

BOOL FpuPresent(const PDEVICE* pdev) { return (pdev->dm.dmExtra.OptionFlags & OF16_FpuPresent) != 0; }

void ScalingCoord(const PDEVICE* pdev, LONG* values, int count)
{
    const float dpi = (float)pdev->dm.dmPublic.dmPrintQuality;
    if (!(dpi > 0.0f)) return;  // no resolution: the values stay as they are
    for (int k = 0; k < count; k++) {
        const LONG v = values[k];
        if (v == 0) continue;
        float s = (float)v * k5080 / dpi;
        s = v > 0 ? s + 0.5f : s - 0.5f;
        if (s >= kMulDiv32Limit)
            values[k] = MULDIV32_MAX;
        else if (s <= -kMulDiv32Limit)
            values[k] = -MULDIV32_MAX;
        else
            values[k] = (LONG)s;
    }
}

void* GlobalAllocLock(UINT16 flags, DWORD size)
{
    HGLOBAL16 h = GlobalAlloc(flags, size);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (!p) GlobalFree(h);
    return p;
}

void GlobalUnlockFree(void* p)
{
    if (!p) return;
    // The handle is recovered from the pointer, so callers need to keep only the pointer.
    HGLOBAL16 h = GlobalHandle(p);
    if (!h) return;
    GlobalUnlock(h);
    GlobalFree(h);
}
