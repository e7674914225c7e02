// Tone-curve spline, interface build (knots on whole levels): the identity
// for the default curve, the line case, and spline tables checked against an
// independent natural-spline solver (full linear system in the second
// derivatives, evaluated in double and truncated).
#include "lib/tonecurve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Point {
    int k;
    int v;
};

std::vector<BYTE> Curve(std::initializer_list<Point> points)
{
    std::vector<BYTE> c(TONECURVE_POINTS, TONECURVE_NO_POINT);
    for (const Point& p : points) c[p.k] = (BYTE)p.v;
    return c;
}

TEST(ToneCurve, DefaultCurveIsTheIdentity)
{
    BYTE table[TONETABLE_SIZE];
    std::memset(table, 0xEE, sizeof table);
    EXPECT_TRUE(ColorWaveModify(Curve({{0, 0}, {20, 100}}).data(), table));
    for (int i = 0; i < TONETABLE_SIZE; i++) ASSERT_EQ(table[i], i) << i;
}

TEST(ToneCurve, FewerThanTwoPointsLeaveTheIdentity)
{
    BYTE table[TONETABLE_SIZE];
    for (auto c : {Curve({}), Curve({{7, 30}})}) {
        std::memset(table, 0xEE, sizeof table);
        EXPECT_FALSE(ColorWaveModify(c.data(), table));
        for (int i = 0; i < TONETABLE_SIZE; i++) ASSERT_EQ(table[i], i);
    }
}

TEST(ToneCurve, TwoPointsGiveAClampedLine)
{
    BYTE table[TONETABLE_SIZE];
    EXPECT_TRUE(ColorWaveModify(Curve({{0, 0}, {20, 50}}).data(), table));
    EXPECT_EQ(table[255], 128);
    EXPECT_EQ(table[128], 64);
    EXPECT_EQ(table[0], 0);
    // A line from (51, 0) to (102, 255) is clamped at both ends.
    EXPECT_TRUE(ColorWaveModify(Curve({{4, 0}, {8, 100}}).data(), table));
    EXPECT_EQ(table[10], 0);
    EXPECT_EQ(table[51], 0);
    EXPECT_EQ(table[56], 25);
    EXPECT_EQ(table[200], 255);
}

TEST(ToneCurve, SplineMatchesAnIndependentSolver)
{
    const int idx[] = {0, 1, 13, 40, 100, 170, 200, 230, 254, 255};
    struct Case {
        std::vector<BYTE> curve;
        int want[10];
    } cases[] = {
        {Curve({{0, 0}, {10, 80}, {20, 100}}), {0, 1, 24, 74, 171, 234, 246, 252, 254, 255}},
        {Curve({{0, 0}, {2, 100}, {20, 100}}), {0, 10, 132, 255, 255, 255, 255, 255, 255, 255}},  // overshoot clamped
        {Curve({{0, 0}, {5, 40}, {10, 45}, {15, 70}, {20, 100}}), {0, 2, 26, 74, 111, 152, 190, 226, 253, 255}},
        {Curve({{3, 10}, {8, 30}, {12, 90}, {17, 20}}), {20, 21, 27, 25, 71, 222, 127, 0, 0, 0}},  // extended ends
    };
    for (const Case& c : cases) {
        BYTE table[TONETABLE_SIZE];
        ASSERT_TRUE(ColorWaveModify(c.curve.data(), table));
        for (int j = 0; j < 10; j++) EXPECT_EQ(table[idx[j]], c.want[j]) << "input " << idx[j];
    }
}

TEST(ToneCurve, SplineThroughCollinearPointsIsTheLine)
{
    double x[] = {0, 10, 30, 60}, y[] = {5, 25, 65, 125}, z[4];
    maketable(4, x, y, z);
    for (double v : z) EXPECT_NEAR(v, 0.0, 1e-12);
    EXPECT_NEAR(spline(4, 45.0, x, y, z), 95.0, 1e-9);
    EXPECT_NEAR(spline(4, -5.0, x, y, z), -5.0, 1e-9);   // first interval extended
    EXPECT_NEAR(spline(4, 70.0, x, y, z), 145.0, 1e-9);  // last interval extended
}

}  // namespace
