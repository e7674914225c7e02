// TrueType outlines of the text entry: one glyph's outline walked into moves,
// draws and curves, stroked, or filled as a solid polygon of sub-polygons
// when the settings ask for filled outlines. The forms without a curve
// command (HP-GL/2 and binary) get each curve flattened into lines here, so
// the glyph keeps its shape.
#include <cstdint>

#include "platform/nt/lasterror.h"
#include "render/areas.h"
#include "render/clipcmd.h"
#include "render/cmdform.h"
#include "render/lines.h"
#include "render/pdev.h"
#include "render/text.h"

#define FLAT_SHIFT 4  // curves are flattened in 1/256 dot: 28.4 shifted by this
#define FLAT_ONE (16 << FLAT_SHIFT)
#define FLAT_TOLERANCE (FLAT_ONE / 4)  // a control point may lie this far from the chord (a quarter dot)
#define FLAT_DEPTH 8                   // at most 2^8 lines a curve
#define FLAT_COORD_MAX (1 << 22)       // dots; farther points are held there while flattened

// A 28.4 value rounded to whole dots, and truncated.
static inline LONG RoundFix(FIX v) { return ((v >> 3) + 1) >> 1; }
static inline LONG TruncFix(FIX v) { return v >> 4; }

// The flattening state of one glyph: the origin in 28.4 and the last point drawn.
struct FLATTEN {
    PDEV* pdev;
    POINTL ptLast;
};

// A point of a curve in 1/256 dot, held inside the flattening range.
static int64_t FlatUnits(int64_t fix)
{
    const int64_t lim = (int64_t)FLAT_COORD_MAX << 4;
    if (fix > lim) fix = lim;
    if (fix < -lim) fix = -lim;
    return fix << FLAT_SHIFT;
}

// TRUE when both control points lie within the tolerance of the chord.
static BOOL bFlatEnough(const int64_t a[8])
{
    int64_t dx = a[6] - a[0], dy = a[7] - a[1];
    __int128 len2 = (__int128)dx * dx + (__int128)dy * dy;
    for (int i = 1; i <= 2; i++) {
        int64_t px = a[2 * i] - a[0], py = a[2 * i + 1] - a[1];
        if (len2 == 0) {
            __int128 d2 = (__int128)px * px + (__int128)py * py;
            if (d2 > (__int128)FLAT_TOLERANCE * FLAT_TOLERANCE) return FALSE;
            continue;
        }
        __int128 cross = (__int128)px * dy - (__int128)py * dx;
        if (cross * cross > (__int128)FLAT_TOLERANCE * FLAT_TOLERANCE * len2) return FALSE;
    }
    return TRUE;
}

// Draws the curve a (4 points in 1/256 dot) as lines by halving it.
static void FlattenCurve(FLATTEN* pf, const int64_t a[8], int depth)
{
    if (depth >= FLAT_DEPTH || bFlatEnough(a)) {
        const int64_t half = FLAT_ONE / 2;
        POINTL pt = {(LONG)((a[6] + half) >> (4 + FLAT_SHIFT)), (LONG)((a[7] + half) >> (4 + FLAT_SHIFT))};
        if (!SamePoint(&pt, &pf->ptLast)) {
            ps_cliplineto(pf->pdev, &pt);
            pf->ptLast = pt;
        }
        return;
    }
    int64_t l[8], r[8];
    for (int k = 0; k < 2; k++) {
        int64_t m01 = (a[0 + k] + a[2 + k]) / 2, m12 = (a[2 + k] + a[4 + k]) / 2, m23 = (a[4 + k] + a[6 + k]) / 2;
        int64_t m012 = (m01 + m12) / 2, m123 = (m12 + m23) / 2, mid = (m012 + m123) / 2;
        l[0 + k] = a[0 + k], l[2 + k] = m01, l[4 + k] = m012, l[6 + k] = mid;
        r[0 + k] = mid, r[2 + k] = m123, r[4 + k] = m23, r[6 + k] = a[6 + k];
    }
    FlattenCurve(pf, l, depth + 1);
    FlattenCurve(pf, r, depth + 1);
}

BOOL DrawTrueTypeGlyphs(PDEV* pdev, FONTOBJ* pfo, GLYPHPOS* pgp, XFORMOBJ* /*pxo*/)
{
    HGLYPH hg = pgp->hg;
    GLYPHDATA* pgd = nullptr;
    if (FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &hg, (PVOID*)&pgd) != 1 || !pgd || !pgd->gdf.ppo) return FALSE;
    PATHOBJ* ppo = pgd->gdf.ppo;
    CGS* pcgs = &pdev->cgs;
    POINTL org = TextOrigin(pdev, pgp);
    const FIX ofx = (FIX)((int64_t)org.x << 4), ofy = (FIX)((int64_t)org.y << 4);
    BOOL filled = (Flags(pdev) & OF_TrueTypeFilled) != 0;
    BOOL flatten = CommandForm(pdev) != CMDFORM_TEXT;
    POINTFIX fxLast = {0, 0};  // the outline's last point, 28.4 on the surface
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        PATHDATA pd;
        more = PATHOBJ_bEnum(ppo, &pd);
        const POINTFIX* p = pd.pptfx;
        ULONG n = pd.count;
        if (n && (pd.flags & PD_BEGINSUBPATH)) {
            POINTL pt = {RoundFix(p[0].x) + org.x, RoundFix(p[0].y) + org.y};
            if (filled) {
                ps_defsolidarea(pdev, &pt, (pcgs->flDraw & CGS_FLDRAW_AREA_OPEN) ? AREA_NEXT : AREA_START, FALSE);
                pcgs->flDraw |= CGS_FLDRAW_AREA_OPEN;
            } else if (pd.flags & PD_BEZIERS) {
                ps_moveto(pdev, &pt);
            } else {
                ps_clipmoveto(pdev, &pt);
            }
            pcgs->ptlStart = pt;
            fxLast = POINTFIX{p[0].x + ofx, p[0].y + ofy};
            p++;
            n--;
        }
        if (n && (pd.flags & PD_BEZIERS)) {
            if (n % 3 != 0) {
                EngSetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            for (ULONG i = 0; i < n; i += 3) {
                if (flatten) {
                    FLATTEN f = {pdev, pcgs->ptlCur};
                    int64_t a[8] = {FlatUnits(fxLast.x), FlatUnits(fxLast.y)};
                    for (int k = 0; k < 3; k++) {
                        a[2 + 2 * k] = FlatUnits((int64_t)p[i + k].x + ofx);
                        a[3 + 2 * k] = FlatUnits((int64_t)p[i + k].y + ofy);
                    }
                    FlattenCurve(&f, a, 0);
                } else {
                    POINTL c[3];
                    for (int k = 0; k < 3; k++)
                        c[k] = POINTL{TruncFix(p[i + k].x) + org.x, TruncFix(p[i + k].y) + org.y};
                    ps_curveto(pdev, &c[0], &c[1], &c[2]);
                }
                fxLast = POINTFIX{p[i + 2].x + ofx, p[i + 2].y + ofy};
            }
        } else {
            for (ULONG i = 0; i < n; i++) {
                POINTL pt = {RoundFix(p[i].x) + org.x, RoundFix(p[i].y) + org.y};
                ps_cliplineto(pdev, &pt);
                fxLast = POINTFIX{p[i].x + ofx, p[i].y + ofy};
            }
        }
        if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) ps_closepath(pdev, FALSE);
    } while (more);
    if (filled && (pcgs->flDraw & CGS_FLDRAW_AREA_OPEN)) {
        ps_defsolidarea(pdev, &pcgs->ptlCur, AREA_END_SOLID, FALSE);
        pcgs->flDraw &= ~CGS_FLDRAW_AREA_OPEN;
    }
    return TRUE;
}
