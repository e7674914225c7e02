// Tone-curve spline, rendering build: knots keep their fractions
// (255 x v / 100 + 0.5), so the second knot sits at 13.25 and the default
// curve is still the identity; spline values checked against an independent
// natural-spline solver.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib/tonecurve.h"

namespace {

std::vector<BYTE> Curve(std::initializer_list<std::pair<int, int>> points)
{
    std::vector<BYTE> c(TONECURVE_POINTS, TONECURVE_NO_POINT);
    for (const auto& p : points) c[p.first] = (BYTE)p.second;
    return c;
}

TEST(ToneCurveRender, DefaultCurveIsTheIdentity)
{
    BYTE table[TONETABLE_SIZE];
    EXPECT_TRUE(ColorWaveModify(Curve({{0, 0}, {20, 100}}).data(), table));
    for (int i = 0; i < TONETABLE_SIZE; i++) ASSERT_EQ(table[i], i) << i;
}

TEST(ToneCurveRender, LineKnotsKeepTheirFractions)
{
    BYTE table[TONETABLE_SIZE];
    // (0.5, 0.5) to (255.5, 128): slope 0.5, so 255 maps to 127.75 -> 127.
    EXPECT_TRUE(ColorWaveModify(Curve({{0, 0}, {20, 50}}).data(), table));
    EXPECT_EQ(table[255], 127);
    EXPECT_EQ(table[128], 64);
    // (13.25, 0.5) to (26, 255.5): the interface build's whole knots 13 and 26 would give 19 here.
    EXPECT_TRUE(ColorWaveModify(Curve({{1, 0}, {2, 100}}).data(), table));
    EXPECT_EQ(table[14], 15);
    EXPECT_EQ(table[13], 0);
    BYTE one[TONETABLE_SIZE];
    EXPECT_FALSE(ColorWaveModify(Curve({{5, 5}}).data(), one));
    EXPECT_EQ(one[200], 200);
}

TEST(ToneCurveRender, SplineMatchesAnIndependentSolver)
{
    const int idx[] = {0, 1, 13, 40, 100, 170, 200, 230, 254, 255};
    struct Case {
        std::vector<BYTE> curve;
        int want[10];
    } cases[] = {
        {Curve({{0, 0}, {10, 80}, {20, 100}}), {0, 1, 24, 74, 171, 235, 246, 252, 255, 255}},
        {Curve({{0, 0}, {2, 100}, {20, 100}}), {0, 5, 130, 255, 255, 255, 255, 255, 255, 255}},
        {Curve({{0, 0}, {5, 40}, {10, 45}, {15, 70}, {20, 100}}), {0, 1, 25, 74, 111, 151, 189, 225, 253, 254}},
        {Curve({{3, 10}, {8, 30}, {12, 90}, {17, 20}}), {19, 20, 27, 25, 70, 222, 129, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        BYTE table[TONETABLE_SIZE];
        ASSERT_TRUE(ColorWaveModify(c.curve.data(), table));
        for (int j = 0; j < 10; j++) EXPECT_EQ(table[idx[j]], c.want[j]) << "input " << idx[j];
    }
}

}  // namespace
