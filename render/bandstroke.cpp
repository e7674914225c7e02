// OutputRasterrize and its helpers: the stroke's width, caps, joins and line
// type from the engine's attributes, the path walked into band dots (wide
// arithmetic, clipped to a guard window before narrowing), and each
// collected sub-path drawn by width.
#include "render/bandstroke.h"

#include <cmath>
#include <cstdlib>

#include "lib/kvsys.h"
#include "render/cmdform.h"
#include "render/pdev.h"
#include "render/pens.h"
#include "render/raster/colormap.h"
#include "render/raster/linetype.h"
#include "render/raster/outline.h"
#include "render/raster/rasterctx.h"
#include "render/raster/wideline.h"

// Far points are clipped to the band grown by this many dots, so that the
// outliner's coordinates (dots x 100) and their differences keep to 32 bits.
#define STROKE_GUARD (1 << 22)
#define STROKE_BEZIER_STEPS_MAX 64
#define STROKE_COSMETIC_UNIT 25   // cosmetic style units: dmPrintQuality / 25 dots
#define STROKE_STYLE_LOCAL 16     // style entries kept on the stack; longer styles take engine memory
#define STROKE_OUTLINE_LOCAL 256  // sub-path points kept on the stack for the outliner

void BandTargetOf(PDEV* pdev, BANDTARGET* t)
{
    t->cx = pdev->cxBand;
    t->cy = pdev->cyBand;
    t->cjRow = pdev->cjBandRow;
    t->cPlanes = pdev->cPlanes;
    for (int p = 0; p < BAND_PLANES_MAX; p++) t->pjPlane[p] = pdev->pjPlane[p];
    t->bBytePlanes = pdev->dm.dmExtra.Dithering == RASTER_DITHER_DIFFUSION;
    // A null pulRgb sends the drawing code to the ink planes with MapRGB values; otherwise it
    // writes blue, green, red colours.
    t->pulRgb = pdev->dm.dmExtra.DriverUses == RASTER_USES_CAD ? nullptr : pdev->pulRgbBand;
    t->pMatrix = pdev->DitherMatrix;
    // One zero entry anywhere in the dither matrix clears the flag.
    t->bNoZeroThreshold = TRUE;
    for (int i = 0; i < BAND_MATRIX_SIZE * BAND_MATRIX_SIZE; i++)
        if (pdev->DitherMatrix[i / BAND_MATRIX_SIZE][i % BAND_MATRIX_SIZE] == 0) t->bNoZeroThreshold = FALSE;
}

LONG LineAutoCalc(PDEV* pdev, LONG pitch, LONG width100)
{
    LONG dpi = pdev->RasterDpi > 0 ? pdev->RasterDpi : 1;
    // The automatic pitch grows with the line width. At 600 dpi, width100 = 100 and pitch 1, f is
    // 423.3, then 1903.8, then 45.47, which gives 45 dots.
    if (pdev->dm.dmExtra.LineScaleAuto) {
        float f = (float)width100 * 10.0f * 254.0f / (float)dpi;
        f = ((f - 1000.0f) * 2.0f / 3.0f + 4000.0f) / 4.0f * (float)pitch + 999.9f;
        f = (f * (float)dpi / 254.0f + 50.0f) / 100.0f;
        return (LONG)f;
    }
    // The pitch counts millimetres here: 1 at 600 dpi is 600 * 10 / 254, a little under 24 dots.
    return EngMulDiv(dpi * pitch, 10, 254);
}

// |v x eM11| of the transform (1 without one), rounded.
static LONG Transformed(XFORMOBJ* pxo, float v)
{
    float m = 1.0f;
    XFORML xf;
    // Only the horizontal scale is used. The sign is dropped at the end, so a mirroring transform
    // still gives a positive length.
    if (pxo && XFORMOBJ_iGetXform(pxo, &xf) != GX_IDENTITY) m = xf.eM11;
    return (LONG)(std::fabs(v * m) + 0.5f);
}

// The width goes both ways: a value already set by the pen wins, and zero is filled in from the
// engine's attributes or, for cosmetic lines, with 1.
BOOL bGetLineAttrs(PDEV* pdev, XFORMOBJ* pxo, LINEATTRS* pla, LONG* width, USHORT* join, USHORT* cap, LONG* miter,
                   USHORT* type, LONG* pitch)
{
    if (!pla || (pla->fl & LA_STARTGAP)) return FALSE;
    *join = pla->iJoin == JOIN_BEVEL ? 5 : pla->iJoin == JOIN_MITER ? 1 : 4;
    *cap = pla->iEndCap == ENDCAP_SQUARE ? 2 : pla->iEndCap == ENDCAP_BUTT ? 1 : 4;
    LONG q = pdev->dm.dmPublic.dmPrintQuality > 0 ? pdev->dm.dmPublic.dmPrintQuality : 1;
    if (pla->fl & LA_GEOMETRIC) {
        // The ratio is a whole-number division: a raster of 1200 dpi over a print quality of 600
        // doubles the width.
        LONG w = Transformed(pxo, pla->elWidth.e) * (pdev->RasterDpi / q);
        if (*width == 0) *width = w;
        // Computed wide and limited to a LONG, then divided by 100 below, which leaves hundredths
        // of a dot to match the width given to the outliner. A limit of 10 with a width of 4 gives
        // 400000, then 4000, or 40 dots.
        LONGLONG m = (LONGLONG)Transformed(pxo, pla->eMiterLimit) * *width * 10000;
        if (m == 0) m = STROKE_MITER_DEFAULT;
        if (m > 0x7FFFFFFFLL) m = 0x7FFFFFFFLL;
        *miter = (LONG)m;
    } else {
        if (*width == 0) *width = 1;
        *miter = STROKE_MITER_DEFAULT;
    }
    *miter /= 100;

    BOOL hpgl2 = (pdev->dm.dmExtra.OptionFlags & OF_HPGL2) != 0;
    BOOL autoScale = pdev->dm.dmExtra.LineScaleAuto != 0;
    int slot = -1, hType = 0;
    LONG autoPitch = 0;
    // The line type is chosen by the number of style entries, not by their exact lengths. Two
    // entries are also told apart by whether the gap is shorter than the dash; counts not listed
    // are cut into dashes by the engine's own style.
    switch (pla->cstyle) {
    case 0:
        break;
    case 2: {
        BOOL shorter = pla->pstyle && pla->pstyle[1].l < pla->pstyle[0].l;
        // Style entries are floats for geometric lines and integers for cosmetic ones, so the
        // comparison above does not hold for geometric lines and is made again.
        if (pla->pstyle && (pla->fl & LA_GEOMETRIC))
            shorter = Transformed(pxo, pla->pstyle[1].e) < Transformed(pxo, pla->pstyle[0].e);
        slot = shorter ? 1 : 0, hType = shorter ? 3 : 2, autoPitch = shorter ? 4 : 1;
        break;
    }
    case 4:
        slot = 2, hType = 5, autoPitch = 12;
        break;
    case 6:
        slot = 3, hType = 6, autoPitch = 12;
        break;
    case 8:
        slot = 0, hType = 2, autoPitch = 1;
        break;
    default:
        slot = -2;
        break;
    }
    LONG t = 0, p = 0;
    if (slot == -2) {
        t = STROKE_TYPE_ENGINE;
    } else if (slot >= 0) {
        // HP-GL/2 output uses the fixed type numbers set above; otherwise the type comes from the
        // print settings.
        t = hpgl2 ? hType : pdev->dm.dmExtra.LineType[slot];
        p = autoScale ? autoPitch : pdev->dm.dmExtra.LineScale[slot];
    }
    // A type without a pitch has no dash length, so the line is drawn solid.
    if (t != 0 && t != STROKE_TYPE_ENGINE && p == 0) t = 0;
    // A negative pitch is turned positive, and a negative type with it. A negative type beside a
    // positive pitch stays: it travels as a USHORT, and OutputRasterrize casts it back to SHORT,
    // so -3 passes as 0xFFFD and returns as -3.
    if (p < 0) {
        p = -p;
        if (t < 0) t = -t;
    }
    *type = (USHORT)t;
    *pitch = t == STROKE_TYPE_ENGINE ? 0 : LineAutoCalc(pdev, p, *width * 100);
    return TRUE;
}

void doPolyline(PDEV* pdev, const BANDTARGET* t, LONG count, const POINTL* points, const BYTE* color, LONG width,
                const RECTL* clip1, const RECTL* clip2, const RECTL* clip3, BOOL bDouble)
{
    if (width >= 2) {
        doWideline(t, count, points, color, width, clip1, clip3);
        return;
    }
    (void)pdev;
    for (LONG i = 0; i + 1 < count; i++) {
        POINTL a = points[i], b = points[i + 1];
        // The unclipped ends are kept because doClip changes a and b, and the second line needs
        // its direction and its own clipping from the full segment.
        POINTL a2 = a, b2 = b;
        if (doClip(clip1, &a, &b)) {
            // The line routines are given the upper end first. Swapping after the clip keeps the
            // deltas in step with the new ends.
            if (b.y < a.y) {
                POINTL s = a;
                a = b;
                b = s;
            }
            if (t->pulRgb)
                doRgb1line(t, b.x - a.x, b.y - a.y, a.x, a.y, b.x, b.y, color);
            else
                do1line(t, b.x - a.x, b.y - a.y, a.x, a.y, b.x, b.y, color);
        }
        if (!bDouble) continue;
        LONG dx = b2.x - a2.x, dy = b2.y - a2.y;
        LONG ox = 0, oy = 0;
        // The second line lies one dot to the right of the direction of travel: below a line going
        // right, above one going left, on the left of one going down. Drawing the same segment
        // backwards therefore thickens the other side.
        if (std::labs(dx) > std::labs(dy))
            oy = dx >= 0 ? 1 : -1;
        else
            ox = dy >= 0 ? -1 : 1;
        a2.x += ox, a2.y += oy, b2.x += ox, b2.y += oy;
        if (!doClip(clip2, &a2, &b2)) continue;
        if (b2.y < a2.y) {
            POINTL s = a2;
            a2 = b2;
            b2 = s;
        }
        if (t->pulRgb)
            doRgb1line(t, b2.x - a2.x, b2.y - a2.y, a2.x, a2.y, b2.x, b2.y, color);
        else
            do1line(t, b2.x - a2.x, b2.y - a2.y, a2.x, a2.y, b2.x, b2.y, color);
    }
}

// Cuts one collected sub-path into dashes, adding them to out as moves and draws. On FALSE nothing
// has been added. The style position starts afresh for each call and so for each sub-path.
BOOL bGetGeometricOrCosmeticLines(PDEV* pdev, XFORMOBJ* pxo, LINEATTRS* pla, LONG count, const POINTL* points,
                                  POINTLIST* out)
{
    if (!pla || pla->cstyle == 0 || !pla->pstyle) return FALSE;
    LONG local[STROKE_STYLE_LOCAL];
    LONG* style = pla->cstyle <= STROKE_STYLE_LOCAL ? local : (LONG*)KvAllocMem(pla->cstyle * sizeof(LONG));
    if (!style) return FALSE;
    // A print quality of 600 makes one cosmetic style unit 24 dots.
    LONG unit = pdev->dm.dmPublic.dmPrintQuality / STROKE_COSMETIC_UNIT;
    LONGLONG total = 0;
    for (ULONG i = 0; i < pla->cstyle; i++) {
        style[i] = (pla->fl & LA_GEOMETRIC) ? Transformed(pxo, pla->pstyle[i].e) : pla->pstyle[i].l * unit;
        if (style[i] < 0) style[i] = 0;
        total += style[i];
    }
    const RECTL* win = &pdev->rclStyleBand;
    // This case must be settled first: with a total of zero the modulo below would divide by zero.
    if (total <= 0) {
        // A style of no length draws solid.
        for (LONG i = 0; i < count; i++) plotd(out, points[i].x, points[i].y, i > 0, win);
        if (style != local) KvFreeMem(style);
        return TRUE;
    }
    LONGLONG pos = 0;
    plotd(out, points[0].x, points[0].y, FALSE, win);
    for (LONG s = 0; s + 1 < count; s++) {
        LONG x0 = points[s].x, y0 = points[s].y, x1 = points[s + 1].x, y1 = points[s + 1].y;
        LONG dx = x1 - x0, dy = y1 - y0;
        LONG adx = std::labs(dx), ady = std::labs(dy);
        LONG major = adx > ady ? adx : ady;
        // Enter the style at pos mod total.
        LONGLONG off = pos % total;
        ULONG k = 0;
        while (off >= style[k]) {
            off -= style[k];
            k = (k + 1) % pla->cstyle;
        }
        LONG left = (LONG)(style[k] - off);
        BOOL dash = (k % 2) == 0;
        LONG sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        LONG x = x0, y = y0, err = 0;
        // Steps one dot at a time along the longer axis, while err decides when the shorter one
        // moves. Style lengths are thus counted in steps of the longer axis, not in true length.
        for (LONG i = 1; i <= major; i++) {
            if (adx > ady) {
                x += sx;
                err += ady;
                if (err > adx) y += sy, err -= adx;
            } else {
                y += sy;
                err += adx;
                if (err > ady) x += sx, err -= ady;
            }
            // A change that falls on the last step is left alone: the end point is plotted below,
            // and the next segment finds the new entry from pos. The end of a dash is plotted as a
            // draw, the end of a gap as a move.
            if (--left <= 0 && i < major) {
                plotd(out, x, y, dash, win);
                do {
                    k = (k + 1) % pla->cstyle;
                } while (style[k] == 0 && ((k % 2) == 0) == dash);
                dash = (k % 2) == 0;
                left = style[k];
            }
        }
        // Uses the exact end point, as the stepped x and y can be one dot short on the minor axis.
        plotd(out, x1, y1, dash, win);
        pos += major;
    }
    if (style != local) KvFreeMem(style);
    return TRUE;
}

// ---------------------------------------------------------------- path walk

struct STROKEWALK {
    PDEV* pdev;
    // Points into the device's line state, so the walk and the device share the current point, pen
    // colour and width.
    LSCTX ls;
    POINTLIST* pl;
    SHORT type;
    LONG pitch, width;
    ULONG color;
    // Origin offset in page dots and scale in percent, applied by ToBand in that order.
    LONGLONG ox, oy, scale;
    RECTL guard;      // far-point window in band dots
    LONGLONG px, py;  // previous point, band dots
    BOOL bHavePrev;
    BOOL bNeedMove;  // the previous point was cut away: the next visible point is a move
};

// A 28.4 point in band dots, wide.
static void ToBand(const STROKEWALK* w, POINTFIX p, LONGLONG* x, LONGLONG* y)
{
    *x = (((LONGLONG)(p.x >> 4) + w->ox) * w->scale) / 100 - w->pdev->rclBand.left;
    *y = (((LONGLONG)(p.y >> 4) - w->oy) * w->scale) / 100 - w->pdev->rclBand.top;
}

// Clips the wide segment to the guard window; FALSE when it misses it.
static BOOL ClipWide(const RECTL* g, LONGLONG* x0, LONGLONG* y0, LONGLONG* x1, LONGLONG* y1)
{
    for (int pass = 0; pass < 4; pass++) {
        auto code = [&](LONGLONG x, LONGLONG y) {
            return (x < g->left ? 1 : 0) | (x > g->right ? 2 : 0) | (y < g->top ? 4 : 0) | (y > g->bottom ? 8 : 0);
        };
        int c0 = code(*x0, *y0), c1 = code(*x1, *y1);
        if (!(c0 | c1)) return TRUE;
        // Both ends lie beyond the same edge, so no part of the segment can be inside.
        if (c0 & c1) return FALSE;
        LONGLONG* px = c0 ? x0 : x1;
        LONGLONG* py = c0 ? y0 : y1;
        LONGLONG qx = c0 ? *x1 : *x0, qy = c0 ? *y1 : *y0;
        int c = c0 ? c0 : c1;
        double fx = (double)*px, fy = (double)*py, dx = (double)(qx - *px), dy = (double)(qy - *py);
        // The divisor cannot be zero: the other end is not beyond this edge, or the test above
        // would have returned. With a left edge of -100, the segment (-300, 0) to (100, 200) has
        // its first end moved to (-100, 100).
        if (c & 1) {
            fy += dy * ((double)g->left - fx) / dx, fx = g->left;
        } else if (c & 2) {
            fy += dy * ((double)g->right - fx) / dx, fx = g->right;
        } else if (c & 4) {
            fx += dx * ((double)g->top - fy) / dy, fy = g->top;
        } else {
            fx += dx * ((double)g->bottom - fy) / dy, fy = g->bottom;
        }
        *px = (LONGLONG)std::llround(fx);
        *py = (LONGLONG)std::llround(fy);
    }
    return FALSE;
}

// The first point of a sub-path: the line type restarts (or goes on at the last point drawn).
static void WalkStart(STROKEWALK* w, LONGLONG x, LONGLONG y)
{
    w->px = x, w->py = y;
    w->bHavePrev = TRUE;
    // Nothing is plotted yet. The move is made when a visible segment follows, so a sub-path of a
    // single point leaves no output.
    w->bNeedMove = TRUE;
}

static void WalkMoveTo(STROKEWALK* w, LONG x, LONG y)
{
    if (InitLineStyled(&w->ls, x, y, w->type, w->pitch, w->color, w->width))
        plotd(w->pl, x, y, FALSE, nullptr);
    else
        plotc(&w->ls, w->pl, x, y, FALSE, FALSE);
    // Recorded by hand because WalkLineTo compares its next start with this point to decide
    // whether a new move is needed.
    w->ls.ls->ptlCur.x = x;
    w->ls.ls->ptlCur.y = y;
}

static void WalkLineTo(STROKEWALK* w, LONGLONG x, LONGLONG y)
{
    LONGLONG x0 = w->px, y0 = w->py, x1 = x, y1 = y;
    // The unclipped end becomes the previous point before any clipping, so the next segment keeps
    // its true slope even when this one is cut or missed.
    w->px = x, w->py = y;
    if (!ClipWide(&w->guard, &x0, &y0, &x1, &y1)) {
        w->bNeedMove = TRUE;
        return;
    }
    if (w->bNeedMove || x0 != w->ls.ls->ptlCur.x || y0 != w->ls.ls->ptlCur.y) WalkMoveTo(w, (LONG)x0, (LONG)y0);
    // When the far end was cut, the pen stops at the guard edge and not at the real point, so the
    // next visible segment must begin with a move.
    w->bNeedMove = (x1 != x || y1 != y);
    plotc(&w->ls, w->pl, (LONG)x1, (LONG)y1, TRUE, TRUE);
}

static void WalkBezier(STROKEWALK* w, const LONGLONG* bx, const LONGLONG* by)
{
    double len = std::fabs((double)(bx[1] - bx[0])) + std::fabs((double)(by[1] - by[0])) +
                 std::fabs((double)(bx[2] - bx[1])) + std::fabs((double)(by[2] - by[1])) +
                 std::fabs((double)(bx[3] - bx[2])) + std::fabs((double)(by[3] - by[2]));
    // About one segment for each 4 dots along the control points: a length of 100 gives 25
    // segments, and 1000 would give 250 but is held to 64.
    int n = (int)(len / 4);
    if (n < 2) n = 2;
    if (n > STROKE_BEZIER_STEPS_MAX) n = STROKE_BEZIER_STEPS_MAX;
    // Starts at 1 because the curve's first point is already the previous point. At i = n the
    // weights are 0, 0, 0 and 1, so the curve ends exactly on its last control point.
    for (int i = 1; i <= n; i++) {
        double t = (double)i / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        WalkLineTo(w, std::llround(a * bx[0] + b * bx[1] + c * bx[2] + d * bx[3]),
                   std::llround(a * by[0] + b * by[1] + c * by[2] + d * by[3]));
    }
}

// Reads the path sub-path by sub-path into the point list; FALSE on a path it cannot walk.
static BOOL WalkPath(STROKEWALK* w, PATHOBJ* ppo)
{
    PATHDATA pd;
    BOOL more;
    // The start point and the open flag outlive a batch: a sub-path may span several, and the
    // closing line needs the start from the first.
    LONGLONG sx = 0, sy = 0;
    BOOL open = FALSE;
    PATHOBJ_vEnumStart(ppo);
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        ULONG i = 0;
        // In a do loop this jumps to the condition, so an empty batch does not end the walk while
        // more are to come.
        if (pd.count == 0) continue;
        if (pd.flags & PD_BEGINSUBPATH) {
            ToBand(w, pd.pptfx[0], &sx, &sy);
            WalkStart(w, sx, sy);
            open = TRUE;
            i = 1;
        }
        if (!open) continue;
        if (pd.flags & PD_BEZIERS) {
            // Each three points continue from the last point drawn. Points left over from an
            // incomplete group are joined by straight lines in the loop below.
            for (; i + 3 <= pd.count; i += 3) {
                LONGLONG bx[4], by[4];
                bx[0] = w->px, by[0] = w->py;
                for (int k = 0; k < 3; k++) ToBand(w, pd.pptfx[i + k], &bx[k + 1], &by[k + 1]);
                WalkBezier(w, bx, by);
            }
        }
        for (; i < pd.count; i++) {
            LONGLONG x, y;
            ToBand(w, pd.pptfx[i], &x, &y);
            WalkLineTo(w, x, y);
        }
        if (pd.flags & PD_CLOSEFIGURE) WalkLineTo(w, sx, sy);
        if (pd.flags & PD_ENDSUBPATH) open = FALSE;
    } while (more);
    return TRUE;
}

#define STROKE_CLIPLINE_RUNS 64
// CLIPLINE itself ends with one RUN, so the buffer holds 65 in all, which is the limit of the loop
// over the runs.
struct CLIPLINEBUF {
    CLIPLINE cl;
    RUN more[STROKE_CLIPLINE_RUNS];
};

// With a complex clip: each visible run of each line becomes a move and a draw.
static BOOL WalkClipLines(STROKEWALK* w, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, LINEATTRS* pla)
{
    PATHDATA pd;
    // A first pass over the path looks for curves, which are refused before anything is collected.
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        if (pd.flags & PD_BEZIERS) return FALSE;
    } while (more);
    CLIPLINEBUF buf;
    PATHOBJ_vEnumStartClipLines(ppo, pco, pso, pla);
    do {
        more = PATHOBJ_bEnumClipLines(ppo, sizeof buf, &buf.cl);
        LONG ax = buf.cl.ptfxA.x >> 4, ay = buf.cl.ptfxA.y >> 4, bx = buf.cl.ptfxB.x >> 4, by = buf.cl.ptfxB.y >> 4;
        LONG dx = bx - ax, dy = by - ay;
        // Run positions count dots along the longer axis, and the other coordinate is found by
        // proportion. From (0, 0) to (10, 5), a run from 4 to 8 becomes (4, 2) to (8, 4). The
        // results are shifted back to 28.4 because ToBand expects that form.
        BOOL xMajor = std::labs(dx) >= std::labs(dy);
        LONG len = xMajor ? std::labs(dx) : std::labs(dy);
        for (ULONG r = 0; r < buf.cl.c && r < STROKE_CLIPLINE_RUNS + 1; r++) {
            LONG s = buf.cl.arun[r].iStart, e = buf.cl.arun[r].iStop;
            POINTFIX p0, p1;
            if (xMajor) {
                LONG sg = dx < 0 ? -1 : 1;
                p0.x = (ax + sg * s) << 4, p0.y = (ay + (len ? EngMulDiv(dy, s, len) : 0)) << 4;
                p1.x = (ax + sg * e) << 4, p1.y = (ay + (len ? EngMulDiv(dy, e, len) : 0)) << 4;
            } else {
                LONG sg = dy < 0 ? -1 : 1;
                p0.y = (ay + sg * s) << 4, p0.x = (ax + (len ? EngMulDiv(dx, s, len) : 0)) << 4;
                p1.y = (ay + sg * e) << 4, p1.x = (ax + (len ? EngMulDiv(dx, e, len) : 0)) << 4;
            }
            LONGLONG x, y;
            ToBand(w, p0, &x, &y);
            WalkStart(w, x, y);
            ToBand(w, p1, &x, &y);
            WalkLineTo(w, x, y);
        }
    } while (more);
    return TRUE;
}

// ---------------------------------------------------------------- drawing

static void Widen(RECTL* r, LONG d) { r->left -= d, r->top -= d, r->right += d, r->bottom += d; }

// Intersects in place. Without overlap the result is turned inside out, not set to empty.
static void Cut(RECTL* r, const RECTL* by)
{
    if (by->left > r->left) r->left = by->left;
    if (by->top > r->top) r->top = by->top;
    if (by->right < r->right) r->right = by->right;
    if (by->bottom < r->bottom) r->bottom = by->bottom;
}

BOOL OutputRasterrize(PDEV* pdev, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, LINEATTRS* pla,
                      RECTL* prclClip, RECTL* prclBounds, ULONG color)
{
    ULONG c = color;
    if (!ps_setrgbcolor(pdev, &c)) return TRUE;
    // The pen width is in hundredths of a millimetre, 2540 to the inch, and is rounded: 35 at 600
    // dpi gives 22270 / 2540 = 8 dots. Zero is left for bGetLineAttrs to fill in.
    LONG width = (LONG)(((LONGLONG)pdev->RasterDpi * pdev->cgs.lPenWidth + 1270) / 2540);
    // Read from the device state after ps_setrgbcolor has run, not from the argument.
    ULONG rgb = pdev->cgs.ulColor;
    USHORT join, cap, type;
    LONG miter, pitch;
    if (!bGetLineAttrs(pdev, pxo, pla, &width, &join, &cap, &miter, &type, &pitch)) return TRUE;
    BOOL bDouble = (pdev->dm.dmExtra.OptionFlags & OF_WideLine) && width == 1;

    // Clip rectangles in band dots.
    LONG bl = pdev->rclBand.left, bt = pdev->rclBand.top;
    RECTL band = {0, 0, pdev->rclBand.right - bl, pdev->rclBand.bottom - bt};
    RECTL clip1 = band, clip2 = band, clip3;
    if (prclClip) {
        RECTL c1 = {prclClip->left - bl, prclClip->top - bt, prclClip->right - bl, prclClip->bottom - bt};
        // The stroke stays inside the clip: wide lines fill spans up to the right edge and rows above the
        // bottom one, 1-dot lines clip their segments against the last column and row inside.
        if (width < 2) c1.right--, c1.bottom--;
        Cut(&clip1, &c1);
        Cut(&clip2, &c1);
    }
    // clip3 is filled only when there are bounds; without them a null pointer is passed on
    // instead.
    if (prclBounds)
        clip3 = {prclBounds->left - bl, prclBounds->top - bt, prclBounds->right - bl, prclBounds->bottom - bt};
    const RECTL* pClip3 = prclBounds ? &clip3 : nullptr;

    // Colour: monochrome without halftone keeps white and makes every other colour black.
    if (pdev->dm.dmExtra.PrintMethod != 0 && !(pdev->dm.dmExtra.OptionFlags & OF_Halftone))
        rgb = (rgb & 0xFFFFFFu) == 0xFFFFFFu ? 0xFFFFFFu : 0;
    BYTE bgr[3] = {(BYTE)rgb, (BYTE)(rgb >> 8), (BYTE)(rgb >> 16)};
    BANDTARGET t;
    BandTargetOf(pdev, &t);
    BYTE inks[MAP_PLANES] = {BAND_WHITE, BAND_WHITE, BAND_WHITE, BAND_WHITE};
    const BYTE* col = bgr;
    if (!t.pulRgb) {
        MapRGB(pdev, bgr, inks);
        col = inks;
    }

    POINTLIST pl = {}, styled = {};
    STROKEWALK w = {};
    w.pdev = pdev;
    w.ls.ls = &pdev->cgs.ls;
    w.ls.pulColor = &pdev->cgs.ulPenSent;
    w.ls.plWidth = &pdev->cgs.lWidthSent;
    w.ls.bHpgl2 = (pdev->dm.dmExtra.OptionFlags & OF_HPGL2) != 0;
    w.ls.prclStyle = &pdev->rclStyleBand;
    w.pl = &pl;
    // With an engine style the path is first collected solid, and the dashes are cut from the
    // collected points afterwards.
    w.type = type == STROKE_TYPE_ENGINE ? 0 : (SHORT)type;
    w.pitch = type == STROKE_TYPE_ENGINE ? 0 : pitch;
    w.width = width;
    w.color = rgb;
    LONG ox, oy;
    GetOriginOffset(pdev, &ox, &oy);
    w.ox = ox, w.oy = oy;
    w.scale = pdev->RasterScale;
    w.guard = band;
    Widen(&w.guard, STROKE_GUARD);

    BOOL ok = (pco && pco->iDComplexity == DC_COMPLEX) ? WalkClipLines(&w, pso, ppo, pco, pla) : WalkPath(&w, ppo);
    // Must come before the counts are read, as it completes the last sub-path.
    closeplotd(&pl);
    if (!ok || pl.cPoly == 0) {
        PointPoly(&pl, 0, 0, PP_FREE);
        return ok;
    }
    if (type == STROKE_TYPE_ENGINE) {
        LONG i = 0;
        BOOL made = FALSE;
        // The points of all sub-paths lie end to end, so i moves on by each count to the start of
        // the next one.
        for (LONG s = 0; s < pl.cPoly; s++) {
            if (bGetGeometricOrCosmeticLines(pdev, pxo, pla, pl.pcPoly[s], pl.pptl + i, &styled)) made = TRUE;
            i += pl.pcPoly[s];
        }
        if (made) {
            closeplotd(&styled);
            PointPoly(&pl, 0, 0, PP_FREE);
            // The point memory passes from styled to pl. Clearing styled keeps the two releases at
            // the end from freeing the same memory twice.
            pl = styled;
            styled = {};
        }
    }

    // Thinner strokes are drawn segment by segment in whole dots; from this width on, the outliner
    // applies caps, joins and the miter limit in hundredths of a dot.
    if (width < STROKE_OUTLINE_WIDTH) {
        LONG i = 0;
        for (LONG s = 0; s < pl.cPoly; s++) {
            doPolyline(pdev, &t, pl.pcPoly[s], pl.pptl + i, col, width, &clip1, &clip2, pClip3, bDouble);
            i += pl.pcPoly[s];
        }
    } else {
        OUTLINE o = {};
        if (InitLineAttribute(&o, &t, width * 100, cap, join, miter, FALSE)) {
            // Points x 100 of one sub-path at a time: as many as the longest holds.
            LONG most = 0;
            for (LONG s = 0; s < pl.cPoly; s++)
                if (pl.pcPoly[s] > most) most = pl.pcPoly[s];
            POINTL local[STROKE_OUTLINE_LOCAL];
            POINTL* buf = most <= STROKE_OUTLINE_LOCAL ? local : (POINTL*)KvAllocMem(sizeof(POINTL) * (ULONG)most);
            if (buf) {
                LONG i = 0;
                for (LONG s = 0; s < pl.cPoly; s++) {
                    for (LONG k = 0; k < pl.pcPoly[s]; k++) {
                        // The guard keeps points within about 2^22 dots of the band, so the
                        // product stays near 419 million, well inside a LONG.
                        buf[k].x = pl.pptl[i + k].x * 100;
                        buf[k].y = pl.pptl[i + k].y * 100;
                    }
                    OutlinePolyline(&o, pl.pcPoly[s], buf, &clip1, col);
                    i += pl.pcPoly[s];
                }
                if (buf != local) KvFreeMem(buf);
            }
            // Runs once after the last sub-path, and also when the point buffer could not be
            // allocated, to finish what InitLineAttribute set up.
            CloseDisp(&o, &clip1, col, TRUE);
        }
    }
    PointPoly(&pl, 0, 0, PP_FREE);
    PointPoly(&styled, 0, 0, PP_FREE);
    return TRUE;
}
