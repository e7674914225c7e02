// Wide-line outlines: each segment's body with its caps or its half of the
// join to the next segment becomes one piece, filled into the band rows as
// soon as it is complete.
#include "render/raster/outline.h"

#include <cassert>
#include <cmath>

#include "platform/nt/winddi.h"
#include "render/raster/wideline.h"

#define OL_DEG_TO_RAD 0.017453292f
#define OL_RAD_TO_DEG 57.29578f
#define OL_FULL 360000  // a full turn
#define OL_HALF 180000  // half a turn
#define OL_QUARTER 90000
#define OL_NEAR_HALF 10  // within 0.01 degree of a reversal
#define OL_MITER_INFINITE 20000000
#define OL_STEP_MIN 5000  // arc steps of round joins and caps, thousandths of a degree
#define OL_STEP_MAX 44000
#define OL_STEP_SCALE 1500000
#define OL_CAP_STEPS_MIN 4
#define OL_BAR_HALF 35   // half thickness of a zero-length butt bar
#define OL_CHAIN_MAX 48  // points of one join half at most

static LONG RoundHalfAway(float v) { return (LONG)(v < 0 ? v - 0.5f : v + 0.5f); }

LONG IATAN2(LONG y, LONG x) { return RoundHalfAway(std::atan2((float)y, (float)x) * OL_RAD_TO_DEG * 1000.0f); }
LONG ISQRT32(LONG v) { return v <= 0 ? 0 : (LONG)(std::sqrt((float)v) * 1000.0f); }
LONG SIN_CAL(LONG r, LONG a) { return RoundHalfAway((float)r * std::sin((float)a * OL_DEG_TO_RAD / 1000.0f)); }
LONG COS_CAL(LONG r, LONG a) { return RoundHalfAway((float)r * std::cos((float)a * OL_DEG_TO_RAD / 1000.0f)); }

// ---------------------------------------------------------------- filling

struct LAPAINT {
    LONG y;      // running y
    LONG limit;  // lower limit of the walk
};

// Limits the walk to the band rows; FALSE when the piece lies wholly above or below.
static BOOL la_paint_init(const BANDTARGET* t, LAPAINT* lp, LONG ymin, LONG ymax)
{
    LONG bandBottom = t->cy * 100;
    if (ymax < 0 || ymin >= bandBottom) return FALSE;
    lp->y = ymin < 0 ? 0 : ymin;
    lp->limit = ymax < bandBottom ? ymax : bandBottom;
    return TRUE;
}

static LONG EdgeX(const POINTL* p0, const POINTL* p1, LONG y)
{
    if (p1->y == p0->y) return p1->x;
    return p0->x + EngMulDiv(y - p0->y, p1->x - p0->x, p1->y - p0->y);
}

void la_draw(const BANDTARGET* t, LONG count, const POINTL* pts, const RECTL* clip, const BYTE* color)
{
    if (count < 2) return;
    if (pts[count - 1].x == pts[0].x && pts[count - 1].y == pts[0].y) count--;
    if (count < 2) return;
    LONG itop = 0, ibot = 0;
    for (LONG i = 1; i < count; i++) {
        if (pts[i].y < pts[itop].y) itop = i;
        if (pts[i].y > pts[ibot].y) ibot = i;
    }
    LAPAINT lp;
    if (!la_paint_init(t, &lp, pts[itop].y, pts[ibot].y)) return;
    // Chain 1 follows the points forwards, chain 2 backwards, both from the top to the bottom.
    LONG a = itop, b = itop;
    auto nextA = [&](LONG i) { return (i + 1) % count; };
    auto nextB = [&](LONG i) { return (i + count - 1) % count; };
    for (;;) {
        // An edge ends once y lies below its end; a horizontal edge at y is passed too, so a
        // flat top takes the x of the edge that goes on down.
        while (a != ibot && (pts[nextA(a)].y < lp.y || (pts[nextA(a)].y == lp.y && pts[a].y == lp.y))) a = nextA(a);
        while (b != ibot && (pts[nextB(b)].y < lp.y || (pts[nextB(b)].y == lp.y && pts[b].y == lp.y))) b = nextB(b);
        if (a == ibot || b == ibot) break;
        LONG x1 = EdgeX(&pts[a], &pts[nextA(a)], lp.y);
        LONG x2 = EdgeX(&pts[b], &pts[nextB(b)], lp.y);
        if (x1 > x2) {
            LONG s = x1;
            x1 = x2;
            x2 = s;
        }
        LONG w1 = (x1 + 50) / 100, w2 = (x2 + 50) / 100;
        lp.y += 50;
        if (lp.y >= lp.limit) break;
        if (w1 != w2) doWideLineToScanLine(t, w1, w2 - 1, lp.y / 100, clip, color);
    }
}

// ---------------------------------------------------------------- pieces

static void AddPoint(OUTLINE* o, LONG x, LONG y)
{
    if (o->cPoints >= OL_PIECE_MAX - 1) {  // one place kept for the closing point
        assert(!"outline piece buffer full");
        o->cDropped++;
        return;
    }
    o->pptBuf[o->cPoints].x = x;
    o->pptBuf[o->cPoints].y = y;
    o->cPoints++;
}

void Disp(OUTLINE* o, const RECTL* clip, const BYTE* color)
{
    if (o->cPoints > 0) {
        o->pptBuf[o->cPoints] = o->pptBuf[0];
        if (o->bSkipFill)
            o->bSkipFill = FALSE;
        else
            la_draw(o->t, o->cPoints + 1, o->pptBuf, clip, color);
    }
    o->cPoints = 0;
}

BOOL InitLineAttribute(OUTLINE* o, const BANDTARGET* t, LONG width100, USHORT cap, USHORT join, LONG miter, BOOL closed)
{
    o->t = t;
    o->usCap = cap;
    o->usJoin = join;
    o->lWidth100 = width100;
    o->lHalf = width100 / 2;
    o->lRadius = o->lHalf - 10;
    o->lMiter = miter;
    o->bClosed = closed;
    o->bSkipFill = closed;
    o->ptlLast.x = o->ptlLast.y = OL_NO_POINT;
    o->bAfterMove = TRUE;
    o->bHaveSeg = FALSE;
    o->lPrevDir = IATAN2(0, 100);
    o->ptlPrevOff.x = o->ptlPrevOff.y = 0;
    o->cPoints = 0;
    o->cDropped = 0;
    o->pptBuf = o->aptPiece;
    return TRUE;
}

// Steps of a half circle of a round cap.
static LONG CapSteps(const OUTLINE* o)
{
    LONG r = ISQRT32(o->lWidth100);
    LONG s = r > 0 ? OL_STEP_SCALE / r : OL_STEP_MIN;
    if (s < OL_STEP_MIN) s = OL_STEP_MIN;
    LONG n = OL_HALF / s;
    return n < OL_CAP_STEPS_MIN ? OL_CAP_STEPS_MIN : n;
}

// Cap at point p of direction a with offsets off; start: from the -offset
// side round the back to the +offset side; end: from +offset round the front to -offset.
static void AddCap(OUTLINE* o, POINTL p, LONG a, POINTL off, BOOL start, BOOL zeroLength)
{
    LONG sgn = start ? -1 : 1;  // outward along the direction
    LONG ux = COS_CAL(o->lHalf, a), uy = SIN_CAL(o->lHalf, a);
    POINTL first = {start ? p.x - off.x : p.x + off.x, start ? p.y - off.y : p.y + off.y};
    POINTL last = {start ? p.x + off.x : p.x - off.x, start ? p.y + off.y : p.y - off.y};
    switch (o->usCap) {
    case OL_CAP_SQUARE:
        AddPoint(o, first.x + sgn * ux, first.y + sgn * uy);
        AddPoint(o, last.x + sgn * ux, last.y + sgn * uy);
        return;
    case OL_CAP_TRIANGLE:
        AddPoint(o, first.x, first.y);
        AddPoint(o, p.x + sgn * ux, p.y + sgn * uy);
        AddPoint(o, last.x, last.y);
        return;
    case OL_CAP_ROUND: {
        LONG n = CapSteps(o);
        LONG a0 = start ? a + OL_QUARTER : a - OL_QUARTER;
        for (LONG k = 0; k <= n; k++) {
            LONG th = a0 + (LONG)((LONGLONG)OL_HALF * k / n);
            AddPoint(o, p.x + COS_CAL(o->lRadius, th), p.y + SIN_CAL(o->lRadius, th));
        }
        return;
    }
    default:
        if (zeroLength) {
            // A bar across a slanted direction, 2 x 0.35 dot thick.
            LONG cx = COS_CAL(1000, a), cy = SIN_CAL(1000, a);
            LONG big = std::abs(cx) > std::abs(cy) ? std::abs(cx) : std::abs(cy);
            LONG bx = big ? cx * OL_BAR_HALF / big : 0, by = big ? cy * OL_BAR_HALF / big : 0;
            AddPoint(o, first.x + sgn * bx, first.y + sgn * by);
            AddPoint(o, last.x + sgn * bx, last.y + sgn * by);
            return;
        }
        AddPoint(o, first.x, first.y);
        AddPoint(o, last.x, last.y);
        return;
    }
}

// A segment that is a piece of its own, with a cap at both ends, filled at once.
static void LonePiece(OUTLINE* o, POINTL a, POINTL b, LONG dir, POINTL off, const RECTL* clip, const BYTE* color)
{
    BOOL zero = a.x == b.x && a.y == b.y;
    if (zero && o->usCap == OL_CAP_BUTT && (dir % OL_QUARTER) == 0) return;  // encloses no area
    o->cPoints = 0;
    AddCap(o, a, dir, off, TRUE, zero);
    AddCap(o, b, dir, off, FALSE, zero);
    Disp(o, clip, color);
}

void laout_1(OUTLINE* o, const RECTL* clip, const BYTE* color)
{
    if (!o->bHaveSeg) return;
    AddCap(o, o->ptlPrevB, o->lPrevDir, o->ptlPrevOff, FALSE, FALSE);
    Disp(o, clip, color);
    o->bHaveSeg = FALSE;
}

// Signed difference b - a of two angles, within -180 to +180 degrees.
static LONG AngleDiff(LONG b, LONG a)
{
    LONG d = (b - a) % OL_FULL;
    if (d > OL_HALF) d -= OL_FULL;
    if (d <= -OL_HALF) d += OL_FULL;
    return d;
}

struct CHAIN {
    POINTL pt[OL_CHAIN_MAX];
    LONG n;
};

static void ChainAdd(CHAIN* c, LONG x, LONG y)
{
    if (c->n >= OL_CHAIN_MAX) return;
    c->pt[c->n].x = x;
    c->pt[c->n].y = y;
    c->n++;
}

// Arc points of radius r around p from angle a0 towards a1 in n steps, the ends left out.
static void ChainArc(CHAIN* c, POINTL p, LONG r, LONG a0, LONG a1, LONG n)
{
    LONG d = AngleDiff(a1, a0);
    for (LONG k = 1; k < n; k++) {
        LONG th = a0 + (LONG)((LONGLONG)d * k / n);
        ChainAdd(c, p.x + COS_CAL(r, th), p.y + SIN_CAL(r, th));
    }
}

// The join at the previous segment's end B between it and the segment of direction a and offsets off
// (ext: this segment's extent on its major axis): ends the previous piece and starts the next.
static void Join(OUTLINE* o, LONG a, POINTL off, LONG dx, LONG dy, const RECTL* clip, const BYTE* color)
{
    POINTL B = o->ptlPrevB;
    LONG pdx = o->ptlPrevB.x - o->ptlPrevA.x, pdy = o->ptlPrevB.y - o->ptlPrevA.y;
    LONG t = AngleDiff(o->lPrevDir, a);  // previous angle less this one
    LONG sgn = t > 0 ? -1 : 1;           // side of the outer corners (t > 0: the +offset side is inner)
    POINTL o1 = {sgn * o->ptlPrevOff.x, sgn * o->ptlPrevOff.y};
    POINTL o2 = {sgn * off.x, sgn * off.y};
    POINTL co1 = {B.x + o1.x, B.y + o1.y}, co2 = {B.x + o2.x, B.y + o2.y};
    POINTL ci1 = {B.x - o1.x, B.y - o1.y}, ci2 = {B.x - o2.x, B.y - o2.y};
    LONG at = t < 0 ? -t : t;
    BOOL reversal = at >= OL_HALF - OL_NEAR_HALF;
    LONG tp = t > 0 ? t - OL_HALF : t + OL_HALF;
    LONG atp = tp < 0 ? -tp : tp;
    LONG m = OL_MITER_INFINITE;
    if (!reversal) {
        LONG s = SIN_CAL(100000, atp / 2);
        if (s != 0) m = EngMulDiv(o->lWidth100, 100000, s);
    }
    // Outward unit bisector (the previous direction on a reversal).
    float bx = (float)(o1.x + o2.x), by = (float)(o1.y + o2.y);
    float bl = std::sqrt(bx * bx + by * by);
    if (reversal || bl < 1.0f) {
        bx = (float)COS_CAL(1000, o->lPrevDir), by = (float)SIN_CAL(1000, o->lPrevDir);
        bl = std::sqrt(bx * bx + by * by);
    }
    float ux = bx / bl, uy = by / bl;
    POINTL M = {B.x + RoundHalfAway(ux * (float)m / 2), B.y + RoundHalfAway(uy * (float)m / 2)};
    POINTL I = {B.x - RoundHalfAway(ux * (float)m / 2), B.y - RoundHalfAway(uy * (float)m / 2)};

    // Inner side: the inner crossing when it lies within both segments.
    LONG ext1 = std::abs(pdx) > std::abs(pdy) ? std::abs(pdx) : std::abs(pdy);
    LONG ext2 = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
    LONG d1 = std::abs(pdx) >= std::abs(pdy) ? std::abs(I.x - ci1.x) : std::abs(I.y - ci1.y);
    LONG d2 = std::abs(dx) >= std::abs(dy) ? std::abs(I.x - ci2.x) : std::abs(I.y - ci2.y);
    BOOL useI = !reversal && d1 <= ext1 && d2 <= ext2 && ext1 >= o->lWidth100 && ext2 >= o->lWidth100;
    POINTL in1 = useI ? I : ci1, in2 = useI ? I : ci2;

    // Outer halves: co1 to the meeting point, the meeting point to co2.
    CHAIN h1 = {}, h2 = {};
    ChainAdd(&h1, co1.x, co1.y);
    BOOL bevel = TRUE;
    USHORT j = o->usJoin;
    if ((j == OL_JOIN_MITER || j == OL_JOIN_MITERBEVEL) && !reversal) {
        if (o->lMiter >= m) {
            ChainAdd(&h1, M.x, M.y);
            ChainAdd(&h2, M.x, M.y);
            bevel = FALSE;
        } else if (j == OL_JOIN_MITER) {
            LONG c = COS_CAL(100000, tp / 2);
            LONG q = c ? EngMulDiv(m - o->lMiter, 100000, c) : OL_MITER_INFINITE;
            if (q < COS_CAL(m, tp / 2) / 2) {
                POINTL K = {I.x + EngMulDiv(M.x - I.x, o->lMiter, m), I.y + EngMulDiv(M.y - I.y, o->lMiter, m)};
                LONG hw = std::abs(SIN_CAL(q, tp / 2));
                POINTL k1 = {K.x + RoundHalfAway(-uy * (float)hw), K.y + RoundHalfAway(ux * (float)hw)};
                POINTL k2 = {K.x - RoundHalfAway(-uy * (float)hw), K.y - RoundHalfAway(ux * (float)hw)};
                LONGLONG e1 = (LONGLONG)(k1.x - co1.x) * (k1.x - co1.x) + (LONGLONG)(k1.y - co1.y) * (k1.y - co1.y);
                LONGLONG e2 = (LONGLONG)(k2.x - co1.x) * (k2.x - co1.x) + (LONGLONG)(k2.y - co1.y) * (k2.y - co1.y);
                if (e2 < e1) {
                    POINTL s = k1;
                    k1 = k2;
                    k2 = s;
                }
                ChainAdd(&h1, k1.x, k1.y);
                ChainAdd(&h1, K.x, K.y);
                ChainAdd(&h2, K.x, K.y);
                ChainAdd(&h2, k2.x, k2.y);
                bevel = FALSE;
            }
        }
    } else if (j == OL_JOIN_TRIANGLE || j == OL_JOIN_ROUND) {
        POINTL H = {B.x + RoundHalfAway(ux * (float)o->lHalf), B.y + RoundHalfAway(uy * (float)o->lHalf)};
        if (j == OL_JOIN_ROUND) {
            LONG r = ISQRT32(o->lWidth100);
            LONG s = r > 0 ? OL_STEP_SCALE / r : OL_STEP_MAX;
            if (s < OL_STEP_MIN) s = OL_STEP_MIN;
            if (s > OL_STEP_MAX) s = OL_STEP_MAX;
            LONG beta = IATAN2(RoundHalfAway(uy * 1000), RoundHalfAway(ux * 1000));
            LONG phi1 = IATAN2(o1.y, o1.x), phi2 = IATAN2(o2.y, o2.x);
            LONG n1 = std::abs(AngleDiff(beta, phi1)) / s, n2 = std::abs(AngleDiff(phi2, beta)) / s;
            if (n1 >= 2) ChainArc(&h1, B, o->lRadius, phi1, beta, n1);
            ChainAdd(&h1, H.x, H.y);
            ChainAdd(&h2, H.x, H.y);
            if (n2 >= 2) ChainArc(&h2, B, o->lRadius, beta, phi2, n2);
        } else {
            ChainAdd(&h1, H.x, H.y);
            ChainAdd(&h2, H.x, H.y);
        }
        bevel = FALSE;
    }
    if (bevel) {
        LONG mx = (co1.x + co2.x) / 2, my = (co1.y + co2.y) / 2;
        ChainAdd(&h1, mx, my);
        ChainAdd(&h2, mx, my);
    }
    ChainAdd(&h2, co2.x, co2.y);

    // End of the previous piece: from its +offset side to its -offset side.
    if (sgn > 0) {
        for (LONG i = 0; i < h1.n; i++) AddPoint(o, h1.pt[i].x, h1.pt[i].y);
        AddPoint(o, in1.x, in1.y);
    } else {
        AddPoint(o, in1.x, in1.y);
        for (LONG i = h1.n - 1; i >= 0; i--) AddPoint(o, h1.pt[i].x, h1.pt[i].y);
    }
    Disp(o, clip, color);
    // Start of the next piece: from its -offset side to its +offset side.
    if (sgn > 0) {
        AddPoint(o, in2.x, in2.y);
        for (LONG i = 0; i < h2.n; i++) AddPoint(o, h2.pt[i].x, h2.pt[i].y);
    } else {
        for (LONG i = h2.n - 1; i >= 0; i--) AddPoint(o, h2.pt[i].x, h2.pt[i].y);
        AddPoint(o, in2.x, in2.y);
    }
}

BOOL plotd2(OUTLINE* o, LONG x, LONG y, BOOL penDown, const RECTL* clip, const BYTE* color)
{
    if (!o->pptBuf) return FALSE;
    if (!penDown) {
        if (x == o->ptlLast.x && y == o->ptlLast.y) return TRUE;
        if (o->bHaveSeg) laout_1(o, clip, color);
        o->ptlLast.x = x;
        o->ptlLast.y = y;
        o->bAfterMove = TRUE;
        return TRUE;
    }
    POINTL A = o->ptlLast, B = {x, y};
    LONG dx = x - A.x, dy = y - A.y;
    if (dx == 0 && dy == 0) {
        if (o->bAfterMove) {
            POINTL off = {SIN_CAL(o->lHalf, o->lPrevDir), -COS_CAL(o->lHalf, o->lPrevDir)};
            LonePiece(o, A, B, o->lPrevDir, off, clip, color);
        }
        return TRUE;
    }
    LONG a = IATAN2(dy, dx);
    POINTL off = {SIN_CAL(o->lHalf, a), -COS_CAL(o->lHalf, a)};
    if (o->usJoin < OL_JOIN_MITER || o->usJoin > OL_JOIN_BEVEL) {
        LonePiece(o, A, B, a, off, clip, color);
    } else if (!o->bHaveSeg) {
        o->cPoints = 0;
        AddCap(o, A, a, off, TRUE, FALSE);
        o->bHaveSeg = TRUE;
        o->ptlPrevA = A;
    } else if (AngleDiff(o->lPrevDir, a) == 0) {
        // Straight on: the piece goes on.
    } else {
        Join(o, a, off, dx, dy, clip, color);
        o->ptlPrevA = A;
    }
    if (o->usJoin >= OL_JOIN_MITER && o->usJoin <= OL_JOIN_BEVEL) o->ptlPrevB = B;
    o->lPrevDir = a;
    o->ptlPrevOff = off;
    o->ptlLast = B;
    o->bAfterMove = FALSE;
    return TRUE;
}

void CloseDisp(OUTLINE* o, const RECTL* clip, const BYTE* color, BOOL closed)
{
    if (!closed) laout_1(o, clip, color);
    o->pptBuf = nullptr;
    o->bHaveSeg = FALSE;
}

// The first of the n points of a closed outline at which its direction turns
// (0 when it never does), judged by the angles plotd2 compares.
static LONG StartCorner(LONG n, const POINTL* pts)
{
    for (LONG k = 0; k < n; k++) {
        const POINTL& a = pts[(k + n - 1) % n];
        const POINTL& b = pts[k];
        const POINTL& c = pts[(k + 1) % n];
        if ((a.x == b.x && a.y == b.y) || (b.x == c.x && b.y == c.y)) continue;
        if (AngleDiff(IATAN2(b.y - a.y, b.x - a.x), IATAN2(c.y - b.y, c.x - b.x)) != 0) return k;
    }
    return 0;
}

void OutlinePolyline(OUTLINE* o, LONG count, const POINTL* pts, const RECTL* clip, const BYTE* color)
{
    if (count < 1 || !o->pptBuf) return;
    BOOL closed = count > 2 && pts[count - 1].x == pts[0].x && pts[count - 1].y == pts[0].y;
    o->bClosed = closed;
    o->bSkipFill = closed;
    if (!closed) {
        plotd2(o, pts[0].x, pts[0].y, FALSE, clip, color);
        for (LONG i = 1; i < count; i++) plotd2(o, pts[i].x, pts[i].y, TRUE, clip, color);
        if (count == 1) plotd2(o, pts[0].x, pts[0].y, TRUE, clip, color);
        laout_1(o, clip, color);
        return;
    }
    // The outline starts at a corner: where the path goes straight on through
    // its first point, the piece skipped at the start would reach past the
    // closing join and never be filled.
    LONG n = count - 1, s = StartCorner(n, pts);
    auto P = [&](LONG i) -> const POINTL& { return pts[(s + i) % n]; };
    plotd2(o, P(n - 1).x, P(n - 1).y, FALSE, clip, color);
    plotd2(o, P(0).x, P(0).y, TRUE, clip, color);
    for (LONG i = 1; i <= n; i++) plotd2(o, P(i).x, P(i).y, TRUE, clip, color);
    plotd2(o, P(1).x, P(1).y, TRUE, clip, color);
    // The piece after the closing join is the first segment once more, already filled.
    o->cPoints = 0;
    o->bHaveSeg = FALSE;
    o->bSkipFill = FALSE;
}
