// Strokes 2 to 5 dots wide: each segment scan-converted as a band of the
// width with square-cut ends, a filled disc on both end points, every pixel
// written as a horizontal span.
#pragma once
#include "render/raster/bandfill.h"

// Fills pixels x0 to x1 of row y (both included) after clipping to clip; FALSE when nothing is inside.
BOOL doWideLineToScanLine(const BANDTARGET* t, LONG x0, LONG x1, LONG y, const RECTL* clip, const BYTE* color);
// A polyline of count points, width dots wide; rows drawn only when clip1's
// top <= y < bottom; clip3, when given, clips each segment's centre line.
void doWideline(const BANDTARGET* t, LONG count, const POINTL* points, const BYTE* color, LONG width,
                const RECTL* clip1, const RECTL* clip3);
