// Pattern-filled rectangles into ink planes (bit or byte) and into the
// colour band, under the painters' operation pairs, written a row at a time
// from each row's repeat of pattern entries and thresholds.
#include "render/raster/bandarea.h"

#include <numeric>

static LONG Mod(LONG v, LONG s)
{
    LONG m = v % s;
    return m < 0 ? m + s : m;
}

// The operation of one half: the ones of both halves, else copy for the pattern-only operations.
static void SplitOp(ULONG op, ULONG* opF, ULONG* opB)
{
    if (op == BOP_BLACK || op == BOP_WHITE || op == BOP_ADDINK || op == BOP_LIGHTEN || op == BOP_INVERT) {
        *opF = *opB = op;
        return;
    }
    ULONG h[2] = {op & 0xFF, (op >> 8) & 0xFF};
    for (ULONG& v : h)
        if ((v >= 2 && v <= 8) || v == 10 || v == 12 || v == 14 || v == 15) v = BOP_COPY;
    *opF = h[0];
    *opB = h[1];
}

// Cuts rect to clip and the band; FALSE when nothing is left.
static BOOL CutRect(const BANDTARGET* t, const RECTL* rect, const RECTL* clip, RECTL* out)
{
    RECTL r = *rect;
    if (clip) {
        if (r.left < clip->left) r.left = clip->left;
        if (r.top < clip->top) r.top = clip->top;
        if (r.right > clip->right) r.right = clip->right;
        if (r.bottom > clip->bottom) r.bottom = clip->bottom;
    }
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > t->cx) r.right = t->cx;
    if (r.bottom > t->cy) r.bottom = t->cy;
    *out = r;
    return r.left < r.right && r.top < r.bottom;
}

static BYTE ByteOp(ULONG op, BYTE v, BYTE d)
{
    switch (op) {
    case BOP_BLACK:
        return 0;
    case BOP_WHITE:
        return BAND_WHITE;
    case BOP_MASK:
    case BOP_ADDINK:
        return (BYTE)(d & v);
    case BOP_LIGHTEN:
        return (BYTE)(d | v);
    case BOP_INVERT:
        return (BYTE)(d ^ v);
    case BOP_NOP:
        return d;
    default:
        return v;
    }
}

static BOOL BitOp(const BANDTARGET* t, ULONG op, BYTE v, LONG x, LONG y, BOOL d)
{
    switch (op) {
    case BOP_BLACK:
        return TRUE;
    case BOP_WHITE:
        return FALSE;
    case BOP_ADDINK:
        if (v == BAND_WHITE) return d;
        if (v == 0) return TRUE;
        return d || BandBitOn(t, v, x, y);
    case BOP_LIGHTEN:
        if (v == BAND_WHITE) return FALSE;
        if (v == 0) return d;
        return d && !BandBitOff(t, v, x, y);
    case BOP_INVERT:
        if (v == 0) return d;
        if (v == BAND_WHITE) return !d;
        return BandBitOn(t, v, x, y) ? d : !d;
    case BOP_MASK:
        return d || BandBitOn(t, v, x, y);
    case BOP_NOP:
        return d;
    default:
        return BandBitOn(t, v, x, y);
    }
}

// The colour entry and operation of pattern pixel (x, y).
static const BYTE* PatternColor(const BYTE* fore, const BYTE* back, BOOL colorPattern, const BYTE* pattern, LONG size,
                                LONG stride, LONG px, LONG py, BOOL* isFore)
{
    if (colorPattern) {
        *isFore = TRUE;
        return pattern + ((LONGLONG)py * size + px) * stride;
    }
    *isFore = (pattern[py * ((size + 7) / 8) + px / 8] & (0x80 >> (px % 8))) != 0;
    return *isFore ? fore : back;
}

// One row of a fill: what every pixel of the row needs but its column. Each
// painted pixel d becomes (d AND a) XOR b, a and b worked out from the
// pixel's pattern entry and operation once for each column of the row's
// repeat and then written a byte (or a pixel) at a time.
struct AREAROW {
    const BANDTARGET* t;
    const BYTE *fore, *back, *pattern;
    BOOL colorPattern;
    LONG size, stride;  // pattern columns; bytes of a colour entry
    LONG ox, y, py;     // origin column, band row, pattern row
    ULONG opF, opB;
};

static const BYTE* RowColor(const AREAROW* w, LONG x, ULONG* op)
{
    BOOL f;
    const BYTE* c = PatternColor(w->fore, w->back, w->colorPattern, w->pattern, w->size, w->stride,
                                 Mod(x - w->ox, w->size), w->py, &f);
    *op = f ? w->opF : w->opB;
    return c;
}

// The a and b of the eight pixels of byte k of bit-plane row p.
static void BitByteAB(const AREAROW* w, SHORT p, LONG k, BYTE* a, BYTE* b)
{
    BYTE va = 0, vb = 0;
    for (LONG i = 0; i < 8; i++) {
        LONG x = 8 * k + i;
        ULONG o;
        BYTE v = RowColor(w, x, &o)[p];
        BOOL b0 = BitOp(w->t, o, v, x, w->y, FALSE), b1 = BitOp(w->t, o, v, x, w->y, TRUE);
        BYTE bit = (BYTE)(0x80 >> i);
        if (b0 != b1) va |= bit;
        if (b0) vb |= bit;
    }
    *a = va;
    *b = vb;
}

// Bytes a row's pattern entries repeat by in a bit plane (the pattern's
// columns and the matrix's 16), or 0 when that is longer than a row's cache.
static LONG BitPeriodBytes(LONG size)
{
    if (size > AREA_ROW_PERIOD_MAX) return 0;
    LONG p = std::lcm(size, (LONG)BAND_MATRIX_SIZE);
    return p <= AREA_ROW_PERIOD_MAX ? p / 8 : 0;
}

// Bit-plane row p, pixels x0 to x1 - 1; bytes of one repeat are worked out once.
static void BitRow(const AREAROW* w, SHORT p, BYTE* row, LONG x0, LONG x1, LONG period)
{
    BYTE A[AREA_ROW_PERIOD_MAX / 8], B[AREA_ROW_PERIOD_MAX / 8];
    LONG k0 = x0 >> 3, k1 = (x1 - 1) >> 3;
    BYTE m0 = (BYTE)(0xFF >> (x0 & 7)), m1 = (BYTE)(0xFF << (7 - ((x1 - 1) & 7)));
    LONG j = period ? k0 % period : 0;
    for (LONG k = k0; k <= k1; k++) {
        BYTE a, b;
        if (!period) {
            BitByteAB(w, p, k, &a, &b);
        } else {
            if (k - k0 < period) BitByteAB(w, p, k, &A[j], &B[j]);
            a = A[j], b = B[j];
            if (++j == period) j = 0;
        }
        BYTE m = 0xFF;
        if (k == k0) m &= m0;
        if (k == k1) m &= m1;
        row[k] = (BYTE)((row[k] & (a | (BYTE)~m)) ^ (b & m));
    }
}

// Byte-plane row p: a byte a pixel, repeating by the pattern's columns.
static void ByteRow(const AREAROW* w, SHORT p, BYTE* row, LONG x0, LONG x1)
{
    BYTE A[AREA_ROW_PERIOD_MAX], B[AREA_ROW_PERIOD_MAX];
    LONG period = w->size <= AREA_ROW_PERIOD_MAX ? w->size : 0;
    LONG j = period ? Mod(x0 - w->ox, period) : 0;
    for (LONG x = x0; x < x1; x++) {
        BYTE a, b;
        if (!period || x - x0 < period) {
            ULONG o;
            BYTE v = RowColor(w, x, &o)[p];
            BYTE b0 = ByteOp(o, v, 0), b1 = ByteOp(o, v, 0xFF);
            a = (BYTE)(b0 ^ b1), b = b0;
            if (period) A[j] = a, B[j] = b;
        } else {
            a = A[j], b = B[j];
        }
        if (period && ++j == period) j = 0;
        row[x] = (BYTE)((row[x] & a) ^ b);
    }
}

BOOL doRect(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
            const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG size, ULONG op)
{
    return doRectWH(t, rect, fore, back, colorPattern, clip, origin, pattern, size, size, op);
}

BOOL doRgbRect(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
               const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG size, ULONG op)
{
    if (!t->pulRgb) return TRUE;
    return doRectWH(t, rect, fore, back, colorPattern, clip, origin, pattern, size, size, op);
}

// Colour band row: a pixel at a time, repeating by the pattern's columns.
static void RgbRow(const AREAROW* w, ULONG* row, LONG x0, LONG x1)
{
    ULONG A[AREA_ROW_PERIOD_MAX], B[AREA_ROW_PERIOD_MAX];
    LONG period = w->size <= AREA_ROW_PERIOD_MAX ? w->size : 0;
    LONG j = period ? Mod(x0 - w->ox, period) : 0;
    for (LONG x = x0; x < x1; x++) {
        ULONG a, b;
        if (!period || x - x0 < period) {
            ULONG o;
            const BYTE* c = RowColor(w, x, &o);
            if (o == BOP_NOP) {
                a = 0xFFFFFFFFu, b = 0;  // a transparent colour leaves the pixel as it is
            } else {
                if (o == BOP_INVERT) o = 7;
                ULONG v0 = BandRgbApply(o, c, 0), v1 = BandRgbApply(o, c, 0xFFFFFFFFu);
                a = v0 ^ v1, b = v0;
            }
            if (period) A[j] = a, B[j] = b;
        } else {
            a = A[j], b = B[j];
        }
        if (period && ++j == period) j = 0;
        row[x] = (row[x] & a) ^ b;
    }
}

BOOL doRectWH(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
              const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG size, LONG cy, ULONG op)
{
    RECTL r;
    if (size <= 0 || cy <= 0 || !CutRect(t, rect, clip, &r)) return TRUE;
    AREAROW w = {};
    w.t = t, w.fore = fore, w.back = back, w.pattern = pattern, w.colorPattern = colorPattern;
    w.size = size, w.stride = t->pulRgb ? 3 : t->cPlanes;
    SplitOp(op, &w.opF, &w.opB);
    w.ox = origin ? origin->x : 0;
    LONG oy = origin ? origin->y : 0;
    LONG period = BitPeriodBytes(size);
    for (LONG y = r.top; y < r.bottom; y++) {
        w.y = y;
        w.py = Mod(y - oy, cy);
        if (t->pulRgb) {
            RgbRow(&w, t->pulRgb + (LONGLONG)y * t->cjRow, r.left, r.right);
            continue;
        }
        for (SHORT p = 0; p < t->cPlanes; p++) {
            BYTE* row = t->pjPlane[p] + (LONGLONG)y * t->cjRow;
            if (t->bBytePlanes)
                ByteRow(&w, p, row, r.left, r.right);
            else
                BitRow(&w, p, row, r.left, r.right, period);
        }
    }
    return TRUE;
}
