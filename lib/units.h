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
