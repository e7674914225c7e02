// Pattern-filled rectangles into ink planes (bit or byte) and into the
// colour band, under the painters' operation pairs.
#include "render/raster/bandarea.h"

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

static BOOL RgbRectWH(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
                      const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG size, LONG cy, ULONG op);

BOOL doRectWH(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
              const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG size, LONG cy, ULONG op)
{
    if (t->pulRgb) return RgbRectWH(t, rect, fore, back, colorPattern, clip, origin, pattern, size, cy, op);
    RECTL r;
    if (size <= 0 || cy <= 0 || !CutRect(t, rect, clip, &r)) return TRUE;
    ULONG opF, opB;
    SplitOp(op, &opF, &opB);
    LONG ox = origin ? origin->x : 0, oy = origin ? origin->y : 0;
    for (LONG y = r.top; y < r.bottom; y++) {
        LONG py = Mod(y - oy, cy);
        for (SHORT p = 0; p < t->cPlanes; p++) {
            BYTE* row = t->pjPlane[p] + (LONGLONG)y * t->cjRow;
            for (LONG x = r.left; x < r.right; x++) {
                BOOL f;
                const BYTE* c =
                    PatternColor(fore, back, colorPattern, pattern, size, t->cPlanes, Mod(x - ox, size), py, &f);
                ULONG o = f ? opF : opB;
                if (t->bBytePlanes) {
                    row[x] = ByteOp(o, c[p], row[x]);
                    continue;
                }
                BYTE bit = (BYTE)(0x80 >> (x & 7));
                if (BitOp(t, o, c[p], x, y, (row[x >> 3] & bit) != 0))
                    row[x >> 3] |= bit;
                else
                    row[x >> 3] &= (BYTE)~bit;
            }
        }
    }
    return TRUE;
}

static BOOL RgbRectWH(const BANDTARGET* t, const RECTL* rect, const BYTE* fore, const BYTE* back, BOOL colorPattern,
                      const RECTL* clip, const POINTL* origin, const BYTE* pattern, LONG size, LONG cy, ULONG op)
{
    RECTL r;
    if (size <= 0 || cy <= 0 || !CutRect(t, rect, clip, &r)) return TRUE;
    ULONG opF, opB;
    SplitOp(op, &opF, &opB);
    LONG ox = origin ? origin->x : 0, oy = origin ? origin->y : 0;
    for (LONG y = r.top; y < r.bottom; y++) {
        LONG py = Mod(y - oy, cy);
        ULONG* row = t->pulRgb + (LONGLONG)y * t->cjRow;
        for (LONG x = r.left; x < r.right; x++) {
            BOOL f;
            const BYTE* c = PatternColor(fore, back, colorPattern, pattern, size, 3, Mod(x - ox, size), py, &f);
            ULONG o = f ? opF : opB;
            if (o == BOP_NOP) continue;  // a transparent colour leaves the pixel as it is
            if (o == BOP_INVERT) o = 7;
            row[x] = BandRgbApply(o, c, row[x]);
        }
    }
    return TRUE;
}
