// The drawing target of the raster stroke and area painters and the pieces
// they all share: the band as plain values (ink planes or the colour band,
// with the threshold matrix), the segment clipper, the 1-dot line drawers
// and the span fillers. Only base types and the engine's multiply-divide, so
// the 16-bit driver can draw through the same routines.
#pragma once
#include "platform/nt/windef.h"

#define BAND_PLANES_MAX 4    // K, C, M, Y
#define BAND_WHITE 255       // ink byte of no ink
#define BAND_KIND_DRAWN 2    // colour band kind byte of a stroke, area or glyph pixel
#define BAND_MATRIX_SIZE 16  // threshold matrix side
#define BAND_SOLID_SIZE 8    // pattern size of a solid fill

// Operation codes of the painters (binary raster operations 1 to 16 and the
// driver's own 19 to 21); a 16-bit code holds the fore operation in its low
// byte and the back operation in its high byte.
#define BOP_BLACK 1
#define BOP_MASK 9    // P AND D
#define BOP_NOP 11    // D unchanged
#define BOP_COPY 13   // P
#define BOP_MERGE 15  // P OR D
#define BOP_WHITE 16
#define BOP_ADDINK 19   // the fill's dots added
#define BOP_LIGHTEN 20  // the fill's white parts erase
#define BOP_INVERT 21   // the band inverted where the fill has no dot

// One band: ink planes (bit planes, leftmost pixel in the high bit, a set bit
// is ink; or a byte a pixel) or, with pulRgb, the colour band of pixels red,
// green, blue and a kind byte.
struct BANDTARGET {
    LONG cx, cy;                              // band size in dots
    LONG cjRow;                               // bytes of a plane row, or pixels of a colour band row
    SHORT cPlanes;                            // planes in use
    BYTE* pjPlane[BAND_PLANES_MAX];           // planes K, C, M, Y
    BOOL bBytePlanes;                         // a byte a pixel (error diffusion)
    ULONG* pulRgb;                            // colour band, or null for planes
    const BYTE (*pMatrix)[BAND_MATRIX_SIZE];  // thresholds [x mod 16][y mod 16]
    BOOL bNoZeroThreshold;                    // every threshold is above 0: full ink is a dot everywhere
};

// A colour argument is cPlanes ink bytes for planes and blue, green, red for
// the colour band.

// Outcode of p against the clip (x < left 1, x > right 2, y < top 4, y > bottom 8).
LONG CheckAreaFlag(const RECTL* clip, const POINTL* p);
// The other coordinate of the segment p-q at the left, right, top or bottom edge.
LONG xmin_cal_R(const RECTL* clip, const POINTL* p, const POINTL* q);
LONG xmax_cal_R(const RECTL* clip, const POINTL* p, const POINTL* q);
LONG ymin_cal_R(const RECTL* clip, const POINTL* p, const POINTL* q);
LONG ymax_cal_R(const RECTL* clip, const POINTL* p, const POINTL* q);
// doClip for a segment with an end outside the clip.
BOOL doClipOutside(const RECTL* clip, POINTL* p0, POINTL* p1);
// Moves the points onto the clip's edges; TRUE when something may be visible.
// Inline: a segment inside the clip, the common case, costs eight compares.
inline BOOL doClip(const RECTL* clip, POINTL* p0, POINTL* p1)
{
    if (p0->x >= clip->left && p0->x <= clip->right && p0->y >= clip->top && p0->y <= clip->bottom &&
        p1->x >= clip->left && p1->x <= clip->right && p1->y >= clip->top && p1->y <= clip->bottom)
        return TRUE;
    return doClipOutside(clip, p0, p1);
}

// Ink v at band pixel (x, y) is drawn as a set bit (v below the threshold).
// Inline: the per-pixel painters ask it for every dot.
inline BOOL BandBitOn(const BANDTARGET* t, BYTE v, LONG x, LONG y)
{
    return v < t->pMatrix[x & (BAND_MATRIX_SIZE - 1)][y & (BAND_MATRIX_SIZE - 1)];
}
// Ink v at (x, y) removes the bit (the threshold below v).
inline BOOL BandBitOff(const BANDTARGET* t, BYTE v, LONG x, LONG y)
{
    return t->pMatrix[x & (BAND_MATRIX_SIZE - 1)][y & (BAND_MATRIX_SIZE - 1)] < v;
}

// A 1-dot line from (x0, y0) to (x1, y1), dy >= 0, dx = x1 - x0, dy = y1 - y0.
void do1line(const BANDTARGET* t, LONG dx, LONG dy, LONG x0, LONG y0, LONG x1, LONG y1, const BYTE* inks);
void doRgb1line(const BANDTARGET* t, LONG dx, LONG dy, LONG x0, LONG y0, LONG x1, LONG y1, const BYTE* bgr);

// Span lists {unused, y, x0, x1, x0, x1, ...}; count - 1 spans, each x0 to
// x1 - 1 of row y. The pattern has ceil(size / 8) bytes a row, a set bit is fore.
void doLines(const BANDTARGET* t, LONG count, const LONG* spans, const BYTE* fore, const BYTE* back,
             const BYTE* pattern, SHORT size, ULONG rop);
void doRgbLines(const BANDTARGET* t, LONG count, const LONG* spans, const BYTE* fore, const BYTE* back,
                const BYTE* pattern, SHORT size, ULONG rop);
// Solid spans in one colour (planes or colour band by the target).
void doScanline(const BANDTARGET* t, const BYTE* color, LONG count, const LONG* spans, ULONG rop);

// One binary operation of the colour band on a byte.
BYTE BandRgbOp(ULONG op, BYTE P, BYTE D);
// Pixel value of the colour band for blue, green, red with the drawn kind.
ULONG BandRgbPixel(const BYTE* bgr);
// The colour band pixel d under operation op with colour bgr (kind set to drawn).
ULONG BandRgbApply(ULONG op, const BYTE* bgr, ULONG d);
