// The segment clipper, the 1-dot line drawers and the span fillers shared by
// the raster stroke and area painters.
#include "render/raster/bandfill.h"

#include <cstring>

#include "platform/nt/winddi.h"

static const BYTE SolidPattern[2 * BAND_SOLID_SIZE] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
static const BYTE WhiteBgr[3] = {BAND_WHITE, BAND_WHITE, BAND_WHITE};
static const BYTE WhiteInks[BAND_PLANES_MAX] = {BAND_WHITE, BAND_WHITE, BAND_WHITE, BAND_WHITE};

LONG CheckAreaFlag(const RECTL* clip, const POINTL* p)
{
    LONG code = 0;
    if (p->x < clip->left) code |= 1;
    if (p->x > clip->right) code |= 2;
    if (p->y < clip->top) code |= 4;
    if (p->y > clip->bottom) code |= 8;
    return code;
}

// p's coordinate a moved along the segment to where its coordinate b meets edge.
static LONG EdgeCal(LONG pa, LONG qa, LONG pb, LONG qb, LONG edge)
{
    if (qb == pb) return pa;
    return pa + EngMulDiv(qa - pa, edge - pb, qb - pb);
}

LONG xmin_cal_R(const RECTL* clip, const POINTL* p, const POINTL* q)
{
    return EdgeCal(p->y, q->y, p->x, q->x, clip->left);
}
LONG xmax_cal_R(const RECTL* clip, const POINTL* p, const POINTL* q)
{
    return EdgeCal(p->y, q->y, p->x, q->x, clip->right);
}
LONG ymin_cal_R(const RECTL* clip, const POINTL* p, const POINTL* q)
{
    return EdgeCal(p->x, q->x, p->y, q->y, clip->top);
}
LONG ymax_cal_R(const RECTL* clip, const POINTL* p, const POINTL* q)
{
    return EdgeCal(p->x, q->x, p->y, q->y, clip->bottom);
}

// Moves p once onto the x edge its code names and then, with its new code, once onto the y edge.
static void MoveOntoEdges(const RECTL* clip, POINTL* p, const POINTL* q)
{
    LONG code = CheckAreaFlag(clip, p);
    if (code & 1) {
        p->y = xmin_cal_R(clip, p, q);
        p->x = clip->left;
    } else if (code & 2) {
        p->y = xmax_cal_R(clip, p, q);
        p->x = clip->right;
    }
    code = CheckAreaFlag(clip, p);
    if (code & 4) {
        p->x = ymin_cal_R(clip, p, q);
        p->y = clip->top;
    } else if (code & 8) {
        p->x = ymax_cal_R(clip, p, q);
        p->y = clip->bottom;
    }
}

BOOL doClipOutside(const RECTL* clip, POINTL* p0, POINTL* p1)
{
    LONG c0 = CheckAreaFlag(clip, p0);
    LONG c1 = CheckAreaFlag(clip, p1);
    if ((c0 | c1) == 0) return TRUE;
    if (c0 & c1) return FALSE;
    if (c0) {
        MoveOntoEdges(clip, p0, p1);
        c0 = CheckAreaFlag(clip, p0);
        if (c0 & c1) return FALSE;
    }
    if (c1) {
        MoveOntoEdges(clip, p1, p0);
        c1 = CheckAreaFlag(clip, p1);
    }
    return (c0 & c1) ? FALSE : TRUE;
}

ULONG BandRgbPixel(const BYTE* bgr)
{
    return (ULONG)bgr[2] | ((ULONG)bgr[1] << 8) | ((ULONG)bgr[0] << 16) | ((ULONG)BAND_KIND_DRAWN << 24);
}

// Sets one pixel of the planes to the inks: a line replaces what lay under it.
static void PutInkPixel(const BANDTARGET* t, LONG x, LONG y, const BYTE* inks)
{
    for (SHORT p = 0; p < t->cPlanes; p++) {
        if (t->bBytePlanes) {
            t->pjPlane[p][(LONGLONG)y * t->cjRow + x] = inks[p];
            continue;
        }
        BYTE* pb = t->pjPlane[p] + (LONGLONG)y * t->cjRow + (x >> 3);
        BYTE bit = (BYTE)(0x80 >> (x & 7));
        if (BandBitOn(t, inks[p], x, y))
            *pb |= bit;
        else
            *pb &= (BYTE)~bit;
    }
}

static void PutRgbPixel(const BANDTARGET* t, LONG x, LONG y, const BYTE* bgr)
{
    t->pulRgb[(LONGLONG)y * t->cjRow + x] = BandRgbPixel(bgr);
}

// Walks the line by the error rule and hands every pixel inside the band to put.
template <typename PUT>
static void WalkLine(const BANDTARGET* t, LONG dx, LONG dy, LONG x0, LONG y0, LONG x1, LONG y1, PUT put)
{
    LONG adx = dx < 0 ? -dx : dx;
    LONG sx = dx < 0 ? -1 : 1;
    LONG x = x0, y = y0;
    LONG err = 0;
    if (dy >= adx) {
        for (; y <= y1; y++) {
            err += adx;
            if (err > dy) {
                x += sx;
                err -= dy;
            }
            if (x >= 0 && x < t->cx && y >= 0 && y < t->cy) put(x, y);
        }
    } else {
        for (LONG i = 0; i <= adx; i++, x += sx) {
            err += dy;
            if (err > adx) {
                y++;
                err -= adx;
            }
            if (x >= 0 && x < t->cx && y >= 0 && y < t->cy) put(x, y);
        }
    }
    (void)x1;
}

void do1line(const BANDTARGET* t, LONG dx, LONG dy, LONG x0, LONG y0, LONG x1, LONG y1, const BYTE* inks)
{
    WalkLine(t, dx, dy, x0, y0, x1, y1, [&](LONG x, LONG y) { PutInkPixel(t, x, y, inks); });
}

void doRgb1line(const BANDTARGET* t, LONG dx, LONG dy, LONG x0, LONG y0, LONG x1, LONG y1, const BYTE* bgr)
{
    WalkLine(t, dx, dy, x0, y0, x1, y1, [&](LONG x, LONG y) { PutRgbPixel(t, x, y, bgr); });
}

// Keeps the mask and no-operation codes of a plane fill; every other becomes copy.
static ULONG PlaneOp(ULONG op) { return (op == BOP_MASK || op == BOP_NOP) ? op : BOP_COPY; }

static LONG Mod(LONG v, LONG s)
{
    LONG m = v % s;
    return m < 0 ? m + s : m;
}

// TRUE when pattern pixel (x, y) of size s is a set bit.
static BOOL PatternBit(const BYTE* pattern, LONG s, LONG x, LONG y)
{
    LONG px = Mod(x, s), py = Mod(y, s);
    return (pattern[py * ((s + 7) / 8) + px / 8] & (0x80 >> (px % 8))) != 0;
}

// Clips span [x0, x1) of row y to the band; FALSE when nothing is left.
static BOOL BandSpan(const BANDTARGET* t, LONG y, LONG* x0, LONG* x1)
{
    if (y < 0 || y >= t->cy) return FALSE;
    if (*x0 < 0) *x0 = 0;
    if (*x1 > t->cx) *x1 = t->cx;
    return *x0 < *x1;
}

// One bit-plane pixel under operation op with ink v: the new bit.
static BOOL PlaneBit(const BANDTARGET* t, ULONG op, BYTE v, LONG x, LONG y, BOOL old)
{
    switch (op) {
    case BOP_ADDINK:
        if (v == 0) return TRUE;
        if (v == BAND_WHITE) return old;
        return old || BandBitOn(t, v, x, y);
    case BOP_LIGHTEN:
        if (v == BAND_WHITE) return FALSE;
        if (v == 0) return old;
        return old && !BandBitOff(t, v, x, y);
    case BOP_MASK:
        return old || BandBitOn(t, v, x, y);
    case BOP_NOP:
        return old;
    default:
        return BandBitOn(t, v, x, y);
    }
}

static BYTE PlaneByte(ULONG op, BYTE v, BYTE old)
{
    switch (op) {
    case BOP_MASK:
    case BOP_ADDINK:
        return (BYTE)(old & v);
    case BOP_LIGHTEN:
        return (BYTE)(old | v);
    case BOP_NOP:
        return old;
    default:
        return v;
    }
}

// The two bytes of bit-plane pixels that a solid copy of ink v writes into
// row y: byte b of the row takes pattern[b & 1] (the threshold matrix repeats
// every 16 pixels). No ink clears and full ink over thresholds above 0 sets
// without looking at the matrix.
static void SolidBytes(const BANDTARGET* t, BYTE v, LONG y, BYTE pattern[2])
{
    if (v == BAND_WHITE || (v == 0 && t->bNoZeroThreshold)) {
        pattern[0] = pattern[1] = v == 0 ? 0xFF : 0x00;
        return;
    }
    for (int h = 0; h < 2; h++) {
        BYTE b = 0;
        for (LONG k = 0; k < 8; k++)
            if (BandBitOn(t, v, 8 * h + k, y)) b |= (BYTE)(0x80 >> k);
        pattern[h] = b;
    }
}

// Writes the solid pattern over bytes b0 to b1 of a bit-plane row, the
// first and last under their masks; the pixels outside keep their bits.
static inline void SolidSpan(BYTE* row, LONG b0, LONG b1, BYTE m0, BYTE m1, const BYTE pattern[2])
{
    if (b0 == b1) {
        BYTE m = (BYTE)(m0 & m1);
        row[b0] = (BYTE)((row[b0] & ~m) | (pattern[b0 & 1] & m));
        return;
    }
    row[b0] = (BYTE)((row[b0] & ~m0) | (pattern[b0 & 1] & m0));
    row[b1] = (BYTE)((row[b1] & ~m1) | (pattern[b1 & 1] & m1));
    LONG n = b1 - b0 - 1;
    if (n <= 0) return;
    if (pattern[0] == pattern[1]) {
        std::memset(row + b0 + 1, pattern[0], (size_t)n);
        return;
    }
    for (LONG b = b0 + 1; b < b1; b++) row[b] = pattern[b & 1];
}

// A stroke's next span is most likely on a neighbouring row: asks for those
// bytes of the planes now (a hint only, nothing is read).
static inline void AskNeighbours(const BANDTARGET* t, BYTE* const rows[], LONG y, LONG b)
{
    for (SHORT p = 0; p < t->cPlanes; p++) {
        if (y + 1 < t->cy) __builtin_prefetch(rows[p] + t->cjRow + b, 1);
        if (y > 0) __builtin_prefetch(rows[p] - t->cjRow + b, 1);
    }
}

// Solid spans copied into ink planes: every pixel takes the ink's dot. The
// rows, the patterns and each span's bytes and masks are worked out once for
// all planes.
static void SolidLines(const BANDTARGET* t, LONG count, const LONG* spans, const BYTE* fore)
{
    LONG y = spans[1];
    if (y < 0 || y >= t->cy) return;
    SHORT planes = t->cPlanes;
    BYTE* rows[BAND_PLANES_MAX];
    for (SHORT p = 0; p < planes; p++) rows[p] = t->pjPlane[p] + (LONGLONG)y * t->cjRow;
    if (t->bBytePlanes) {
        for (LONG i = 1; i < count; i++) {
            LONG x0 = spans[2 * i], x1 = spans[2 * i + 1];
            if (!BandSpan(t, y, &x0, &x1)) continue;
            for (SHORT p = 0; p < planes; p++) std::memset(rows[p] + x0, fore[p], (size_t)(x1 - x0));
            AskNeighbours(t, rows, y, x0);
        }
        return;
    }
    BYTE pattern[BAND_PLANES_MAX][2];
    for (SHORT p = 0; p < planes; p++) SolidBytes(t, fore[p], y, pattern[p]);
    for (LONG i = 1; i < count; i++) {
        LONG x0 = spans[2 * i], x1 = spans[2 * i + 1];
        if (!BandSpan(t, y, &x0, &x1)) continue;
        LONG b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
        BYTE m0 = (BYTE)(0xFF >> (x0 & 7)), m1 = (BYTE)(0xFF << (7 - ((x1 - 1) & 7)));
        for (SHORT p = 0; p < planes; p++) SolidSpan(rows[p], b0, b1, m0, m1, pattern[p]);
        AskNeighbours(t, rows, y, b0);
    }
}

void doLines(const BANDTARGET* t, LONG count, const LONG* spans, const BYTE* fore, const BYTE* back,
             const BYTE* pattern, SHORT size, ULONG rop)
{
    if (size <= 0 || count < 2) return;
    ULONG opF, opB;
    if (rop == BOP_ADDINK || rop == BOP_LIGHTEN) {
        opF = opB = rop;
    } else {
        opF = PlaneOp(rop & 0xFF);
        opB = PlaneOp((rop >> 8) & 0xFF);
    }
    if (pattern == SolidPattern && opF == BOP_COPY) {
        SolidLines(t, count, spans, fore);
        return;
    }
    LONG y = spans[1];
    for (LONG i = 1; i < count; i++) {
        LONG x0 = spans[2 * i], x1 = spans[2 * i + 1];
        if (!BandSpan(t, y, &x0, &x1)) continue;
        for (SHORT p = 0; p < t->cPlanes; p++) {
            BYTE* row = t->pjPlane[p] + (LONGLONG)y * t->cjRow;
            if (t->bBytePlanes) {
                for (LONG x = x0; x < x1; x++) {
                    BOOL f = PatternBit(pattern, size, x, y);
                    row[x] = PlaneByte(f ? opF : opB, f ? fore[p] : back[p], row[x]);
                }
                continue;
            }
            // Gathered per byte: the pixels outside the span keep their bits.
            for (LONG x = x0; x < x1;) {
                LONG xEnd = (x | 7) + 1;
                if (xEnd > x1) xEnd = x1;
                BYTE b = row[x >> 3];
                for (; x < xEnd; x++) {
                    BOOL f = PatternBit(pattern, size, x, y);
                    BYTE bit = (BYTE)(0x80 >> (x & 7));
                    if (PlaneBit(t, f ? opF : opB, f ? fore[p] : back[p], x, y, (b & bit) != 0))
                        b |= bit;
                    else
                        b &= (BYTE)~bit;
                }
                row[(x - 1) >> 3] = b;
            }
        }
    }
}

BYTE BandRgbOp(ULONG op, BYTE P, BYTE D)
{
    switch (op) {
    case 1:
        return 0;
    case 2:
        return (BYTE) ~(P | D);
    case 3:
        return (BYTE)(D & ~P);
    case 4:
        return (BYTE)~P;
    case 5:
        return (BYTE)(P & ~D);
    case 6:
        return (BYTE)~D;
    case 7:
        return (BYTE)(P ^ D);
    case 8:
        return (BYTE) ~(P & D);
    case 9:
    case BOP_ADDINK:
        return (BYTE)(P & D);
    case 10:
        return (BYTE) ~(P ^ D);
    case 11:
        return D;
    case 12:
        return (BYTE)(D | ~P);
    case 13:
        return P;
    case 14:
        return (BYTE)(P | ~D);
    case 15:
    case BOP_LIGHTEN:
        return (BYTE)(P | D);
    case 16:
        return 0xFF;
    default:
        return P;
    }
}

// The colour band pixel d under operation op with colour bgr.
ULONG BandRgbApply(ULONG op, const BYTE* bgr, ULONG d)
{
    BYTE r = BandRgbOp(op, bgr[2], (BYTE)d);
    BYTE g = BandRgbOp(op, bgr[1], (BYTE)(d >> 8));
    BYTE b = BandRgbOp(op, bgr[0], (BYTE)(d >> 16));
    return (ULONG)r | ((ULONG)g << 8) | ((ULONG)b << 16) | ((ULONG)BAND_KIND_DRAWN << 24);
}

void doRgbLines(const BANDTARGET* t, LONG count, const LONG* spans, const BYTE* fore, const BYTE* back,
                const BYTE* pattern, SHORT size, ULONG rop)
{
    if (size <= 0 || count < 2) return;
    ULONG opF = rop, opB = rop;
    if (rop != BOP_ADDINK && rop != BOP_LIGHTEN) {
        opF = rop & 0xFF;
        opB = (rop >> 8) & 0xFF;
    }
    LONG y = spans[1];
    for (LONG i = 1; i < count; i++) {
        LONG x0 = spans[2 * i], x1 = spans[2 * i + 1];
        if (!BandSpan(t, y, &x0, &x1)) continue;
        ULONG* row = t->pulRgb + (LONGLONG)y * t->cjRow;
        for (LONG x = x0; x < x1; x++) {
            BOOL f = PatternBit(pattern, size, x, y);
            row[x] = BandRgbApply(f ? opF : opB, f ? fore : back, row[x]);
        }
    }
}

void doScanline(const BANDTARGET* t, const BYTE* color, LONG count, const LONG* spans, ULONG rop)
{
    if (t->pulRgb)
        doRgbLines(t, count, spans, color, WhiteBgr, SolidPattern, BAND_SOLID_SIZE, rop);
    else
        doLines(t, count, spans, color, WhiteInks, SolidPattern, BAND_SOLID_SIZE, rop);
}
