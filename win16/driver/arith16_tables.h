// The tables of the 16-bit arithmetic, generated at compile time from their
// formulas with 2^-60 fixed-point series (no floating point is involved):
// S, the sine of whole degrees x 10000; T, the sine of steps of 0.256 degree
// x 2^20; U, the arctangent of steps of 0.00256 x 2^20 rounded down; R, the
// square roots of i / 128 x 32768 for i = 64 ... 256.
#pragma once
#include <cstdint>

namespace arith16_tables {

typedef __int128 i128;
constexpr int kFrac = 60;
constexpr int64_t kOne = (int64_t)1 << kFrac;
constexpr int64_t kPi = 3622009729038561421LL;  // pi x 2^60, rounded down

constexpr int64_t Mul(int64_t a, int64_t b) { return (int64_t)(((i128)a * b) >> kFrac); }
constexpr int64_t Div(int64_t a, int64_t b) { return (int64_t)(((i128)a << kFrac) / b); }

// sin(x) for 0 <= x <= pi/2, x and the result in 2^-60 units.
constexpr int64_t SinFixed(int64_t x)
{
    int64_t sum = 0, term = x, x2 = Mul(x, x);
    for (int n = 1; n < 60 && term != 0; n += 2) {
        sum += term;
        term = -Mul(term, x2) / ((n + 1) * (n + 2));
    }
    return sum;
}

// atan(x) for |x| <= 0.5 by its series.
constexpr int64_t AtanSeries(int64_t x)
{
    int64_t sum = 0, power = x, x2 = Mul(x, x);
    for (int n = 1, sign = 1; n < 200 && power != 0; n += 2, sign = -sign) {
        sum += sign * (power / n);
        power = Mul(power, x2);
    }
    return sum;
}

// atan(x) for 0 <= x <= 1.01: beyond 0.5 as atan(1/2) + atan((x - 1/2) / (1 + x/2)).
constexpr int64_t AtanFixed(int64_t x)
{
    const int64_t half = kOne / 2;
    if (x <= half) return AtanSeries(x);
    return AtanSeries(half) + AtanSeries(Div(x - half, kOne + x / 2));
}

// The integer nearest sqrt(n).
constexpr int64_t RoundSqrt(int64_t n)
{
    int64_t lo = 0, hi = n < 2 ? n : n / 2 + 1;  // floor(sqrt(n)) lies in [lo, hi]
    while (lo < hi) {
        const int64_t mid = (lo + hi + 1) / 2;
        if (mid <= n / mid)
            lo = mid;
        else
            hi = mid - 1;
    }
    return n - lo * lo > lo ? lo + 1 : lo;
}

constexpr int kS = 91;
constexpr int kT = 353;
constexpr int kU = 392;
constexpr int kRFirst = 64;
constexpr int kRLast = 256;

struct Tables {
    int16_t S[kS];
    int32_t T[kT];
    int32_t U[kU];
    int32_t R[kRLast + 1];  // entries below 64 are unused and 0
};

constexpr Tables Make()
{
    Tables t = {};
    for (int k = 0; k < kS; k++) {
        const int64_t s = SinFixed((int64_t)((i128)kPi * k / 180));
        t.S[k] = (int16_t)(((i128)s * 10000 + kOne / 2) >> kFrac);
    }
    for (int k = 0; k < kT; k++) {
        // k x 0.256 degree; past 90 degrees (k = 352) by symmetry
        const int64_t milli = 256LL * k;
        const int64_t x = (int64_t)((i128)kPi * (milli <= 90000 ? milli : 180000 - milli) / 180000);
        t.T[k] = (int32_t)((SinFixed(x) + ((int64_t)1 << (kFrac - 21))) >> (kFrac - 20));
    }
    for (int k = 0; k < kU; k++) {
        const int64_t x = (int64_t)((i128)kOne * 256 * k / 100000);
        t.U[k] = (int32_t)(AtanFixed(x) >> (kFrac - 20));
    }
    for (int i = kRFirst; i <= kRLast; i++) t.R[i] = (int32_t)RoundSqrt((int64_t)i << 23);
    return t;
}

inline constexpr Tables kTables = Make();

static_assert(kTables.S[30] == 5000 && kTables.S[90] == 10000 && kTables.S[0] == 0);
static_assert(kTables.U[391] == 824052, "atan(1.00096) x 2^20 rounded down");
static_assert(kTables.T[0] == 0 && kTables.T[352] == 1048574);
static_assert(kTables.R[64] == 23170 && kTables.R[128] == 32768 && kTables.R[256] == 46341);

}  // namespace arith16_tables
