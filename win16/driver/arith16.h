// The 16-bit driver's arithmetic: a rounding 16-bit multiply-divide, a
// rounding 32-bit one in single precision, integer sine and cosine in tenths
// of a degree, the single-precision sine, cosine, arctangent and square root
// (the coprocessor's or the software routines', chosen by FpuPresent), the
// scaling of coordinates to 1/5080 inch, and locked global memory.
#pragma once
#include "platform/win16/w16types.h"

struct PDEVICE;

#define MULDIV16_MAX 32767
#define MULDIV32_MAX 2147483647

// a x b / c rounded half away from zero, saturated to +-32767; c = 0 gives
// 32767 with the sign of a x b (32767 for 0).
INT16 MulDiv16(INT16 a, INT16 b, INT16 c);
// MulDiv16's rounding and saturation for 32-bit arguments (the product in 64 bits).
INT16 MulDiv16L(LONG a, LONG b, LONG c);
// a x b / c in floats, rounded half away from zero; c = 0 or a quotient beyond
// 32 bits gives +-2147483647 (0 / 0 gives 0).
LONG MulDiv32(LONG a, LONG b, LONG c, BOOL fpu);
// value x sin(angle) and value x cos(angle), angle in tenths of a degree.
INT16 IntSin(INT16 value, LONG angle);
INT16 IntCos(INT16 value, LONG angle);
// The sine of an angle in thousandths of a degree.
float SineMilliDegree(float milliDegrees, BOOL fpu);
float kv_sin(float x, BOOL fpu);
float kv_cos(float x, BOOL fpu);
// The angle of (x, y) in radians, -pi ... pi.
float kv_atan2(float y, float x, BOOL fpu);
float kv_sqrt(float x, BOOL fpu);
// count values from dots at dmPrintQuality to 1/5080 inch, in place.
void ScalingCoord(const PDEVICE* pdev, LONG* values, int count);
// TRUE when the device record says a coprocessor is present.
BOOL FpuPresent(const PDEVICE* pdev);

// A global block allocated and locked in one step; null when either fails.
void* GlobalAllocLock(UINT16 flags, DWORD size);
// Unlocks and frees the block a pointer of GlobalAllocLock lies in; null is ignored.
void GlobalUnlockFree(void* p);
