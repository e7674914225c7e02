// Floating-point trigonometry on FLOATOBJ: every operation goes through the
// engine's objects in the order given, so results are the same on every build.
#include "render/trig.h"

#include <cstring>

#define ATAN_TERMS 24                 // terms of the arctangent continued fraction
#define TAN_FIRST_K 19                // first odd denominator of the tangent fraction
#define HALF_PI_HIGH 1.57080078125f   // 3217 / 2048, high part of pi / 2
#define HALF_PI_LOW_BITS 0x3695777Au  // 4.45445494e-6, what the high part overshoots

// A float object holding the float of the given IEEE bits.
static FLOATOBJ FloatOfBits(ULONG bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    FLOATOBJ o;
    FLOATOBJ_SetFloat(&o, f);
    return o;
}

static FLOATOBJ FloatOfLong(LONG l)
{
    FLOATOBJ o;
    FLOATOBJ_SetLong(&o, l);
    return o;
}

FLOATOBJ kv_pi() { return FloatOfBits(KV_PI_BITS); }

// pi / 2, halved from float pi.
static FLOATOBJ HalfPi()
{
    FLOATOBJ h = kv_pi();
    FLOATOBJ_DivLong(&h, 2);
    return h;
}

FLOATOBJ ffabs(FLOATOBJ x)
{
    if (FLOATOBJ_LessThanLong(&x, 0)) FLOATOBJ_Neg(&x);
    return x;
}

FLOATOBJ kv_atan2(FLOATOBJ y, FLOATOBJ x)
{
    BOOL x0 = FLOATOBJ_EqualLong(&x, 0);
    BOOL y0 = FLOATOBJ_EqualLong(&y, 0);
    BOOL xneg = FLOATOBJ_LessThanLong(&x, 0);
    BOOL yneg = FLOATOBJ_LessThanLong(&y, 0);
    if (x0 && y0) return FloatOfLong(0);
    if (x0) {
        FLOATOBJ r = HalfPi();
        if (yneg) FLOATOBJ_Neg(&r);
        return r;
    }
    if (y0) return xneg ? kv_pi() : FloatOfLong(0);

    FLOATOBJ t = y;
    FLOATOBJ_Div(&t, &x);
    LONG k = 0;
    if (FLOATOBJ_GreaterThanLong(&t, 1))
        k = 1;
    else if (FLOATOBJ_LessThanLong(&t, -1))
        k = -1;
    if (k != 0) {
        FLOATOBJ inv = FloatOfLong(1);
        FLOATOBJ_Div(&inv, &t);
        t = inv;
    }

    FLOATOBJ t2 = t;
    FLOATOBJ_Mul(&t2, &t);
    FLOATOBJ s = FloatOfLong(0);
    for (LONG n = ATAN_TERMS; n >= 1; n--) {
        FLOATOBJ num = FloatOfLong(n * n);
        FLOATOBJ_Mul(&num, &t2);
        FLOATOBJ den = FloatOfLong(2 * n + 1);
        FLOATOBJ_Add(&den, &s);
        FLOATOBJ_Div(&num, &den);
        s = num;
    }
    FLOATOBJ one = FloatOfLong(1);
    FLOATOBJ_Add(&one, &s);
    FLOATOBJ r = t;
    FLOATOBJ_Div(&r, &one);

    FLOATOBJ result;
    if (k == 1) {
        result = HalfPi();
        if (xneg) FLOATOBJ_Neg(&result);
        FLOATOBJ_Sub(&result, &r);
    } else if (k == -1) {
        result = HalfPi();
        if (!xneg) FLOATOBJ_Neg(&result);
        FLOATOBJ_Sub(&result, &r);
    } else {
        result = r;
        if (xneg) {
            FLOATOBJ pi = kv_pi();
            if (yneg)
                FLOATOBJ_Sub(&result, &pi);
            else
                FLOATOBJ_Add(&result, &pi);
        }
    }
    return result;
}

void ur_tan(FLOATOBJ* presult, const FLOATOBJ* px, LONG* pquadrant)
{
    FLOATOBJ q = *px;
    FLOATOBJ hp = HalfPi();
    FLOATOBJ_Div(&q, &hp);
    if (FLOATOBJ_LessThanLong(&q, 0))
        FLOATOBJ_SubFloat(&q, 0.5f);
    else
        FLOATOBJ_AddFloat(&q, 0.5f);
    LONG n = FLOATOBJ_GetLong(&q);

    FLOATOBJ high = FloatOfLong(n);
    FLOATOBJ_MulFloat(&high, HALF_PI_HIGH);
    FLOATOBJ r = *px;
    FLOATOBJ_Sub(&r, &high);
    FLOATOBJ low = FloatOfLong(n);
    FLOATOBJ lowc = FloatOfBits(HALF_PI_LOW_BITS);
    FLOATOBJ_Mul(&low, &lowc);
    FLOATOBJ_Add(&r, &low);

    FLOATOBJ r2 = r;
    FLOATOBJ_Mul(&r2, &r);
    FLOATOBJ s = FloatOfLong(0);
    for (LONG k = TAN_FIRST_K; k >= 3; k -= 2) {
        FLOATOBJ den = FloatOfLong(k);
        FLOATOBJ_Sub(&den, &s);
        FLOATOBJ num = r2;
        FLOATOBJ_Div(&num, &den);
        s = num;
    }
    FLOATOBJ den = FloatOfLong(1);
    FLOATOBJ_Sub(&den, &s);
    FLOATOBJ t = r;
    FLOATOBJ_Div(&t, &den);
    *presult = t;
    *pquadrant = n;
}

FLOATOBJ kv_sin(FLOATOBJ x)
{
    if (FLOATOBJ_EqualLong(&x, 0)) return FloatOfLong(0);
    FLOATOBJ h = x;
    FLOATOBJ_DivLong(&h, 2);
    FLOATOBJ t;
    LONG n;
    ur_tan(&t, &h, &n);
    FLOATOBJ num = t;
    FLOATOBJ_MulLong(&num, 2);
    FLOATOBJ den = t;
    FLOATOBJ_Mul(&den, &t);
    FLOATOBJ_AddLong(&den, 1);
    FLOATOBJ_Div(&num, &den);
    if (n & 1) FLOATOBJ_Neg(&num);
    return num;
}

FLOATOBJ kv_cos(FLOATOBJ x)
{
    if (FLOATOBJ_EqualLong(&x, 0)) return FloatOfLong(1);
    FLOATOBJ a = HalfPi();
    FLOATOBJ ax = ffabs(x);
    FLOATOBJ_Sub(&a, &ax);
    return kv_sin(a);
}

FLOATOBJ kv_sqrt(FLOATOBJ x)
{
    if (!FLOATOBJ_GreaterThanLong(&x, 0)) return FloatOfLong(0);
    FLOATOBJ g = FLOATOBJ_GreaterThanLong(&x, 1) ? x : FloatOfLong(1);
    for (;;) {
        FLOATOBJ next = x;
        FLOATOBJ_Div(&next, &g);
        FLOATOBJ_Add(&next, &g);
        FLOATOBJ_DivLong(&next, 2);
        if (!FLOATOBJ_LessThan(&next, &g)) break;
        g = next;
    }
    return g;
}
