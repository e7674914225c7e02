// Tone-curve spline, run against each build: the interface build places the
// knots on whole levels, the rendering build keeps their fractions
// (255 x v / 100 + 0.5). The identity for the default curve, the line case,
// and whole spline tables checked against a natural-spline solver carried
// here: the full linear system in the second derivatives, solved by
// Gaussian elimination in long double, each piece extended past the end
// knots, evaluated at every level, clamped and truncated.
#include "lib/tonecurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/lib/lib_build.h"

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

// ---- the carried solver

// Where a curve point sits on the 0-255 scale in this build.
long double KnotX(int k) { return kRenderBuild ? 12.75L * k + 0.5L : (long double)((1275 * k + 50) / 100); }
long double KnotY(int v) { return kRenderBuild ? 255.0L * v / 100.0L + 0.5L : (long double)((255 * v + 50) / 100); }

// Natural cubic spline through the set points, as values at the 256 levels
// before clamping and truncation.
std::vector<long double> SolveSpline(const std::vector<BYTE>& curve)
{
    std::vector<long double> x, y;
    for (int k = 0; k < TONECURVE_POINTS; k++) {
        if (curve[k] == TONECURVE_NO_POINT) continue;
        x.push_back(KnotX(k));
        y.push_back(KnotY(curve[k]));
    }
    const size_t n = x.size();
    // Second derivatives m: m[0] = m[n-1] = 0, and for the inner knots
    // h[i-1] m[i-1] + 2 (h[i-1] + h[i]) m[i] + h[i] m[i+1] = 6 (slope[i] - slope[i-1]).
    std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1, 0.0L));
    a[0][0] = 1.0L;
    a[n - 1][n - 1] = 1.0L;
    for (size_t i = 1; i + 1 < n; i++) {
        const long double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        a[i][i - 1] = h0;
        a[i][i] = 2.0L * (h0 + h1);
        a[i][i + 1] = h1;
        a[i][n] = 6.0L * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
    }
    for (size_t c = 0; c < n; c++) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; r++)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        std::swap(a[c], a[pivot]);
        for (size_t r = 0; r < n; r++) {
            if (r == c || a[r][c] == 0.0L) continue;
            const long double f = a[r][c] / a[c][c];
            for (size_t j = c; j <= n; j++) a[r][j] -= f * a[c][j];
        }
    }
    std::vector<long double> m(n);
    for (size_t i = 0; i < n; i++) m[i] = a[i][n] / a[i][i];

    std::vector<long double> out(TONETABLE_SIZE);
    for (int t = 0; t < TONETABLE_SIZE; t++) {
        size_t i = 0;  // the piece of the level; the end pieces reach past the end knots
        while (i + 2 < n && t > x[i + 1]) i++;
        const long double h = x[i + 1] - x[i], l = x[i + 1] - t, r = t - x[i];
        out[t] = m[i] * l * l * l / (6.0L * h) + m[i + 1] * r * r * r / (6.0L * h) + (y[i] / h - m[i] * h / 6.0L) * l +
                 (y[i + 1] / h - m[i + 1] * h / 6.0L) * r;
    }
    return out;
}

// The table entry of a solver value: clamped to 0-255 and truncated.
int Level(long double v) { return v <= 0.0L ? 0 : (v >= 255.0L ? 255 : (int)std::floor(v)); }

// TRUE when the entry is the solver value's level. Within the last bits of a
// whole level the library's double arithmetic may land on either side of it,
// so there both levels count.
bool EntryMatches(long double v, int entry)
{
    if (entry == Level(v)) return true;
    const long double whole = std::nearbyint(v);
    return std::fabs(v - whole) < 1e-9L && (entry == Level(whole) || entry == Level(whole - 1.0L));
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
    for (auto c : {Curve({}), Curve({{7, 30}}), Curve({{5, 5}})}) {
        std::memset(table, 0xEE, sizeof table);
        EXPECT_FALSE(ColorWaveModify(c.data(), table));
        for (int i = 0; i < TONETABLE_SIZE; i++) ASSERT_EQ(table[i], i);
    }
}

TEST(ToneCurve, TwoPointsGiveAClampedLine)
{
    struct Case {
        std::vector<BYTE> curve;
        int level;
        int ui, render;
    } cases[] = {
        // Interface (0, 0) to (255, 127); rendering (0.5, 0.5) to (255.5, 128), slope 0.5.
        {Curve({{0, 0}, {20, 50}}), 255, 128, 127},
        {Curve({{0, 0}, {20, 50}}), 128, 64, 64},
        {Curve({{0, 0}, {20, 50}}), 0, 0, 0},
        // Interface (51, 0) to (102, 255); rendering (51.5, 0.5) to (102.5, 255.5): clamped at both ends.
        {Curve({{4, 0}, {8, 100}}), 10, 0, 0},
        {Curve({{4, 0}, {8, 100}}), 51, 0, 0},
        {Curve({{4, 0}, {8, 100}}), 56, 25, 23},
        {Curve({{4, 0}, {8, 100}}), 200, 255, 255},
        // Interface (13, 0) to (26, 255); rendering (13.25, 0.5) to (26, 255.5).
        {Curve({{1, 0}, {2, 100}}), 14, 19, 15},
        {Curve({{1, 0}, {2, 100}}), 13, 0, 0},
    };
    for (const Case& c : cases) {
        BYTE table[TONETABLE_SIZE];
        EXPECT_TRUE(ColorWaveModify(c.curve.data(), table));
        EXPECT_EQ(table[c.level], ByBuild(c.ui, c.render)) << "level " << c.level;
    }
}

TEST(ToneCurve, SplineMatchesTheCarriedSolver)
{
    const int idx[] = {0, 1, 13, 40, 100, 170, 200, 230, 254, 255};
    struct Case {
        std::vector<BYTE> curve;
        int ui[10];
        int render[10];
    } cases[] = {
        {Curve({{0, 0}, {10, 80}, {20, 100}}),
         {0, 1, 24, 74, 171, 234, 246, 252, 254, 255},
         {0, 1, 24, 74, 171, 235, 246, 252, 255, 255}},
        {Curve({{0, 0}, {2, 100}, {20, 100}}),  // overshoot clamped
         {0, 10, 132, 255, 255, 255, 255, 255, 255, 255},
         {0, 5, 130, 255, 255, 255, 255, 255, 255, 255}},
        {Curve({{0, 0}, {5, 40}, {10, 45}, {15, 70}, {20, 100}}),
         {0, 2, 26, 74, 111, 152, 190, 226, 253, 255},
         {0, 1, 25, 74, 111, 151, 189, 225, 253, 254}},
        {Curve({{3, 10}, {8, 30}, {12, 90}, {17, 20}}),  // extended ends
         {20, 21, 27, 25, 71, 222, 127, 0, 0, 0},
         {19, 20, 27, 25, 70, 222, 129, 0, 0, 0}},
    };
    int i = 0;
    for (const Case& c : cases) {
        BYTE table[TONETABLE_SIZE];
        ASSERT_TRUE(ColorWaveModify(c.curve.data(), table));
        const int* want = ByBuild(c.ui, c.render);
        for (int j = 0; j < 10; j++) EXPECT_EQ(table[idx[j]], want[j]) << "case " << i << " input " << idx[j];
        const std::vector<long double> solved = SolveSpline(c.curve);
        for (int j = 0; j < 10; j++)
            EXPECT_TRUE(EntryMatches(solved[idx[j]], want[j])) << "case " << i << " " << idx[j];
        for (int t = 0; t < TONETABLE_SIZE; t++)
            EXPECT_TRUE(EntryMatches(solved[t], table[t]))
                << "case " << i << " level " << t << ": " << (int)table[t] << " against " << (double)solved[t];
        i++;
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
