// Floating-point trigonometry on engine objects: the stated exact values, and
// a sweep against the C library within single-precision tolerance.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "render/trig.h"

namespace {

FLOATOBJ F(float f)
{
    FLOATOBJ o;
    FLOATOBJ_SetFloat(&o, f);
    return o;
}
float V(FLOATOBJ o) { return o.e; }
ULONG Bits(FLOATOBJ o)
{
    ULONG u;
    std::memcpy(&u, &o.e, 4);
    return u;
}

TEST(TrigTest, StatedValues)
{
    EXPECT_NEAR(V(kv_atan2(F(1), F(1))), 0.7854f, 1e-4);
    EXPECT_NEAR(V(kv_atan2(F(-1), F(-1))), -2.3562f, 1e-4);
    EXPECT_EQ(Bits(kv_atan2(F(0), F(-5))), 0x40490FDBu);  // exactly pi
    EXPECT_EQ(V(kv_atan2(F(0), F(0))), 0.0f);
    EXPECT_EQ(Bits(kv_atan2(F(-3), F(0))), Bits(F(-1.5707963705062866f)));
    EXPECT_NEAR(V(kv_sin(F(1.5707963705062866f))), 1.0f, 1e-6);
    EXPECT_EQ(V(kv_sin(F(0))), 0.0f);
    EXPECT_EQ(V(kv_cos(F(0))), 1.0f);
    EXPECT_NEAR(V(kv_sqrt(F(2))), 1.41421f, 1e-5);
    EXPECT_NEAR(V(kv_sqrt(F(0.25f))), 0.5f, 1e-6);
    EXPECT_EQ(V(kv_sqrt(F(-4))), 0.0f);
    EXPECT_EQ(V(ffabs(F(-2.5f))), 2.5f);
}

TEST(TrigTest, TangentKernelReducesByHalfPi)
{
    // 3 pi / 4 built from the same float operations: pi x 3 / 4.
    FLOATOBJ x = kv_pi();
    FLOATOBJ_MulLong(&x, 3);
    FLOATOBJ_DivLong(&x, 4);
    FLOATOBJ t;
    LONG n = 0;
    ur_tan(&t, &x, &n);
    EXPECT_EQ(n, 2);
    EXPECT_NEAR(V(t), -1.0f, 1e-5);
    FLOATOBJ y = F(-0.3f);
    ur_tan(&t, &y, &n);
    EXPECT_EQ(n, 0);
    EXPECT_NEAR(V(t), std::tan(-0.3f), 1e-6);
}

TEST(TrigTest, SweepAgreesWithTheCLibrary)
{
    for (int i = -400; i <= 400; i++) {
        float a = i * 0.0157f;  // -6.28 ... 6.28
        EXPECT_NEAR(V(kv_sin(F(a))), std::sin(a), 2e-6) << a;
        EXPECT_NEAR(V(kv_cos(F(a))), std::cos(a), 2e-6) << a;
    }
    for (int yi = -5; yi <= 5; yi++)
        for (int xi = -5; xi <= 5; xi++) {
            float y = yi * 0.7f, x = xi * 1.3f;
            EXPECT_NEAR(V(kv_atan2(F(y), F(x))), std::atan2(y, x), 2e-6) << y << "," << x;
        }
    for (float v = 0.001f; v < 2e6f; v *= 1.37f) {
        float r = V(kv_sqrt(F(v)));
        EXPECT_NEAR(r, std::sqrt(v), std::sqrt(v) * 1e-6) << v;
    }
}

}  // namespace
