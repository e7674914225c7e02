// Clipped-line enumeration of the stand-in graphics engine: each line of a
// path (curves flattened, closing edges included) cut against a clip
// region's rectangles, reported as runs of visible pixels along the line's
// major axis counted from its start point A.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/nt/engine_log.h"
#include "platform/nt/engine_objects.h"

#define FIX_ONE 16  // 28.4 units of one dot

struct KVENG_CLIPLINES {
    std::vector<POINTFIX> aptLine;  // pairs A, B
    std::vector<RECTL> arcl;        // region rectangles
    std::vector<RUN> aruns;         // runs of the current line
    size_t iLine;                   // current line
    size_t iRun;                    // next run of the current line to report
    BOOL bRunsMade;
};

// Frees a path's clip-line state (also called when the path is freed).
void KvEngClipLinesFree(KVENG_PATH* ppath)
{
    delete ppath->pcl;
    ppath->pcl = nullptr;
}

namespace {

BOOL Visible(const std::vector<RECTL>& arcl, LONG x, LONG y)
{
    for (const RECTL& r : arcl)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return TRUE;
    return FALSE;
}

LONGLONG FloorDiv(LONGLONG a, LONGLONG b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The runs of visible pixels of the line A-B: pixel i lies i dots from A
// along the major axis, the end pixel B included. Only the pixels whose
// major coordinate can meet the region are looked at.
void MakeRuns(KVENG_CLIPLINES* pcl, POINTFIX a, POINTFIX b)
{
    pcl->aruns.clear();
    if (pcl->arcl.empty()) return;
    LONGLONG dx = (LONGLONG)b.x - a.x, dy = (LONGLONG)b.y - a.y;
    LONGLONG adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    BOOL bXMajor = adx >= ady;
    LONGLONG amaj = bXMajor ? adx : ady, amin = bXMajor ? ady : adx;
    LONG smaj = (bXMajor ? dx : dy) < 0 ? -1 : 1;
    LONG smin = (bXMajor ? dy : dx) < 0 ? -1 : 1;
    LONGLONG n = amaj / FIX_ONE;
    // the region's extent along the major axis, in FIX
    LONGLONG lo = bXMajor ? pcl->arcl[0].left : pcl->arcl[0].top;
    LONGLONG hi = bXMajor ? pcl->arcl[0].right : pcl->arcl[0].bottom;
    for (const RECTL& r : pcl->arcl) {
        lo = std::min<LONGLONG>(lo, bXMajor ? r.left : r.top);
        hi = std::max<LONGLONG>(hi, bXMajor ? r.right : r.bottom);
    }
    LONGLONG majA = bXMajor ? a.x : a.y;
    LONGLONG i0 = smaj > 0 ? FloorDiv(lo * FIX_ONE - majA, FIX_ONE) : FloorDiv(majA - hi * FIX_ONE, FIX_ONE);
    LONGLONG i1 = smaj > 0 ? FloorDiv(hi * FIX_ONE - majA, FIX_ONE) : FloorDiv(majA - lo * FIX_ONE, FIX_ONE);
    i0 = std::max<LONGLONG>(0, i0 - 1);
    i1 = std::min<LONGLONG>(n, i1 + 1);
    LONG iStart = -1;
    for (LONGLONG i = i0; i <= i1; i++) {
        __int128 dmaj = (__int128)FIX_ONE * i;
        LONGLONG dmin = amaj ? (LONGLONG)((dmaj * amin * 2 + amaj) / (2 * (__int128)amaj)) : 0;  // rounded
        LONGLONG px = a.x + (bXMajor ? smaj * (LONGLONG)dmaj : smin * dmin);
        LONGLONG py = a.y + (bXMajor ? smin * dmin : smaj * (LONGLONG)dmaj);
        BOOL bIn = Visible(pcl->arcl, (LONG)(px >> 4), (LONG)(py >> 4));
        if (bIn && iStart < 0) iStart = (LONG)i;
        if (!bIn && iStart >= 0) {
            pcl->aruns.push_back(RUN{iStart, (LONG)i - 1});
            iStart = -1;
        }
    }
    if (iStart >= 0) pcl->aruns.push_back(RUN{iStart, (LONG)i1});
}

}  // namespace

void PATHOBJ_vEnumStartClipLines(PATHOBJ* ppo, CLIPOBJ* pco, SURFOBJ* pso, LINEATTRS* pla)
{
    (void)pla;
    KVENG_PATH* p = (KVENG_PATH*)ppo;
    KvEngLog("PATHOBJ_vEnumStartClipLines");
    if (!p || p->tag != KVENG_TAG_PATH) return;
    KvEngClipLinesFree(p);
    KVENG_CLIPLINES* pcl = new KVENG_CLIPLINES();
    pcl->iLine = 0;
    pcl->iRun = 0;
    pcl->bRunsMade = FALSE;
    p->pcl = pcl;
    // the region
    KVENG_CLIP* pclip = (KVENG_CLIP*)pco;
    if (!pco || pco->iDComplexity == DC_TRIVIAL) {
        RECTL r = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
        if (pso)
            r = RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
        else if (pco)
            r = pco->rclBounds;
        pcl->arcl.push_back(r);
    } else if (pco->iDComplexity == DC_RECT || pclip->tag != KVENG_TAG_CLIP) {
        pcl->arcl.push_back(pco->rclBounds);
    } else {
        pcl->arcl.assign(pclip->arcl, pclip->arcl + pclip->crcl);
    }
    // the lines
    KVENG_PATH* pf = KvEngPathFlattened(p);
    if (!pf) return;
    for (ULONG f = 0; f < pf->cfig; f++) {
        const KVENG_FIGURE* pfig = &pf->afig[f];
        ULONG cpt = 1;
        for (ULONG s = 0; s < pfig->cSeg; s++) cpt += pf->aseg[pfig->iFirstSeg + s].c;
        const POINTFIX* apt = &pf->aptfx[pfig->iStart];  // a figure's points are contiguous
        for (ULONG i = 1; i < cpt; i++) {
            pcl->aptLine.push_back(apt[i - 1]);
            pcl->aptLine.push_back(apt[i]);
        }
        if (pfig->bClosed && cpt > 1 && (apt[cpt - 1].x != apt[0].x || apt[cpt - 1].y != apt[0].y)) {
            pcl->aptLine.push_back(apt[cpt - 1]);
            pcl->aptLine.push_back(apt[0]);
        }
    }
}

BOOL PATHOBJ_bEnumClipLines(PATHOBJ* ppo, ULONG cb, CLIPLINE* pcl)
{
    KVENG_PATH* p = (KVENG_PATH*)ppo;
    if (!pcl || cb < CLIPLINE_HEADER) return FALSE;
    memset(pcl, 0, CLIPLINE_HEADER);
    if (!p || p->tag != KVENG_TAG_PATH || !p->pcl) return FALSE;
    KVENG_CLIPLINES* ps = p->pcl;
    size_t cLines = ps->aptLine.size() / 2;
    if (ps->iLine >= cLines) return FALSE;
    ULONG cMax = (cb - CLIPLINE_HEADER) / sizeof(RUN);
    POINTFIX a = ps->aptLine[2 * ps->iLine], b = ps->aptLine[2 * ps->iLine + 1];
    if (!ps->bRunsMade) {
        MakeRuns(ps, a, b);
        ps->bRunsMade = TRUE;
        ps->iRun = 0;
    }
    pcl->ptfxA = a;
    pcl->ptfxB = b;
    pcl->lStyleState = 0;
    size_t cLeft = ps->aruns.size() - ps->iRun;
    if (cMax == 0 && cLeft > 0) {
        KvEngLog("PATHOBJ_bEnumClipLines buffer holds no run");
        return FALSE;
    }
    ULONG c = cLeft < cMax ? (ULONG)cLeft : cMax;
    RUN* arun = (RUN*)((BYTE*)pcl + CLIPLINE_HEADER);
    for (ULONG i = 0; i < c; i++) arun[i] = ps->aruns[ps->iRun + i];
    pcl->c = c;
    ps->iRun += c;
    if (ps->iRun >= ps->aruns.size()) {
        ps->iLine++;
        ps->bRunsMade = FALSE;
    }
    return ps->iLine < cLines;
}
