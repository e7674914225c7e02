// Arithmetic of the stand-in engine: EngMulDiv rounding and the
// single-precision floating-point objects.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/nt/engine_objects.h"

namespace {

// Compares integer, float and transform results with tables of worked values. The tables sit on
// the edges: exact halves, signs, products wider than 32 bits and results that must be clamped.
// The float objects are changed in place, so each chained call works on the result of the one
// before. Transforms are created, applied forward and, where no rounding is lost, applied back.
TEST(EngineArith, MulDivRoundsHalfAwayFromZero)
{
    struct CASE {
        INT a, b, c, q;
    } cases[] = {
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, -1, 2, -1},
        {-1, -1, 2, 1},
        {3, 1, 4, 1},
        {1, 1, 4, 0},
        {-3, 1, 4, -1},
        {5, 1, -2, -3},
        {0, 7, 3, 0},
        {599, 254, 600, 254},
        {2, 1, 3, 1},
        {1, 1, 3, 0},
        {-2, 1, 3, -1},
        {7, 7, 7, 7},
        {100000, 100000, 10, 1000000000},  // the product needs 64 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MAX, 2, 1, INT_MAX},  // beyond 32 bits: clamped
        {INT_MIN, 2, 1, INT_MIN},
    };
    // For example 5 / -2 is -2.5 and gives -3, while 599 * 254 / 600 is 253.58 and gives 254.
    for (const CASE& k : cases) EXPECT_EQ(EngMulDiv(k.a, k.b, k.c), k.q) << k.a << "*" << k.b << "/" << k.c;
}

TEST(EngineArith, FloatObjectsAreSingleFloatsAndGetLongTruncates)
{
    struct CASE {
        float v;
        LONG l;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {0.5f, 0}, {-0.5f, 0}, {1e10f, INT_MAX}, {-1e10f, INT_MIN}};
    // Values beyond the LONG range, such as 1e10, come back as the nearest limit.
    for (const CASE& k : cases) {
        FLOATOBJ f;
        FLOATOBJ_SetFloat(&f, k.v);
        EXPECT_EQ(FLOATOBJ_GetLong(&f), k.l) << k.v;
    }
    // 16777217 is not a float: single precision drops the last unit
    FLOATOBJ f;
    FLOATOBJ_SetLong(&f, 16777217);
    EXPECT_EQ(FLOATOBJ_GetLong(&f), 16777216);
    // w * r * scale / 25400 of a raster page, step by step
    FLOATOBJ_SetLong(&f, 2000);
    FLOATOBJ_MulLong(&f, 600);
    FLOATOBJ_MulLong(&f, 200);
    FLOATOBJ_DivLong(&f, 25400);
    EXPECT_EQ(FLOATOBJ_GetLong(&f), 9448);  // 9448.8 truncated
    FLOATOBJ g;
    FLOATOBJ_SetLong(&g, 3);
    FLOATOBJ_SetLong(&f, 1);
    FLOATOBJ_Div(&f, &g);
    float third = 1.0f / 3.0f;
    LONG bits;
    // FLOATOBJ_GetFloat returns the bit pattern in an integer, so the expected float is compared
    // as bits too.
    memcpy(&bits, &third, 4);
    EXPECT_EQ(FLOATOBJ_GetFloat(&f), bits);
    EXPECT_TRUE(FLOATOBJ_LessThanLong(&f, 1));
    FLOATOBJ_Neg(&f);
    EXPECT_TRUE(FLOATOBJ_LessThanLong(&f, 0));
    FLOATOBJ_SetLong(&f, 1);
    FLOATOBJ_DivLong(&f, 0);  // infinity, no trap
    EXPECT_EQ(FLOATOBJ_GetLong(&f), INT_MAX);
}

TEST(EngineArith, TransformClassesAndPoints)
{
    // Points are row vectors: x' = x * eM11 + y * eM21 + eDx. The last row turns (3, 4) into (-4,
    // 3).
    struct CASE {
        XFORML m;
        ULONG gx;
        POINTL in, out;
    } cases[] = {{{1, 0, 0, 1, 0, 0}, GX_IDENTITY, {3, 4}, {3, 4}},
                 {{1, 0, 0, 1, 5, -1}, GX_OFFSET, {3, 4}, {8, 3}},
                 {{2, 0, 0, 0.5f, 0, 0}, GX_SCALE, {3, 5}, {6, 3}},  // 2.5 rounds away from zero
                 {{0, 1, -1, 0, 0, 0}, GX_GENERAL, {3, 4}, {-4, 3}}};
    for (const CASE& k : cases) {
        KVENG_XFORM* x = KvEngCreateXform(&k.m);
        XFORML got;
        EXPECT_EQ(XFORMOBJ_iGetXform(&x->xo, &got), k.gx);
        EXPECT_EQ(got.eM11, k.m.eM11);
        POINTL in = k.in, out = {}, back = {};
        EXPECT_TRUE(XFORMOBJ_bApplyXform(&x->xo, XF_LTOL, 1, &in, &out));
        EXPECT_EQ(out.x, k.out.x);
        EXPECT_EQ(out.y, k.out.y);
        // The scale row cannot return: y = 5 becomes 2.5, is rounded to 3, and the inverse gives
        // 6.
        if (k.gx != GX_SCALE) {
            EXPECT_TRUE(XFORMOBJ_bApplyXform(&x->xo, XF_INV_LTOL, 1, &out, &back));
            EXPECT_EQ(back.x, in.x);
            EXPECT_EQ(back.y, in.y);
        }
        KvEngReleaseXform(x);
    }
    XFORML id;
    // A null transform object reads as the identity, with the matrix filled in.
    EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, &id), (ULONG)GX_IDENTITY);
    EXPECT_EQ(id.eM22, 1.0f);
}

}  // namespace
