// Tone curves: a 21-point curve of the colour detail settings turned into a
// 256-entry lookup table, a straight line through two points or a natural
// cubic spline through three or more.
#pragma once
#include "platform/nt/windef.h"

#define TONECURVE_POINTS 21     // points at input 0, 5, ... 100 percent
#define TONECURVE_NO_POINT 255  // a point that is not set
#define TONETABLE_SIZE 256

// Fills table from curve; FALSE (table left as the identity) with fewer than two points.
BOOL ColorWaveModify(const BYTE* curve, BYTE* table);
// Second-derivative coefficients z (each y''/6) of the natural spline through n points.
void maketable(int n, const double* x, const double* y, double* z);
// Value of the spline through n points at t.
double spline(int n, double t, const double* x, const double* y, const double* z);
