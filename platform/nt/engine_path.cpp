// Paths of the stand-in graphics engine: figures of lines and Beziers built by
// the host, their enumeration into PATHDATA records, their bounds, flattening
// of curves, and the engine-owned paths a driver deletes with EngDeletePath.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/ledger.h"
#include "platform/nt/engine_log.h"
#include "platform/nt/engine_objects.h"

// Builds paths in three growing arrays, points, runs and figures, which refer to each other by
// index because growth can move them. KvEngPathMoveTo opens a figure, AddRun extends the last one,
// and KvEngPathClose marks it closed. PATHOBJ_vEnumStart rewinds the cursor that PATHOBJ_bEnum
// advances record by record. KvEngPathFlattened builds a second path of lines only through the
// same building calls and keeps it with its source. Paths from KvEngCreatePath are counted
// references listed in g_live, while views borrow their arrays and end with KvEngPathViewEnd.
void KvEngClipLinesFree(KVENG_PATH* ppath);  // engine_cliplines.cpp

namespace {

#define PATH_GROW 16  // first capacity of each path array

std::unordered_set<KVENG_PATH*> g_live;  // host and engine paths alive
LONG g_cPathsLive = 0;
ULONG g_cptChunkDefault = 0;  // chunk size every new path starts with

void TrackPath(KVENG_PATH* p)
{
    g_live.insert(p);
    g_cPathsLive = (LONG)g_live.size();
}

void UntrackPath(KVENG_PATH* p)
{
    g_live.erase(p);
    g_cPathsLive = (LONG)g_live.size();
}

// Grows an array to hold at least cNeed items of cb bytes.
BOOL Grow(void** ppv, ULONG* pcMax, ULONG cNeed, size_t cb)
{
    if (cNeed <= *pcMax) return TRUE;
    // Capacity starts at 16 and doubles until it fits: a need of 17 gives 32. The limit in the
    // loop stops the doubling well before a ULONG could wrap.
    ULONG cNew = *pcMax ? *pcMax : PATH_GROW;
    while (cNew < cNeed) {
        if (cNew > 0x10000000u) return FALSE;
        cNew *= 2;
    }
    // The result goes to a local first, so when realloc fails the caller still holds its old array
    // and capacity.
    void* pv = realloc(*ppv, cNew * cb);
    if (!pv) return FALSE;
    *ppv = pv;
    *pcMax = cNew;
    return TRUE;
}

void FreePath(KVENG_PATH* p)
{
    // The flattened copy belongs to its source and goes with it. The recursion ends there, since a
    // path without curves gets no flattened copy of its own.
    if (p->pFlat) FreePath(p->pFlat);
    KvEngClipLinesFree(p);
    free(p->aptfx);
    free(p->aseg);
    free(p->afig);
    p->tag = 0;
    UntrackPath(p);
    free(p);
}

long PathLive(char* desc, size_t cb)
{
    if (cb) snprintf(desc, cb, "%ld engine path(s)", (long)g_cPathsLive);
    return g_cPathsLive;
}

void PathReset()
{
    // Flattened copies come from KvEngCreatePath and so are in g_live themselves. Following pFlat
    // here as well would free them twice. Reference counts are ignored, so a path pointer held
    // across a reset is dead.
    for (KVENG_PATH* p : g_live) {
        KvEngClipLinesFree(p);
        free(p->aptfx);
        free(p->aseg);
        free(p->afig);
        free(p);
    }
    g_live.clear();
    g_cPathsLive = 0;
    g_cptChunkDefault = 0;
}

KvLedgerAutoRegister g_reg("nt.engine.paths", PathLive, PathReset);

BOOL AddPoint(KVENG_PATH* p, POINTFIX pt)
{
    if (!Grow((void**)&p->aptfx, &p->cptMax, p->cpt + 1, sizeof(POINTFIX))) return FALSE;
    p->aptfx[p->cpt++] = pt;
    return TRUE;
}

BOOL IsPath(const KVENG_PATH* p) { return p && p->tag == KVENG_TAG_PATH; }

// Appends points to the current figure as a run of lines or Beziers.
BOOL AddRun(KVENG_PATH* p, BOOL bBezier, ULONG c, const POINTFIX* apt)
{
    // Views are refused because their arrays belong to someone else and must not be grown. A run
    // also needs a figure to join, so KvEngPathMoveTo has to come first.
    if (!IsPath(p) || p->bView || p->cfig == 0 || c == 0) return FALSE;
    KVENG_FIGURE* pf = &p->afig[p->cfig - 1];
    if (pf->bClosed) {
        // after a close the next line or curve opens a new figure at the closed one's start
        POINTFIX start = p->aptfx[pf->iStart];
        if (!KvEngPathMoveTo(p, start.x, start.y)) return FALSE;
        // KvEngPathMoveTo may have moved the figure array, so the pointer is taken again, now to
        // the figure just opened.
        pf = &p->afig[p->cfig - 1];
    }
    KVENG_SEG* ps = pf->cSeg ? &p->aseg[pf->iFirstSeg + pf->cSeg - 1] : nullptr;
    // Consecutive calls of the same kind extend one run: two KvEngPathLineTo calls give one run of
    // 2 points. A new run starts only when the kind changes or the figure has none yet.
    if (!ps || ps->bBezier != bBezier) {
        if (!Grow((void**)&p->aseg, &p->csegMax, p->cseg + 1, sizeof(KVENG_SEG))) return FALSE;
        ps = &p->aseg[p->cseg++];
        ps->bBezier = bBezier;
        ps->iFirst = p->cpt;
        ps->c = 0;
        pf->cSeg++;
    }
    for (ULONG i = 0; i < c; i++) {
        if (!AddPoint(p, apt[i])) return FALSE;
        // The run grows point by point, so when memory runs out midway it still covers only points
        // that were stored.
        ps->c++;
    }
    // Each line counts as one and each Bezier as one for its three points: a run of 3 lines
    // followed by one Bezier adds up to 4.
    p->po.cCurves += bBezier ? c / 3 : c;
    if (bBezier) p->po.fl |= PO_BEZIERS;
    return TRUE;
}

// Items of a figure's enumeration: item 0 is the start point with the first
// run when that run is lines, else the start point alone; each further run is
// one item.
ULONG FigureItems(const KVENG_PATH* p, const KVENG_FIGURE* pf)
{
    if (pf->cSeg == 0) return 1;
    return p->aseg[pf->iFirstSeg].bBezier ? pf->cSeg + 1 : pf->cSeg;
}

void FigureItem(const KVENG_PATH* p, const KVENG_FIGURE* pf, ULONG k, ULONG* piFirst, ULONG* pc, BOOL* pbBezier)
{
    // A leading line run can share item 0 with the start point because its points directly follow
    // that point in the array. With runs of lines, Bezier, lines there are 3 items; with Bezier,
    // lines there are also 3, the first being the start point alone.
    BOOL bLeadLines = pf->cSeg && !p->aseg[pf->iFirstSeg].bBezier;
    if (k == 0) {
        *piFirst = pf->iStart;
        *pc = 1 + (bLeadLines ? p->aseg[pf->iFirstSeg].c : 0);
        *pbBezier = FALSE;
        return;
    }
    const KVENG_SEG* ps = &p->aseg[pf->iFirstSeg + (bLeadLines ? k : k - 1)];
    *piFirst = ps->iFirst;
    *pc = ps->c;
    *pbBezier = ps->bBezier;
}

// Points in one record of an item: the chunk size, whole curves for Beziers.
ULONG ChunkFor(const KVENG_PATH* p, BOOL bBezier)
{
    if (p->cptChunk == 0) return 0xFFFFFFFFu;
    if (!bBezier) return p->cptChunk;
    // Rounds down to whole curves so that no record splits one: a chunk of 7 gives 6 points. A
    // chunk of 1 or 2 would round to nothing and stall the enumeration, so one curve of 3 points
    // is the least.
    ULONG c = p->cptChunk - p->cptChunk % 3;
    return c ? c : 3;
}

// A point of a cubic Bezier at parameter t, by de Casteljau in floating point.
void BezierSplit(const double* a, double* l, double* r)
{
    // a: 4 points (x, y pairs); l, r: the halves
    double m01[2], m12[2], m23[2], m012[2], m123[2], mid[2];
    // Halves the curve at its midpoint, x and y in turn. For one coordinate running 0, 0, 8, 8 the
    // left half is 0, 0, 2, 4 and the right half 4, 6, 8, 8; both share the point 4, so the pieces
    // join without a gap.
    for (int k = 0; k < 2; k++) {
        m01[k] = (a[0 + k] + a[2 + k]) / 2;
        m12[k] = (a[2 + k] + a[4 + k]) / 2;
        m23[k] = (a[4 + k] + a[6 + k]) / 2;
        m012[k] = (m01[k] + m12[k]) / 2;
        m123[k] = (m12[k] + m23[k]) / 2;
        mid[k] = (m012[k] + m123[k]) / 2;
        l[0 + k] = a[0 + k];
        l[2 + k] = m01[k];
        l[4 + k] = m012[k];
        l[6 + k] = mid[k];
        r[0 + k] = mid[k];
        r[2 + k] = m123[k];
        r[4 + k] = m23[k];
        r[6 + k] = a[6 + k];
    }
}

// Distance of the control points from the chord, in FIX units.
double BezierFlatness(const double* a)
{
    double dx = a[6] - a[0], dy = a[7] - a[1];
    double len2 = dx * dx + dy * dy;
    double worst = 0;
    for (int i = 1; i <= 2; i++) {
        double px = a[2 * i] - a[0], py = a[2 * i + 1] - a[1];
        double d2;
        // A curve that ends where it began has no chord to measure from, and the division below
        // would be by zero, so the distance to the start point is used.
        if (len2 == 0) {
            d2 = px * px + py * py;
        } else {
            double cross = px * dy - py * dx;
            d2 = cross * cross / len2;
        }
        if (d2 > worst) worst = d2;
    }
    // This is the squared distance, which saves a square root; the caller compares it with the
    // squared tolerance. A chord from (0,0) to (32,0) with control points (8,4) and (24,4) gives
    // 128 * 128 / 1024 = 16, which just counts as flat at a tolerance of 4.
    return worst;
}

// Appends the flattened curve (without its start point) as lines.
BOOL FlattenCurve(KVENG_PATH* pout, const double* a, int depth)
{
    if (depth >= KVENG_FLATTEN_DEPTH ||
        BezierFlatness(a) <= (double)KVENG_FLATTEN_TOLERANCE * KVENG_FLATTEN_TOLERANCE) {
        // The cast cuts towards zero, so half a unit is added away from zero first: 2.5 becomes 3
        // and -2.5 becomes -3.
        POINTFIX pt = {(FIX)(a[6] >= 0 ? a[6] + 0.5 : a[6] - 0.5), (FIX)(a[7] >= 0 ? a[7] + 0.5 : a[7] - 0.5)};
        return AddRun(pout, FALSE, 1, &pt);
    }
    double l[8], r[8];
    BezierSplit(a, l, r);
    // The left half goes first so that the points are appended in drawing order.
    return FlattenCurve(pout, l, depth + 1) && FlattenCurve(pout, r, depth + 1);
}

}  // namespace

KVENG_PATH* KvEngCreatePath()
{
    KVENG_PATH* p = (KVENG_PATH*)calloc(1, sizeof(KVENG_PATH));
    if (!p) return nullptr;
    p->tag = KVENG_TAG_PATH;
    p->cRef = 1;
    p->po.fl = 0;
    p->cptChunk = g_cptChunkDefault;
    TrackPath(p);
    return p;
}

KVENG_PATH* KvEngRetainPath(KVENG_PATH* ppath)
{
    if (IsPath(ppath)) ppath->cRef++;
    return ppath;
}

void KvEngReleasePath(KVENG_PATH* ppath)
{
    // A view is not freed through its count, since neither its arrays nor its record came from
    // KvEngCreatePath.
    if (!IsPath(ppath) || ppath->bView) return;
    if (--ppath->cRef <= 0) FreePath(ppath);
}

BOOL KvEngPathMoveTo(KVENG_PATH* ppath, FIX x, FIX y)
{
    if (!IsPath(ppath) || ppath->bView) return FALSE;
    if (!Grow((void**)&ppath->afig, &ppath->cfigMax, ppath->cfig + 1, sizeof(KVENG_FIGURE))) return FALSE;
    KVENG_FIGURE* pf = &ppath->afig[ppath->cfig];
    pf->iStart = ppath->cpt;
    pf->iFirstSeg = ppath->cseg;
    pf->cSeg = 0;
    pf->bClosed = FALSE;
    // The figure is counted only after its start point is stored, so a failure here leaves the
    // path without a half-made figure.
    if (!AddPoint(ppath, POINTFIX{x, y})) return FALSE;
    ppath->cfig++;
    return TRUE;
}

BOOL KvEngPathLinesTo(KVENG_PATH* ppath, ULONG c, const POINTFIX* apt) { return AddRun(ppath, FALSE, c, apt); }

BOOL KvEngPathLineTo(KVENG_PATH* ppath, FIX x, FIX y)
{
    POINTFIX pt = {x, y};
    return AddRun(ppath, FALSE, 1, &pt);
}

BOOL KvEngPathBezierTo(KVENG_PATH* ppath, const POINTFIX apt[3]) { return AddRun(ppath, TRUE, 3, apt); }

BOOL KvEngPathClose(KVENG_PATH* ppath)
{
    if (!IsPath(ppath) || ppath->bView || ppath->cfig == 0) return FALSE;
    // No closing point is added; the flag reaches the driver as PD_CLOSEFIGURE on the figure's
    // last record.
    ppath->afig[ppath->cfig - 1].bClosed = TRUE;
    return TRUE;
}

void KvEngSetDefaultChunk(ULONG cpt) { g_cptChunkDefault = cpt; }

void KvEngPathSetChunk(KVENG_PATH* ppath, ULONG cpt)
{
    if (IsPath(ppath)) ppath->cptChunk = cpt;
}

BOOL KvEngPathHasCurves(const KVENG_PATH* ppath) { return IsPath(ppath) && (ppath->po.fl & PO_BEZIERS) != 0; }

LONG KvEngPathsLive() { return g_cPathsLive; }

void KvEngPathViewInit(KVENG_PATH* pview, FLONG fl, ULONG cCurves, const POINTFIX* apt, ULONG cpt,
                       const KVENG_SEG* aseg, ULONG cseg, const KVENG_FIGURE* afig, ULONG cfig, ULONG cptChunk)
{
    memset(pview, 0, sizeof *pview);
    // The tag lets the view pass IsPath like any path, while bView keeps the building and
    // releasing calls off it. It is not entered in g_live, so the ledger's reset does not reach
    // it.
    pview->tag = KVENG_TAG_PATH;
    pview->cRef = 1;
    pview->bView = TRUE;
    pview->po.fl = fl;
    pview->po.cCurves = cCurves;
    // The driver's records point into the arrays; nothing writes through them.
    pview->aptfx = (POINTFIX*)apt;
    pview->cpt = pview->cptMax = cpt;
    pview->aseg = (KVENG_SEG*)aseg;
    pview->cseg = pview->csegMax = cseg;
    pview->afig = (KVENG_FIGURE*)afig;
    pview->cfig = pview->cfigMax = cfig;
    pview->cptChunk = cptChunk;
}

void KvEngPathViewEnd(KVENG_PATH* pview)
{
    if (!IsPath(pview) || !pview->bView) return;
    if (pview->pFlat) KvEngReleasePath(pview->pFlat);
    pview->pFlat = nullptr;
    KvEngClipLinesFree(pview);
    pview->tag = 0;
}

KVENG_PATH* KvEngPathFlattened(KVENG_PATH* ppath)
{
    if (!IsPath(ppath)) return nullptr;
    // A path without curves is its own flattened form, so the result may be the argument itself.
    // Callers must not release what they get here.
    if (!KvEngPathHasCurves(ppath)) return ppath;
    if (ppath->pFlat) return ppath->pFlat;
    KVENG_PATH* pout = KvEngCreatePath();
    if (!pout) return nullptr;
    pout->cptChunk = ppath->cptChunk;
    for (ULONG f = 0; f < ppath->cfig; f++) {
        const KVENG_FIGURE* pf = &ppath->afig[f];
        POINTFIX cur = ppath->aptfx[pf->iStart];
        BOOL ok = KvEngPathMoveTo(pout, cur.x, cur.y);
        for (ULONG s = 0; ok && s < pf->cSeg; s++) {
            const KVENG_SEG* ps = &ppath->aseg[pf->iFirstSeg + s];
            const POINTFIX* apt = &ppath->aptfx[ps->iFirst];
            if (!ps->bBezier) {
                ok = AddRun(pout, FALSE, ps->c, apt);
                // The current point has to follow the lines too, because a Bezier run after them
                // starts where they end.
                cur = apt[ps->c - 1];
                continue;
            }
            for (ULONG i = 0; ok && i + 3 <= ps->c; i += 3) {
                double a[8] = {(double)cur.x,        (double)cur.y,        (double)apt[i].x,     (double)apt[i].y,
                               (double)apt[i + 1].x, (double)apt[i + 1].y, (double)apt[i + 2].x, (double)apt[i + 2].y};
                ok = FlattenCurve(pout, a, 0);
                cur = apt[i + 2];
                // the curve ends exactly on its end point
                pout->aptfx[pout->cpt - 1] = cur;
            }
        }
        if (ok && pf->bClosed) ok = KvEngPathClose(pout);
        if (!ok) {
            // A partly flattened copy is dropped rather than kept, so a later call starts again
            // from the beginning.
            KvEngReleasePath(pout);
            return nullptr;
        }
    }
    ppath->pFlat = pout;
    return pout;
}

void PATHOBJ_vEnumStart(PATHOBJ* ppo)
{
    KVENG_PATH* p = (KVENG_PATH*)ppo;
    if (!IsPath(p)) return;
    p->iEnumFig = 0;
    p->iEnumItem = 0;
    p->iEnumOff = 0;
}

BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd)
{
    KVENG_PATH* p = (KVENG_PATH*)ppo;
    if (!ppd) return FALSE;
    ppd->flags = 0;
    ppd->count = 0;
    ppd->pptfx = nullptr;
    if (!IsPath(p) || p->iEnumFig >= p->cfig) return FALSE;
    const KVENG_FIGURE* pf = &p->afig[p->iEnumFig];
    ULONG iFirst, c;
    BOOL bBezier;
    FigureItem(p, pf, p->iEnumItem, &iFirst, &c, &bBezier);
    ULONG cLeft = c - p->iEnumOff;
    // With a chunk of 2, a start point and 4 line points come as records of 2, 2 and 1 points.
    ULONG cTake = ChunkFor(p, bBezier);
    if (cTake > cLeft) cTake = cLeft;
    if (p->iEnumItem == 0 && p->iEnumOff == 0) ppd->flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
    if (bBezier) ppd->flags |= PD_BEZIERS;
    ppd->count = cTake;
    ppd->pptfx = &p->aptfx[iFirst + p->iEnumOff];
    p->iEnumOff += cTake;
    if (p->iEnumOff >= c) {
        p->iEnumOff = 0;
        p->iEnumItem++;
        if (p->iEnumItem >= FigureItems(p, pf)) {
            // Only the record that uses up the figure's last item ends the subpath, so a figure
            // cut into several records begins and ends once.
            ppd->flags |= PD_ENDSUBPATH;
            if (pf->bClosed) ppd->flags |= PD_CLOSEFIGURE;
            p->iEnumItem = 0;
            p->iEnumFig++;
        }
    }
    // The result tells whether more records follow, not whether this one is filled. The last
    // record comes with FALSE, so a caller must use it before testing the result.
    return p->iEnumFig < p->cfig;
}

void PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx)
{
    KVENG_PATH* p = (KVENG_PATH*)ppo;
    if (!prectfx) return;
    memset(prectfx, 0, sizeof *prectfx);
    if (!IsPath(p) || p->cpt == 0) return;
    // Starting from the first point keeps the origin out of the bounds. Bezier control points
    // count like any other, so the box can be larger than the curve itself.
    RECTFX r = {p->aptfx[0].x, p->aptfx[0].y, p->aptfx[0].x, p->aptfx[0].y};
    for (ULONG i = 1; i < p->cpt; i++) {
        const POINTFIX& pt = p->aptfx[i];
        if (pt.x < r.xLeft) r.xLeft = pt.x;
        if (pt.x > r.xRight) r.xRight = pt.x;
        if (pt.y < r.yTop) r.yTop = pt.y;
        if (pt.y > r.yBottom) r.yBottom = pt.y;
    }
    *prectfx = r;
}

void EngDeletePath(PATHOBJ* ppo)
{
    KVENG_PATH* p = (KVENG_PATH*)ppo;
    // Paths built by the host are refused and stay alive; only a path marked bEngineOwned gives up
    // its reference here.
    if (!IsPath(p) || !p->bEngineOwned) {
        KvEngLog("EngDeletePath refused (not an engine path)");
        return;
    }
    KvEngLog("EngDeletePath");
    KvEngReleasePath(p);
}
