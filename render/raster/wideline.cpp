// Wide lines of 2 to 5 dots: the body of each segment as runs of columns
// (x-major) or rows (y-major) with square-cut ends, then a disc on each end.
#include "render/raster/wideline.h"

#include <cmath>

#include "platform/nt/winddi.h"

#define WIDE_SQRT2 1.41421356f

// Truncation towards zero.
static LONG Whole(float v) { return (LONG)v; }

BOOL doWideLineToScanLine(const BANDTARGET* t, LONG x0, LONG x1, LONG y, const RECTL* clip, const BYTE* color)
{
    if (x1 < x0) return FALSE;
    POINTL a = {x0, y}, b = {x1 + 1, y};
    if (!doClip(clip, &a, &b)) return FALSE;
    if (b.x <= a.x) return FALSE;
    LONG spans[4] = {0, y, a.x, b.x};
    doScanline(t, color, 2, spans, BOP_COPY);
    return TRUE;
}

struct WIDECTX {
    const BANDTARGET* t;
    const BYTE* color;
    const RECTL* clip1;
};

// Fills rows r1 to r2 over columns c1 to c2, both included.
static void FillRows(const WIDECTX* w, LONG r1, LONG r2, LONG c1, LONG c2)
{
    if (c1 > c2) return;
    for (LONG r = r1; r <= r2; r++) {
        if (r < w->clip1->top || r >= w->clip1->bottom) continue;
        doWideLineToScanLine(w->t, c1, c2, r, w->clip1, w->color);
    }
}

// Span between two columns in either order.
static void FillBetween(const WIDECTX* w, LONG r, LONG c1, LONG c2)
{
    if (c1 <= c2)
        FillRows(w, r, r, c1, c2);
    else
        FillRows(w, r, r, c2, c1);
}

// The x-major cut data of a segment.
struct XCUT {
    LONG xu, yu, xd, yd;
    LONG cutU, cutD;  // cut columns
    BOOL bLeftIsU;    // U is the left end (the line descends to the right)
};

// Removes an end's cut rows from a run [top, bottom]: U keeps rows from yu, D rows to yd.
static void RemoveCut(const XCUT* c, BOOL bU, LONG* top, LONG* bottom)
{
    if (bU)
        *top = c->yu;
    else
        *bottom = c->yd;
}

// Draws one x-major run from s to t over rows top to bottom; useLeft and
// useRight say which end's cut column is tested (steps 1 and 2).
static void DrawRun(const WIDECTX* w, const XCUT* c, LONG s, LONG t, LONG top, LONG bottom, BOOL useLeft, BOOL useRight)
{
    BOOL leftU = c->bLeftIsU;
    if (useLeft) {
        LONG cL = leftU ? c->cutU : c->cutD;
        if (s < cL && cL < t) {
            LONG tp = top, bt = bottom;
            RemoveCut(c, leftU, &tp, &bt);
            FillRows(w, tp, bt, s, cL);
            s = cL;
        } else if (t < cL) {
            RemoveCut(c, leftU, &top, &bottom);
        }
    }
    if (useRight) {
        LONG cR = leftU ? c->cutD : c->cutU;
        if (s < cR && cR < t) {
            FillRows(w, top, bottom, s, cR);
            s = cR;
            RemoveCut(c, !leftU, &top, &bottom);
        } else if (cR < s) {
            RemoveCut(c, !leftU, &top, &bottom);
        }
    }
    FillRows(w, top, bottom, s, t);
}

static void XMajor(const WIDECTX* w, LONG xu, LONG yu, LONG xd, LONG yd, LONG a, LONG b, float L, LONG width, float p)
{
    float fw = (float)width;
    LONG T = Whole(fw * L / (float)a + 0.5f);
    float q = p * WIDE_SQRT2 * ((float)a / L - (float)b / L);
    LONG above = Whole((float)(T - 1) / 2.0f + q + 0.5f);
    LONG below = T - above - 1;
    float e = std::fabs(fw * (float)b / L / 2.0f);
    XCUT c;
    c.xu = xu, c.yu = yu, c.xd = xd, c.yd = yd;
    c.bLeftIsU = xu < xd;
    c.cutU = Whole((c.bLeftIsU ? (float)xu + e : (float)xu - e) + 0.5f);
    c.cutD = Whole((c.bLeftIsU ? (float)xd - e : (float)xd + e) + 0.5f);
    LONG xl = c.bLeftIsU ? xu : xd, yl = c.bLeftIsU ? yu : yd;
    LONG xr = c.bLeftIsU ? xd : xu, yr = c.bLeftIsU ? yd : yu;
    LONG stepRow = yr > yl ? 1 : (yr < yl ? -1 : 0);

    // Body.
    LONG d = 2 * b - a;
    LONG centre = yl;
    LONG s = xl;
    for (LONG x = xl; x <= xr; x++) {
        if (d < 0) {
            d += 2 * b;
            continue;
        }
        DrawRun(w, &c, s, x, centre - above, centre + below, TRUE, TRUE);
        s = x + 1;
        centre += stepRow;
        d += 2 * b - 2 * a;
    }
    if (s <= xr) DrawRun(w, &c, s, xr, centre - above, centre + below, TRUE, TRUE);

    // Extensions beyond each end, outward.
    for (int end = 0; end < 2; end++) {
        BOOL isU = end == 0;
        LONG ex = isU ? xu : xd;
        BOOL isLeft = (isU == c.bLeftIsU);
        LONG dir = isLeft ? -1 : 1;
        LONG limit;
        if (isLeft)
            limit = Whole((float)ex - e + 0.5f);
        else if (!isU && c.bLeftIsU)
            limit = Whole((float)xd + e);
        else
            limit = Whole((float)ex + e + 0.5f);
        // U keeps rows yu down to a lower edge moving up; D rows from an upper edge moving down to yd.
        LONG edge = isU ? yu + below : yd - above;
        LONG edgeStep = isU ? -1 : 1;
        LONG dd = 2 * b - a;
        LONG rs = ex;
        for (LONG x = ex; dir > 0 ? x <= limit : x >= limit; x += dir) {
            if (dd < 0) {
                dd += 2 * b;
                continue;
            }
            LONG lo = rs < x ? rs : x, hi = rs < x ? x : rs;
            LONG top = isU ? yu : edge, bottom = isU ? edge : yd;
            DrawRun(w, &c, lo, hi, top, bottom, !isLeft, isLeft);
            rs = x + dir;
            edge += edgeStep;
            dd += 2 * b - 2 * a;
        }
        if (dir > 0 ? rs <= limit : rs >= limit) {
            LONG lo = rs < limit ? rs : limit, hi = rs < limit ? limit : rs;
            FillRows(w, isU ? yu : edge, isU ? edge : yd, lo, hi);
        }
    }
}

static void YMajor(const WIDECTX* w, LONG xu, LONG yu, LONG xd, LONG yd, LONG a, LONG b, float L, LONG width, float p)
{
    float fw = (float)width;
    LONG T = Whole(fw * L / (float)b + 0.5f);
    float q = p * WIDE_SQRT2 * ((float)b / L - (float)a / L);
    LONG above = Whole((float)(T - 1) / 2.0f + q + 0.5f);
    LONG below = T - above - 1;
    float e = std::fabs(fw * (float)a / L / 2.0f);
    LONG ru = Whole((float)yu + e + 0.5f);
    LONG rd = Whole((float)yd - e + 0.5f);
    BOOL right = xu < xd;
    LONG sx = xd > xu ? 1 : (xd < xu ? -1 : 0);

    LONG d = 2 * a - b;
    LONG centre = xu;
    for (LONG y = yu; y <= yd; y++) {
        LONG c1 = centre - above, c2 = centre + below;
        if (y < ru) {
            if (right)
                c1 = c1 > xu ? c1 : xu;
            else
                c2 = c2 < xu ? c2 : xu;
        }
        if (y > rd) {
            if (right)
                c2 = c2 < xd ? c2 : xd;
            else
                c1 = c1 > xd ? c1 : xd;
        }
        FillRows(w, y, y, c1, c2);
        if (d < 0) {
            d += 2 * a;
        } else {
            centre += sx;
            d += 2 * a - 2 * b;
        }
    }
    // Beyond U, upward.
    {
        LONG lim = Whole((float)yu - e + 0.5f);
        LONG edge = right ? xu + below : xu - above;
        LONG dd = 2 * a - b;
        for (LONG y = yu; y >= lim; y--) {
            if (y < rd) FillBetween(w, y, xu, edge);
            if (dd < 0) {
                dd += 2 * a;
            } else {
                edge += right ? -1 : 1;
                dd += 2 * a - 2 * b;
            }
        }
    }
    // Beyond D, downward.
    {
        LONG lim = Whole((float)yd + e + 0.5f);
        LONG edge = right ? xd - above : xd + below;
        LONG dd = 2 * a - b;
        for (LONG y = yd; y <= lim; y++) {
            if (y > ru) FillBetween(w, y, edge, xd);
            if (dd < 0) {
                dd += 2 * a;
            } else {
                edge += right ? 1 : -1;
                dd += 2 * a - 2 * b;
            }
        }
    }
}

// A disc of radius r around (x - p, y - p).
static void Disc(const WIDECTX* w, LONG x, LONG y, float r, float p)
{
    float X = (float)x - p, Y = (float)y - p;
    LONG r1 = Whole(Y - r + 0.5f), r2 = Whole(Y + r);
    for (LONG row = r1; row <= r2; row++) {
        float dy = (float)row - Y;
        float v = r * r - dy * dy;
        float h = v > 0 ? std::sqrt(v) : 0.0f;
        FillRows(w, row, row, Whole(X - h + 0.999f), Whole(X + h));
    }
}

void doWideline(const BANDTARGET* t, LONG count, const POINTL* points, const BYTE* color, LONG width,
                const RECTL* clip1, const RECTL* clip3)
{
    WIDECTX w = {t, color, clip1};
    float p = (width % 2 == 0) ? 0.5f : 0.0f;
    float r = ((float)width - 0.5f) / 2.0f;
    for (LONG i = 0; i + 1 < count; i++) {
        POINTL p0 = points[i], p1 = points[i + 1];
        if (clip3) doClip(clip3, &p0, &p1);  // drawn from the points as left, whatever the result
        if (p1.y < p0.y) {
            POINTL s = p0;
            p0 = p1;
            p1 = s;
        }
        LONG a = p1.x - p0.x;
        if (a < 0) a = -a;
        LONG b = p1.y - p0.y;
        float L = std::sqrt((float)a * (float)a + (float)b * (float)b);
        if (a != 0 || b != 0) {
            if (b < a)
                XMajor(&w, p0.x, p0.y, p1.x, p1.y, a, b, L, width, p);
            else
                YMajor(&w, p0.x, p0.y, p1.x, p1.y, a, b, L, width, p);
        }
        Disc(&w, p0.x, p0.y, r, p);
        Disc(&w, p1.x, p1.y, r, p);
    }
}
