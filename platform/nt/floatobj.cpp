// Floating-point objects of the stand-in graphics engine: single-precision
// IEEE values, one operation a call, so results are the same on every build.
// GetLong truncates toward zero and clamps values outside the LONG range.
#include <cmath>
#include <cstring>

#include "platform/nt/winddi.h"

namespace {

#define FLOATOBJ_LONG_MAX 2147483520.0f  // largest float below 2^31

LONG Trunc(float f)
{
    if (std::isnan(f)) return 0;
    if (f >= FLOATOBJ_LONG_MAX) return 0x7FFFFFFF;
    if (f <= -2147483648.0f) return (LONG)0x80000000u;
    return (LONG)f;  // conversion truncates toward zero
}

}  // namespace

void FLOATOBJ_SetFloat(PFLOATOBJ pf, FLOATL f) { pf->e = f; }
void FLOATOBJ_SetLong(PFLOATOBJ pf, LONG l) { pf->e = (float)l; }

LONG FLOATOBJ_GetFloat(PFLOATOBJ pf)
{
    LONG l;
    memcpy(&l, &pf->e, sizeof l);
    return l;
}

LONG FLOATOBJ_GetLong(PFLOATOBJ pf) { return Trunc(pf->e); }

void FLOATOBJ_Add(PFLOATOBJ pf, PFLOATOBJ pf1) { pf->e = pf->e + pf1->e; }
void FLOATOBJ_AddFloat(PFLOATOBJ pf, FLOATL f) { pf->e = pf->e + f; }
void FLOATOBJ_AddLong(PFLOATOBJ pf, LONG l) { pf->e = pf->e + (float)l; }
void FLOATOBJ_Sub(PFLOATOBJ pf, PFLOATOBJ pf1) { pf->e = pf->e - pf1->e; }
void FLOATOBJ_SubFloat(PFLOATOBJ pf, FLOATL f) { pf->e = pf->e - f; }
void FLOATOBJ_SubLong(PFLOATOBJ pf, LONG l) { pf->e = pf->e - (float)l; }
void FLOATOBJ_Mul(PFLOATOBJ pf, PFLOATOBJ pf1) { pf->e = pf->e * pf1->e; }
void FLOATOBJ_MulFloat(PFLOATOBJ pf, FLOATL f) { pf->e = pf->e * f; }
void FLOATOBJ_MulLong(PFLOATOBJ pf, LONG l) { pf->e = pf->e * (float)l; }
void FLOATOBJ_Div(PFLOATOBJ pf, PFLOATOBJ pf1) { pf->e = pf->e / pf1->e; }
void FLOATOBJ_DivFloat(PFLOATOBJ pf, FLOATL f) { pf->e = pf->e / f; }
void FLOATOBJ_DivLong(PFLOATOBJ pf, LONG l) { pf->e = pf->e / (float)l; }
void FLOATOBJ_Neg(PFLOATOBJ pf) { pf->e = -pf->e; }

BOOL FLOATOBJ_Equal(PFLOATOBJ pf, PFLOATOBJ pf1) { return pf->e == pf1->e; }
BOOL FLOATOBJ_EqualLong(PFLOATOBJ pf, LONG l) { return pf->e == (float)l; }
BOOL FLOATOBJ_GreaterThan(PFLOATOBJ pf, PFLOATOBJ pf1) { return pf->e > pf1->e; }
BOOL FLOATOBJ_GreaterThanLong(PFLOATOBJ pf, LONG l) { return pf->e > (float)l; }
BOOL FLOATOBJ_LessThan(PFLOATOBJ pf, PFLOATOBJ pf1) { return pf->e < pf1->e; }
BOOL FLOATOBJ_LessThanLong(PFLOATOBJ pf, LONG l) { return pf->e < (float)l; }
