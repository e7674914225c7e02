// Tone-curve spline: the set points of a 21-point curve become knots on the
// 0-255 scale, joined by a line (two knots) or a natural cubic spline (three
// or more) that is evaluated, clamped and truncated for every input level.
// The build's rules (kvsys.h) say where the knots sit: the interface build
// places them on whole levels; the rendering build keeps their fractions
// (255 x v / 100 + 0.5, exact for every percentage).
#include "lib/tonecurve.h"

#include "lib/kvsys.h"

namespace {

constexpr int kMaxLevel = TONETABLE_SIZE - 1;

BYTE ClampLevel(double v)
{
    if (!(v > 0.0)) return 0;
    if (v > (double)kMaxLevel) return (BYTE)kMaxLevel;
    return (BYTE)(int)v;
}

// Knot of curve point k with output value v (percent).
void Knot(int k, int v, double* x, double* y)
{
    if (kvBuildRules.bToneKnotFractions) {
        *x = 1275.0 * k / 100.0 + 0.5;
        *y = 255.0 * v / 100.0 + 0.5;
    } else {
        *x = (double)((1275 * k + 50) / 100);
        *y = (double)((255 * v + 50) / 100);
    }
}

}  // namespace

void maketable(int n, const double* x, const double* y, double* z)
{
    double h[TONECURVE_POINTS];
    double d[TONECURVE_POINTS];
    for (int i = 0; i < n && i < TONECURVE_POINTS; i++) z[i] = 0.0;
    if (n < 3 || n > TONECURVE_POINTS) return;
    z[0] = 0.0;
    z[n - 1] = 0.0;
    for (int i = 0; i < n - 1; i++) {
        h[i] = x[i + 1] - x[i];
        d[i + 1] = (y[i + 1] - y[i]) / h[i];
    }
    z[1] = d[2] - d[1] - h[0] * z[0];
    d[1] = 2.0 * (x[2] - x[0]);
    for (int i = 1; i <= n - 3; i++) {
        double t = h[i] / d[i];
        z[i + 1] = d[i + 2] - d[i + 1] - z[i] * t;
        d[i + 1] = 2.0 * (x[i + 2] - x[i]) - h[i] * t;
    }
    z[n - 2] -= h[n - 2] * z[n - 1];
    for (int i = n - 2; i >= 1; i--) z[i] = (z[i] - h[i] * z[i + 1]) / d[i];
}

double spline(int n, double t, const double* x, const double* y, const double* z)
{
    if (n < 2) return n == 1 ? y[0] : 0.0;
    int i = 0, j = n - 1;
    while (i < j) {
        int k = (i + j) / 2;
        if (x[k] < t)
            i = k + 1;
        else
            j = k;
    }
    if (i > 0) i--;
    double h = x[i + 1] - x[i];
    double d = t - x[i];
    return (((z[i + 1] - z[i]) * d / h + 3.0 * z[i]) * d + (y[i + 1] - y[i]) / h - (2.0 * z[i] + z[i + 1]) * h) * d +
           y[i];
}

BOOL ColorWaveModify(const BYTE* curve, BYTE* table)
{
    for (int i = 0; i < TONETABLE_SIZE; i++) table[i] = (BYTE)i;
    double x[TONECURVE_POINTS], y[TONECURVE_POINTS], z[TONECURVE_POINTS];
    int n = 0;
    for (int k = 0; k < TONECURVE_POINTS; k++) {
        if (curve[k] == TONECURVE_NO_POINT) continue;
        Knot(k, curve[k], &x[n], &y[n]);
        n++;
    }
    if (n < 2) return FALSE;
    if (n == 2) {
        double a = (y[1] - y[0]) / (x[1] - x[0]);
        double b = y[1] - a * x[1];
        for (int i = 0; i < TONETABLE_SIZE; i++) table[i] = ClampLevel(a * i + b);
        return TRUE;
    }
    maketable(n, x, y, z);
    for (int i = 0; i < TONETABLE_SIZE; i++) table[i] = ClampLevel(spline(n, (double)i, x, y, z));
    return TRUE;
}
