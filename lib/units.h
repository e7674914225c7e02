// Lengths in 0.1 mm to dots and back. Every caller keeps its own rounding, so
// each form is named for it; products are taken in 64 bits.
#pragma once
#include <cstdint>

#include "platform/nt/windef.h"

#define MM01_PER_INCH 254  // 0.1 mm in an inch

// v (0.1 mm) x dpi / 254, truncated toward zero.
inline int64_t Dots01(int64_t v01, int64_t dpi) { return v01 * dpi / MM01_PER_INCH; }

// v (0.1 mm) x dpi / 254, rounded up (for non-negative values).
inline int64_t Dots01Up(int64_t v01, int64_t dpi) { return (v01 * dpi + MM01_PER_INCH - 1) / MM01_PER_INCH; }

// v (0.1 mm) x dpi / 254 on the unsigned 32-bit values, truncated, kept in 32 bits.
inline LONG Dots01U32(LONG v01, LONG dpi)
{
    return (LONG)(uint32_t)((uint64_t)(uint32_t)v01 * (uint64_t)(uint32_t)dpi / MM01_PER_INCH);
}

// dots x 254 / dpi: dots back to 0.1 mm, truncated toward zero.
inline int64_t Mm01OfDots(int64_t dots, int64_t dpi) { return dots * MM01_PER_INCH / dpi; }

// ((a + 1) x b - 1) / c, the product in 64 bits, kept in 32 (clamped): dots to
// 0.1 mm rounding up, and the physical page size of the 16-bit driver; 0 for c = 0.
inline LONG lMulDiv(LONG a, LONG b, LONG c)
{
    if (c == 0) return 0;
    const int64_t q = (((int64_t)a + 1) * b - 1) / c;
    return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : (LONG)q;
}
