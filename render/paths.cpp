// Path drawing entries: DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath
// choose per pass and model whether a path becomes vector commands, which
// strokes of a print-and-cut model are cut lines, and whether a rectangular
// clip becomes a plot window; DrvCommonPath walks the path's records into
// moves, draws, polygon points and curves with thinning, orientation and the
// closing rules of each family and form.
#include <cstring>

#include "lib/units.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "render/areas.h"
#include "render/brushes.h"
#include "render/rect.h"
#include "render/brushes.h"
#include "render/clipcmd.h"
#include "render/cmdform.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/header.h"
#include "render/lineattrs.h"
#include "render/lines.h"
#include "render/moves.h"
#include "render/output.h"
#include "render/pageend.h"
#include "render/paths.h"
#include "render/pdev.h"
#include "render/pens.h"
#include "render/bandstroke.h"

#define THIN_FILL_01 5    // thinning distance of fills, 0.1 mm
#define THIN_STROKE_01 1  // thinning distance of strokes, 0.1 mm
#define MM01_SQUARED (MM01_PER_INCH * MM01_PER_INCH)
#define CLIPLINE_BUFFER 544  // bytes handed to PATHOBJ_bEnumClipLines
#define SUBPATH_GROW 64      // subpath boxes added at a time
#define KV_TAG_PATHS KV_POOL_TAG('D', 'k', 'v', 'p')
#define LINETYPE_FILL_HPGL2 10  // line-type state set by a fill
#define LINETYPE_FILL_NATIVE 1000
#define PATTERN_FILL_SIZE 8  // pattern brushes filled with a device pattern are 8 x 8
#define PATH_RUN_POINTS 256  // points of a record converted and drawn at a time

BOOL bPolygoonCheck(LONG x1, LONG y1, LONG x2, LONG y2, int64_t d2)
{
    if (d2 == 0) return TRUE;
    int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    return dx * dx + dy * dy > d2;
}

LONG lGetDevicePolygonLimit(PDEV* pdev) { return ModelPolygonLimit(pdev); }

void vPathPlotPoint(PDEV* pdev, LONG x, LONG y, BOOL fill)
{
    POINTL pt = {x, y};
    if (fill && !UsesSolidAreaForm(pdev))
        ps_point(pdev, &pt);
    else
        ps_cliplineto(pdev, &pt);
}

// The path's bounds in dots: left and top truncated, right and bottom + 1, shifted by the origin offset.
static void PathBounds(PATHOBJ* ppo, LONG dx, LONG dy, RECTL* prcl)
{
    RECTFX rfx;
    PATHOBJ_vGetBounds(ppo, &rfx);
    prcl->left = (rfx.xLeft >> 4) + dx;
    prcl->top = (rfx.yTop >> 4) - dy;
    prcl->right = (rfx.xRight >> 4) + 1 + dx;
    prcl->bottom = (rfx.yBottom >> 4) + 1 - dy;
}

// ---------------------------------------------------------------------------
// Clip windows, merging and the clipped-line walk.
// ---------------------------------------------------------------------------

BOOL bDoClipObj(PDEV* pdev, CLIPOBJ* pco, RECTL* prclOut, const RECTL* pBounds)
{
    if (!pco || pco->iDComplexity != DC_RECT) return FALSE;
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    RECTL r = pco->rclBounds;
    r.left += dx;
    r.right += dx;
    r.top -= dy;
    r.bottom -= dy;
    if (!(Flags(pdev) & OF_Clipping)) return FALSE;
    if (pBounds && pBounds->left >= r.left && pBounds->right <= r.right && pBounds->top >= r.top &&
        pBounds->bottom <= r.bottom)
        return FALSE;
    ps_clip(pdev, &r);
    if (prclOut) *prclOut = r;
    return TRUE;
}

BOOL bMergeControl(PDEV* pdev, LONG rop, BOOL on)
{
    ULONG family = Family(pdev);
    if (CommandForm(pdev) != CMDFORM_HPGL2 || (family != FAMILY_PJL10 && family != FAMILY_PJL16)) return FALSE;
    if (!on) {
        ps_transparencymode(pdev, FALSE);
        return FALSE;
    }
    if (rop == ROP2_MASKPEN) {
        ps_transparencymode(pdev, TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL DrvClipLinesPath(PDEV* pdev, SURFOBJ* pso, CLIPOBJ* pco, PATHOBJ* ppo, LINEATTRS* pla)
{
    if (ppo->fl & PO_BEZIERS) return FALSE;
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    ULONG buf[CLIPLINE_BUFFER / sizeof(ULONG)];
    CLIPLINE* pcl = (CLIPLINE*)buf;
    const ULONG maxRuns = (CLIPLINE_BUFFER - CLIPLINE_HEADER) / sizeof(RUN);
    PATHOBJ_vEnumStartClipLines(ppo, pco, pso, pla);
    BOOL more;
    do {
        more = PATHOBJ_bEnumClipLines(ppo, CLIPLINE_BUFFER, pcl);
        LONG ddx = pcl->ptfxB.x - pcl->ptfxA.x, ddy = pcl->ptfxB.y - pcl->ptfxA.y;
        LONG adx = ddx < 0 ? -ddx : ddx, ady = ddy < 0 ? -ddy : ddy;
        LONG sx = ddx < 0 ? -1 : 1, sy = ddy < 0 ? -1 : 1;
        ULONG c = pcl->c < maxRuns ? pcl->c : maxRuns;
        for (ULONG i = 0; i < c; i++) {
            LONG ends[2] = {pcl->arun[i].iStart, pcl->arun[i].iStop};
            POINTL pt[2];
            for (int k = 0; k < 2; k++) {
                LONG major = 16 * ends[k];
                LONG ox, oy;
                if (adx >= ady) {
                    ox = sx * major;
                    oy = adx ? sy * EngMulDiv(major, ady, adx) : 0;
                } else {
                    oy = sy * major;
                    ox = ady ? sx * EngMulDiv(major, adx, ady) : 0;
                }
                pt[k].x = ((pcl->ptfxA.x + ox) >> 4) + dx;
                pt[k].y = ((pcl->ptfxA.y + oy) >> 4) - dy;
            }
            ps_clipmoveto(pdev, &pt[0]);
            ps_cliplineto(pdev, &pt[1]);
        }
    } while (more);
    return TRUE;
}

// ---------------------------------------------------------------------------
// The path walk.
// ---------------------------------------------------------------------------

// Per-subpath bounds for the thin-strip test of the print-and-cut families.
struct SUBPATHBOX {
    RECTL rcl;       // bounds of the subpath's points, dots (inclusive)
    POINTL ptFirst;  // its first point
    ULONG cFurther;  // points after the first
    BOOL bBeziers;   // the subpath has Bezier records
};

// Working state of one walk.
struct PATHWALK {
    PDEV* pdev;
    LONG dx, dy;  // origin offset
    LONG d;       // thinning distance in dots
    int64_t d2;   // its square
    BOOL bFill;
    BOOL bPoints;  // fill points go out as bare area points
    BOOL bWinding;
    BOOL bPrintCut;
    SUBPATHBOX* pBoxes;
    ULONG cBoxes;
};

static inline void ConvertPoint(const PATHWALK* pw, const POINTFIX* pfx, POINTL* ppt)
{
    ppt->x = (pfx->x >> 4) + pw->dx;
    ppt->y = (pfx->y >> 4) - pw->dy;
}

// One further point of the walk: a bare area point or a clipped draw.
static inline void PlotPoint(const PATHWALK* pw, const POINTL* ppt)
{
    if (pw->bPoints)
        ps_point(pw->pdev, ppt);
    else
        ps_cliplineto(pw->pdev, ppt);
}

// Counts the points of the path and, for the print-and-cut families, collects each subpath's bounds.
static BOOL bSurveyPath(PATHWALK* pw, PATHOBJ* ppo, ULONG* pcPoints)
{
    ULONG cPoints = 0, cAlloc = 0;
    SUBPATHBOX* cur = nullptr;
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        PATHDATA pd;
        more = PATHOBJ_bEnum(ppo, &pd);
        cPoints += pd.count;
        if (!pw->bPrintCut || pd.count == 0) continue;
        ULONG i = 0;
        if (pd.flags & PD_BEGINSUBPATH) {
            if (pw->cBoxes == cAlloc) {
                ULONG cNew = cAlloc + SUBPATH_GROW;
                SUBPATHBOX* p = (SUBPATHBOX*)EngAllocMem(0, cNew * sizeof(SUBPATHBOX), KV_TAG_PATHS);
                if (!p) return FALSE;
                if (pw->pBoxes) {
                    std::memcpy(p, pw->pBoxes, pw->cBoxes * sizeof(SUBPATHBOX));
                    EngFreeMem(pw->pBoxes);
                }
                pw->pBoxes = p;
                cAlloc = cNew;
            }
            cur = &pw->pBoxes[pw->cBoxes++];
            POINTL pt = {pd.pptfx[0].x >> 4, pd.pptfx[0].y >> 4};
            cur->ptFirst = pt;
            cur->rcl.left = cur->rcl.right = pt.x;
            cur->rcl.top = cur->rcl.bottom = pt.y;
            cur->cFurther = 0;
            cur->bBeziers = FALSE;
            i = 1;
        }
        if (!cur) continue;
        if (pd.flags & PD_BEZIERS) cur->bBeziers = TRUE;
        for (; i < pd.count; i++) {
            LONG x = pd.pptfx[i].x >> 4, y = pd.pptfx[i].y >> 4;
            if (x < cur->rcl.left) cur->rcl.left = x;
            if (x > cur->rcl.right) cur->rcl.right = x;
            if (y < cur->rcl.top) cur->rcl.top = y;
            if (y > cur->rcl.bottom) cur->rcl.bottom = y;
            cur->cFurther++;
        }
    } while (more);
    *pcPoints = cPoints;
    return TRUE;
}

BOOL CheckPathCutline(PDEV* pdev, const SUBPATHBOX* pbox, LONG dx, LONG dy, LONG d, int64_t d2)
{
    const RECTL* r = &pbox->rcl;
    if ((int64_t)r->right - r->left > d && (int64_t)r->bottom - r->top > d) return FALSE;
    POINTL pmin = {r->left, r->top}, pmax = {r->right, r->bottom};
    int64_t ax = (int64_t)pbox->ptFirst.x - pmin.x, ay = (int64_t)pbox->ptFirst.y - pmin.y;
    int64_t bx = (int64_t)pbox->ptFirst.x - pmax.x, by = (int64_t)pbox->ptFirst.y - pmax.y;
    BOOL fromMax = bx * bx + by * by < ax * ax + ay * ay;
    POINTL start = fromMax ? pmax : pmin, end = fromMax ? pmin : pmax;
    start.x += dx;
    start.y -= dy;
    end.x += dx;
    end.y -= dy;
    ps_clipmoveto(pdev, &start);
    pdev->cgs.ptlStart = start;
    if (bPolygoonCheck(start.x, start.y, end.x, end.y, d2)) vPathPlotPoint(pdev, end.x, end.y, FALSE);
    return TRUE;
}

// Signed-area orientation of every subpath: TRUE when they all turn the same way.
static BOOL bSameOrientation(PATHWALK* pw, PATHOBJ* ppo, BOOL* pbError)
{
    *pbError = FALSE;
    int64_t area = 0;
    POINTL first = {0, 0}, prev = {0, 0};
    LONG sign0 = 2;
    BOOL same = TRUE;
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        PATHDATA pd;
        more = PATHOBJ_bEnum(ppo, &pd);
        if (pd.count == 0) continue;
        ULONG i = 0;
        if (pd.flags & PD_BEGINSUBPATH) {
            if (pd.flags & PD_RESETSTYLE) area = 0;
            ConvertPoint(pw, &pd.pptfx[0], &first);
            prev = first;
            i = 1;
        }
        if ((pd.flags & PD_BEZIERS) && (pd.count - i) % 3 != 0) {
            *pbError = TRUE;
            return FALSE;
        }
        for (; i < pd.count; i++) {
            POINTL pt;
            ConvertPoint(pw, &pd.pptfx[i], &pt);
            area += ((int64_t)pt.x - prev.x) * ((int64_t)pt.y + prev.y);
            prev = pt;
        }
        if (pd.flags & PD_ENDSUBPATH) {
            if ((pd.flags & PD_CLOSEFIGURE) && (prev.x != first.x || prev.y != first.y))
                area += ((int64_t)first.x - prev.x) * ((int64_t)first.y + prev.y);
            LONG sign = area > 0 ? 1 : area < 0 ? -1 : 0;
            if (sign0 == 2)
                sign0 = sign;
            else if (sign != sign0)
                same = FALSE;
        }
    } while (more);
    return same;
}

// Closes the open polygon of a fill at the end of the path or before a new figure.
static void ClosePolygon(PATHWALK* pw, BOOL bEndOfPath)
{
    PDEV* pdev = pw->pdev;
    CGS* pcgs = &pdev->cgs;
    if (!UsesSolidAreaForm(pdev)) {
        ps_term(pdev, FALSE);
        if (bEndOfPath) pcgs->ptlCur.x = pcgs->ptlCur.y = CGS_UNKNOWN_POS;
        pcgs->flDraw &= ~CGS_FLDRAW_AREA_OPEN;
        return;
    }
    if (bEndOfPath || (pw->bWinding && Family(pdev) != FAMILY_PJL16)) {
        ps_defsolidarea(pdev, &pcgs->ptlCur, AREA_END, pw->bWinding);
        pcgs->flDraw &= ~CGS_FLDRAW_AREA_OPEN;
    }
}

// One walk over the path's records.
static BOOL bWalkPath(PATHWALK* pw, PATHOBJ* ppo)
{
    PDEV* pdev = pw->pdev;
    CGS* pcgs = &pdev->cgs;
    POINTL last = {0, 0};   // last point drawn
    POINTL cur = {0, 0};    // last point of the path seen
    BOOL bSkipped = FALSE;  // cur was skipped by thinning
    BOOL bDone = FALSE;     // the subpath was drawn as one line
    ULONG iBox = 0;
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        PATHDATA pd;
        more = PATHOBJ_bEnum(ppo, &pd);
        const POINTFIX* p = pd.pptfx;
        ULONG n = pd.count;
        if (n && (pd.flags & PD_BEGINSUBPATH)) {
            bDone = FALSE;
            bSkipped = FALSE;
            POINTL pt;
            ConvertPoint(pw, &p[0], &pt);
            const SUBPATHBOX* pbox = (pw->bPrintCut && iBox < pw->cBoxes) ? &pw->pBoxes[iBox++] : nullptr;
            if (pw->bFill) {
                if ((pcgs->flDraw & CGS_FLDRAW_AREA_OPEN) && (pd.flags & PD_RESETSTYLE)) ClosePolygon(pw, FALSE);
                pcgs->ptlStart = pt;
                ps_fill(pdev, &pt);
                pcgs->flDraw |= CGS_FLDRAW_AREA_OPEN;
            } else if (pbox && !pbox->bBeziers && pbox->cFurther > 1 &&
                       CheckPathCutline(pdev, pbox, pw->dx, pw->dy, pw->d, pw->d2)) {
                bDone = TRUE;
            } else {
                pcgs->ptlStart = pt;
                if (pd.flags & PD_BEZIERS)
                    ps_moveto(pdev, &pt);
                else
                    ps_clipmoveto(pdev, &pt);
            }
            last = cur = pt;
            p++;
            n--;
        }
        if (!bDone && n) {
            if (pd.flags & PD_BEZIERS) {
                if (n % 3 != 0) {
                    EngSetLastError(ERROR_INVALID_PARAMETER);
                    return FALSE;
                }
                if (cur.x != last.x || cur.y != last.y) {
                    PlotPoint(pw, &cur);
                    last = cur;
                }
                for (ULONG i = 0; i < n; i += 3) {
                    POINTL c1, c2, c3;
                    ConvertPoint(pw, &p[i], &c1);
                    ConvertPoint(pw, &p[i + 1], &c2);
                    ConvertPoint(pw, &p[i + 2], &c3);
                    ps_curveto(pdev, &c1, &c2, &c3);
                    last = cur = c3;
                }
                bSkipped = FALSE;
            } else if (!pw->bPoints) {
                // Clipped draws: the points kept by thinning go out in runs of up to PATH_RUN_POINTS.
                const LONG dx = pw->dx, dy = pw->dy;
                const int64_t d2 = pw->d2;
                POINTL apt[PATH_RUN_POINTS];
                ULONG k = 0;
                // The points are kept in locals: a point stored a half at a time and read back whole stalls.
                LONG cx = cur.x, cy = cur.y, lx = last.x, ly = last.y;
                for (ULONG i = 0; i < n; i++) {
                    cx = (p[i].x >> 4) + dx;
                    cy = (p[i].y >> 4) - dy;
                    if (d2 == 0 || bPolygoonCheck(lx, ly, cx, cy, d2)) {
                        apt[k].x = cx;
                        apt[k].y = cy;
                        if (++k == PATH_RUN_POINTS) {
                            ps_cliplinesto(pdev, apt, k);
                            k = 0;
                        }
                        lx = cx;
                        ly = cy;
                        bSkipped = FALSE;
                    } else {
                        bSkipped = TRUE;
                    }
                }
                if (k) ps_cliplinesto(pdev, apt, k);
                cur = {cx, cy};
                last = {lx, ly};
            } else {
                const LONG dx = pw->dx, dy = pw->dy;
                const int64_t d2 = pw->d2;
                for (ULONG i = 0; i < n; i++) {
                    cur.x = (p[i].x >> 4) + dx;
                    cur.y = (p[i].y >> 4) - dy;
                    if (d2 == 0 || bPolygoonCheck(last.x, last.y, cur.x, cur.y, d2)) {
                        PlotPoint(pw, &cur);
                        last = cur;
                        bSkipped = FALSE;
                    } else {
                        bSkipped = TRUE;
                    }
                }
            }
        }
        if (pd.flags & PD_ENDSUBPATH) {
            if (!bDone) {
                if (bSkipped) {
                    PlotPoint(pw, &cur);
                    last = cur;
                    bSkipped = FALSE;
                }
                if (pd.flags & PD_CLOSEFIGURE) ps_closepath(pdev, pw->bFill);
            }
            bDone = FALSE;
        }
    } while (more);
    if (pw->bFill && (pcgs->flDraw & CGS_FLDRAW_AREA_OPEN)) ClosePolygon(pw, TRUE);
    return TRUE;
}

BOOL DrvCommonPath(PDEV* pdev, PATHOBJ* ppo, const RECTL* /*prclBounds*/, BOOL fill, BOOL winding)
{
    PATHWALK pw = {};
    pw.pdev = pdev;
    pw.bFill = fill;
    pw.bPoints = fill && !UsesSolidAreaForm(pdev);
    pw.bPrintCut = IsPrintCut(Family(pdev));
    GetOriginOffset(pdev, &pw.dx, &pw.dy);

    BOOL ok = TRUE;
    LONG limit = ModelPolygonLimit(pdev);
    if (limit != 0) {
        ULONG cPoints = 0;
        if (!bSurveyPath(&pw, ppo, &cPoints)) ok = FALSE;
        if (ok && (pw.bPrintCut || cPoints > (ULONG)limit)) {
            int64_t d01 = pw.bPrintCut ? pdev->dm.dmExtra.StepPass : (fill ? THIN_FILL_01 : THIN_STROKE_01);
            int64_t r = pdev->dm.dmPublic.dmPrintQuality;
            pw.d = (LONG)Dots01(d01, r);
            pw.d2 = d01 * d01 * r * r / MM01_SQUARED;
        }
    }
    LONG passes = pdev->cgs.cHatchPass;
    for (LONG pass = 0; ok && pass < passes; pass++) {
        pw.bWinding = winding;
        if (winding && Family(pdev) != FAMILY_PJL16) {
            BOOL bError;
            pw.bWinding = bSameOrientation(&pw, ppo, &bError);
            if (bError) {
                EngSetLastError(ERROR_INVALID_PARAMETER);
                ok = FALSE;
                break;
            }
        }
        ok = bWalkPath(&pw, ppo);
    }
    if (pw.pBoxes) EngFreeMem(pw.pBoxes);
    return ok;
}

// ---------------------------------------------------------------------------
// The entries.
// ---------------------------------------------------------------------------

// The device record of a drawing entry, or null (last error 87) when it is invalid or output failed.
static PDEV* pdevForDrawing(SURFOBJ* pso)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev) return nullptr;
    if (pdev->flState & FS_OUTPUTFAILED) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pdev;
}

// Sends the job's first page header when it has not gone out yet.
static void EnsureHeader(PDEV* pdev)
{
    if (!(pdev->flState & FS_HEADERSENT)) {
        bOutputHeader(pdev);
        pdev->flState |= FS_HEADERSENT;
    }
}

// The first point of the path in dots, shifted by the origin offset.
static POINTL FirstPoint(PDEV* pdev, PATHOBJ* ppo)
{
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    POINTL pt = {0, 0};
    PATHDATA pd;
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        if (pd.count) {
            pt.x = (pd.pptfx[0].x >> 4) + dx;
            pt.y = (pd.pptfx[0].y >> 4) - dy;
            break;
        }
    } while (more);
    return pt;
}

// TRUE for a solid-colour brush that is a cut line of the print-and-cut families.
static BOOL bIsCutLine(PDEV* pdev, BRUSHOBJ* pbo, LINEATTRS* pla, XFORMOBJ* pxo)
{
    if (!pbo || pbo->iSolidColor == KV_NONSOLID_COLOR) return FALSE;
    ULONG color = pbo->iSolidColor;
    return CheckCutLine(pdev, &color, pla, pxo);
}

// The outline of a stroke: colour, line attributes, pen, window and walk. FALSE when the walk fails or the
// line style could not be copied (the stroke is lost).
static BOOL bStrokeOutline(PDEV* pdev, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                           LINEATTRS* pla, BOOL bWindowSent)
{
    ULONG color;
    if (!bBrushStrokeColor(pbo, &color)) return TRUE;
    POINTL first = FirstPoint(pdev, ppo);
    if (!ps_setrgbcolor(pdev, &color)) return TRUE;
    // A style that cannot be copied loses the stroke: the caller is told, not answered TRUE.
    BOOL bNoMemory;
    if (!ps_setlineattrs(pdev, pla, pxo, &first, &bNoMemory)) return !bNoMemory;
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    RECTL bounds;
    PathBounds(ppo, dx, dy, &bounds);
    ps_sethatching(pdev, nullptr, nullptr, FALSE);
    if (!ps_setnewpen(pdev)) return TRUE;
    BOOL bSent = bWindowSent ? FALSE : bDoClipObj(pdev, pco, nullptr, &bounds);
    BOOL ok;
    if (pco && pco->iDComplexity == DC_COMPLEX)
        ok = DrvClipLinesPath(pdev, pso, pco, ppo, pla);
    else
        ok = DrvCommonPath(pdev, ppo, &bounds, FALSE, FALSE);
    if (bSent) ps_clip(pdev, nullptr);
    return ok;
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* /*pptlBrushOrg*/,
                   LINEATTRS* plineattrs, MIX mix)
{
    PDEV* pdev = pdevForDrawing(pso);
    if (!pdev) return FALSE;
    ULONG fl = Flags(pdev);
    if (IsPrintCut(Family(pdev))) {
        BOOL cut = bIsCutLine(pdev, pbo, plineattrs, pxo);
        if (pdev->flState & FS_RASTERPASS) {
            if (cut) {
                pdev->flState |= FS_CUTLINEMET;
                if (!pdev->dm.dmExtra.CutLineDraw) return TRUE;
            }
        } else {
            if (!(pdev->flState & FS_VECTORPASS) && pdev->dm.dmExtra.OutputMode != 2) return TRUE;
            if (!cut) return TRUE;
        }
    }
    if ((fl & OF_VectorRaster) && !(pdev->flState & FS_VECTORPASS)) return TRUE;
    if ((mix & 0xFFFF) == MIX_NOP) return TRUE;
    EnsureHeader(pdev);
    BOOL vector = !(fl & OF_Raster) && !((fl & OF_RasterVector) && (pdev->flState & FS_RASTERPASS));
    if (vector) return bStrokeOutline(pdev, pso, ppo, pco, pxo, pbo, plineattrs, FALSE);
    // Raster pass: the stroke is drawn into the band, cut to the band and the clip's bounds.
    pdev->flState |= FS_RASTERMET;
    ULONG color = pbo ? pbo->iSolidColor : 0;
    if (!pco) return OutputRasterrize(pdev, pso, ppo, nullptr, pxo, plineattrs, nullptr, nullptr, color);
    RECTL band = (pdev->flState & FS_RASTERFIRST) ? pdev->rclBandStroke : pdev->rclBand;
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    RECTL bounds = {pco->rclBounds.left + dx, pco->rclBounds.top - dy, pco->rclBounds.right + dx,
                    pco->rclBounds.bottom - dy};
    if (pdev->RasterScale != 100) {
        bounds.left = (LONG)((LONGLONG)bounds.left * pdev->RasterScale / 100);
        bounds.top = (LONG)((LONGLONG)bounds.top * pdev->RasterScale / 100);
        bounds.right = (LONG)((LONGLONG)bounds.right * pdev->RasterScale / 100);
        bounds.bottom = (LONG)((LONGLONG)bounds.bottom * pdev->RasterScale / 100);
    }
    RECTL clip;
    if (!IntersectRect(&clip, &band, &bounds)) return TRUE;
    return OutputRasterrize(pdev, pso, ppo, pco, pxo, plineattrs, &clip, &bounds, color);
}

// The fill part shared by DrvFillPath and DrvStrokeAndFillPath. With bKeepWindow a plot window
// stays set for the outline (*pbWindow tells); FALSE only when the walk failed.
static BOOL bFillArea(PDEV* pdev, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, MIX mix, FLONG flOptions, BOOL bKeepWindow,
                      FILLBRUSH* pfb, BOOL* pbWindow)
{
    *pbWindow = FALSE;
    pdev->cgs.flDraw &= ~CGS_FLDRAW_PATTERN;
    LONG back = (LONG)((mix >> 8) & 0xFF);
    BOOL bBackNop = back == ROP2_NOP_BACK;
    if (!bSetFillBrush(pdev, pbo, bBackNop, pfb)) return TRUE;
    ps_setlineattrs(pdev, nullptr, nullptr, nullptr);
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    RECTL bounds;
    PathBounds(ppo, dx, dy, &bounds);
    BOOL winding = flOptions == FP_WINDINGMODE;

    // HP-GL/2 hatch on an opaque background: the area is first filled in the background colour.
    if (bOpaqueHatchBackground(pdev, pfb, bBackNop)) {
        ps_sethatching(pdev, nullptr, nullptr, FALSE);
        BOOL bSent = bDoClipObj(pdev, pco, nullptr, &bounds);
        psputs(pdev, "SP0;");
        BOOL merged = bMergeControl(pdev, back, TRUE);
        BOOL ok = DrvCommonPath(pdev, ppo, &bounds, TRUE, winding);
        if (merged) bMergeControl(pdev, 0, FALSE);
        if (bSent) ps_clip(pdev, nullptr);
        psputs(pdev, "SP1;");
        if (!ok) {
            EngSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }

    ps_sethatching(pdev, &bounds, pfb->prb, pfb->bHatch);
    pdev->cgs.lLineType = CommandForm(pdev) == CMDFORM_HPGL2 ? LINETYPE_FILL_HPGL2 : LINETYPE_FILL_NATIVE;
    if (!ps_setnewpen(pdev)) return TRUE;
    // Pattern brushes of exactly 8 x 8 and user hatch slots fill with a device pattern.
    SendFillPattern(pdev, pfb, PATTERN_FILL_SIZE, TRUE);

    BOOL bSent = bDoClipObj(pdev, pco, nullptr, &bounds);
    LONG rop = (LONG)(mix & 0xFF);
    // A path fill merges where a blit fill does, and a pattern brush over a transparent background too.
    if (bMergeFill(pdev, pfb, bBackNop) || (pfb->bPattern && bBackNop)) rop = ROP2_MASKPEN;
    BOOL merged = bMergeControl(pdev, rop, TRUE);
    BOOL ok = DrvCommonPath(pdev, ppo, &bounds, TRUE, winding);
    if (merged) bMergeControl(pdev, 0, FALSE);
    if (!ok) EngSetLastError(ERROR_INVALID_PARAMETER);
    // The window goes back to the whole page on failure too, so later drawing is not confined.
    if (bSent && (!ok || !bKeepWindow))
        ps_clip(pdev, nullptr);
    else
        *pbWindow = bSent;
    if (ok && !bKeepWindow) ResetFillBackground(pdev, pfb);
    return ok;
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* /*pptlBrushOrg*/, MIX mix,
                 FLONG flOptions)
{
    PDEV* pdev = pdevForDrawing(pso);
    if (!pdev) return FALSE;
    if (!(pdev->flState & FS_VECTORPASS) || IsPrintCut(Family(pdev)) || (mix & 0xFFFF) == MIX_NOP) return TRUE;
    if (pco && pco->iDComplexity == DC_COMPLEX) return FALSE;
    EnsureHeader(pdev);
    BOOL bWindow;
    FILLBRUSH fb;
    return bFillArea(pdev, ppo, pco, pbo, mix, flOptions, FALSE, &fb, &bWindow);
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* /*pptlBrushOrg*/, MIX mixFill,
                          FLONG flOptions)
{
    PDEV* pdev = pdevForDrawing(pso);
    if (!pdev) return FALSE;
    if (!(pdev->flState & FS_VECTORPASS) || (mixFill & 0xFFFF) == MIX_NOP) return TRUE;
    if (pco && pco->iDComplexity == DC_COMPLEX) return FALSE;
    if (IsPrintCut(Family(pdev))) {
        if (!bIsCutLine(pdev, pboStroke, plineattrs, pxo)) return TRUE;
        return bStrokeOutline(pdev, pso, ppo, pco, pxo, pboStroke, plineattrs, FALSE);
    }
    EnsureHeader(pdev);
    BOOL bWindow = FALSE;
    FILLBRUSH fb;
    if (!bFillArea(pdev, ppo, pco, pboFill, mixFill, flOptions, TRUE, &fb, &bWindow)) return FALSE;
    // When the fill sent no window (its colour or pen failed), the outline asks for one itself.
    BOOL ok = bStrokeOutline(pdev, pso, ppo, pco, pxo, pboStroke, plineattrs, bWindow);
    if (bWindow) ps_clip(pdev, nullptr);
    ResetFillBackground(pdev, &fb);
    return ok;
}
