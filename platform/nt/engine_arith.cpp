// Integer arithmetic the stand-in graphics engine offers drivers: EngMulDiv,
// a 64-bit product divided and rounded to the nearest integer, halves away
// from zero.
#include <climits>

#include "platform/nt/engine_log.h"
#include "platform/nt/winddi.h"

INT EngMulDiv(INT a, INT b, INT c)
{
    LONGLONG p = (LONGLONG)a * b;
    BOOL bNeg = (p < 0) != (c < 0);
    if (c == 0) {
        KvEngLog("EngMulDiv %d,%d,0 divides by zero", a, b);
        return p < 0 ? INT_MIN : INT_MAX;
    }
    ULONGLONG up = p < 0 ? (ULONGLONG)(-p) : (ULONGLONG)p;
    ULONGLONG uc = c < 0 ? (ULONGLONG)(-(LONGLONG)c) : (ULONGLONG)c;
    ULONGLONG q = (up + uc / 2) / uc;
    if (!bNeg && q > (ULONGLONG)INT_MAX) return INT_MAX;
    if (bNeg && q > (ULONGLONG)INT_MAX + 1) return INT_MIN;
    return bNeg ? (INT)(-(LONGLONG)q) : (INT)q;
}
