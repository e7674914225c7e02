// Clip regions of the stand-in graphics engine: trivial, rectangular and
// complex regions built from rectangle lists, their enumeration into
// ENUMRECTS, their intersection with a band, and the region as a path.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/ledger.h"
#include "platform/nt/engine_log.h"
#include "platform/nt/engine_objects.h"

#define FC_RECT4_MAX 4  // rectangles of a region still reported as FC_RECT4

namespace {

std::unordered_set<KVENG_CLIP*> g_live;
ULONG g_iUniq = 1;

long ClipLive(char* desc, size_t cb)
{
    if (cb) snprintf(desc, cb, "%zu clip region(s)", g_live.size());
    return (long)g_live.size();
}

void FreeClip(KVENG_CLIP* p)
{
    g_live.erase(p);
    p->tag = 0;
    free(p->arcl);
    free(p->aiOrder);
    free(p);
}

void ClipReset()
{
    for (KVENG_CLIP* p : g_live) {
        free(p->arcl);
        free(p->aiOrder);
        free(p);
    }
    g_live.clear();
}

KvLedgerAutoRegister g_reg("nt.engine.clips", ClipLive, ClipReset);

BOOL IsClip(const KVENG_CLIP* p) { return p && p->tag == KVENG_TAG_CLIP; }

BOOL RectEmpty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }

KVENG_CLIP* NewClip(ULONG c)
{
    KVENG_CLIP* p = (KVENG_CLIP*)calloc(1, sizeof(KVENG_CLIP));
    if (!p) return nullptr;
    if (c) {
        p->arcl = (RECTL*)calloc(c, sizeof(RECTL));
        p->aiOrder = (ULONG*)calloc(c, sizeof(ULONG));
        if (!p->arcl || !p->aiOrder) {
            free(p->arcl);
            free(p->aiOrder);
            free(p);
            return nullptr;
        }
    }
    p->tag = KVENG_TAG_CLIP;
    p->cRef = 1;
    p->co.iUniq = g_iUniq++;
    p->co.iMode = TC_RECTANGLES;
    g_live.insert(p);
    return p;
}

// Sets the complexity and bounds from the rectangle list.
void Classify(KVENG_CLIP* p)
{
    RECTL b = {0, 0, 0, 0};
    for (ULONG i = 0; i < p->crcl; i++) {
        const RECTL& r = p->arcl[i];
        if (i == 0) {
            b = r;
            continue;
        }
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    p->co.rclBounds = b;
    if (p->crcl <= 1) {
        p->co.iDComplexity = DC_RECT;
        p->co.iFComplexity = FC_RECT;
    } else {
        p->co.iDComplexity = DC_COMPLEX;
        p->co.iFComplexity = p->crcl <= FC_RECT4_MAX ? FC_RECT4 : FC_COMPLEX;
    }
}

// The rectangles an enumeration walks: the list, or the bounds of a trivial
// or rectangular clip.
ULONG EnumRects(const KVENG_CLIP* p, const RECTL** pprcl)
{
    if (p->co.iDComplexity == DC_COMPLEX && IsClip(p)) {
        *pprcl = p->arcl;
        return p->crcl;
    }
    *pprcl = &p->co.rclBounds;
    return RectEmpty(p->co.rclBounds) ? 0 : 1;
}

}  // namespace

KVENG_CLIP* KvEngCreateClipTrivial(SIZEL sizlSurface)
{
    KVENG_CLIP* p = NewClip(0);
    if (!p) return nullptr;
    p->co.iDComplexity = DC_TRIVIAL;
    p->co.iFComplexity = FC_RECT;
    p->co.rclBounds = RECTL{0, 0, sizlSurface.cx, sizlSurface.cy};
    return p;
}

KVENG_CLIP* KvEngCreateClip(const RECTL* arcl, ULONG c)
{
    KVENG_CLIP* p = NewClip(c);
    if (!p) return nullptr;
    for (ULONG i = 0; i < c; i++)
        if (!RectEmpty(arcl[i])) p->arcl[p->crcl++] = arcl[i];
    Classify(p);
    return p;
}

KVENG_CLIP* KvEngRetainClip(KVENG_CLIP* pclip)
{
    if (IsClip(pclip)) pclip->cRef++;
    return pclip;
}

void KvEngReleaseClip(KVENG_CLIP* pclip)
{
    if (IsClip(pclip) && --pclip->cRef <= 0) FreeClip(pclip);
}

BOOL KvEngClipIsEmpty(const KVENG_CLIP* pclip)
{
    if (!IsClip(pclip)) return TRUE;
    if (pclip->co.iDComplexity == DC_COMPLEX) return pclip->crcl == 0;
    return RectEmpty(pclip->co.rclBounds);
}

KVENG_CLIP* KvEngClipIntersect(const KVENG_CLIP* pclip, const RECTL* prcl, SIZEL sizlSurface)
{
    if (!IsClip(pclip) || !prcl) return nullptr;
    if (pclip->co.iDComplexity == DC_TRIVIAL && prcl->left <= 0 && prcl->top <= 0 && prcl->right >= sizlSurface.cx &&
        prcl->bottom >= sizlSurface.cy)
        return KvEngCreateClipTrivial(sizlSurface);
    const RECTL* arcl;
    ULONG c = EnumRects(pclip, &arcl);
    KVENG_CLIP* p = NewClip(c ? c : 1);
    if (!p) return nullptr;
    for (ULONG i = 0; i < c; i++) {
        RECTL r = {std::max(arcl[i].left, prcl->left), std::max(arcl[i].top, prcl->top),
                   std::min(arcl[i].right, prcl->right), std::min(arcl[i].bottom, prcl->bottom)};
        if (!RectEmpty(r)) p->arcl[p->crcl++] = r;
    }
    Classify(p);
    return p;
}

LONG KvEngClipsLive() { return (LONG)g_live.size(); }

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit)
{
    (void)bAll;
    KVENG_CLIP* p = (KVENG_CLIP*)pco;
    KvEngLog("CLIPOBJ_cEnumStart type=%u dir=%u", iType, iDirection);
    if (!pco) return 0;
    const RECTL* arcl;
    ULONG c = EnumRects(p, &arcl);
    if (IsClip(p)) {
        p->iEnum = 0;
        p->bEnumStarted = TRUE;
        if (p->co.iDComplexity == DC_COMPLEX) {
            for (ULONG i = 0; i < c; i++) p->aiOrder[i] = i;
            // CD_ANY keeps the stored order; the others sort by rows, then by columns
            if (iDirection != CD_ANY) {
                BOOL bUp = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
                BOOL bLeft = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
                std::stable_sort(p->aiOrder, p->aiOrder + c, [&](ULONG a, ULONG b) {
                    const RECTL &ra = arcl[a], &rb = arcl[b];
                    if (ra.top != rb.top) return bUp ? ra.top > rb.top : ra.top < rb.top;
                    return bLeft ? ra.left > rb.left : ra.left < rb.left;
                });
            }
        }
    }
    if (cLimit != 0 && c > cLimit) return 0xFFFFFFFFu;
    return c;
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv)
{
    KVENG_CLIP* p = (KVENG_CLIP*)pco;
    if (!pco || !pv || cj < ENUMRECTS_HEADER) return FALSE;
    ENUMRECTS* per = (ENUMRECTS*)pv;
    RECTL* arclOut = (RECTL*)((BYTE*)pv + ENUMRECTS_HEADER);
    per->c = 0;
    if (!IsClip(p)) return FALSE;
    const RECTL* arcl;
    ULONG c = EnumRects(p, &arcl);
    ULONG cMax = (cj - ENUMRECTS_HEADER) / sizeof(RECTL);
    if (cMax == 0) {
        KvEngLog("CLIPOBJ_bEnum buffer holds no rectangle");
        return FALSE;
    }
    ULONG n = 0;
    while (p->iEnum < c && n < cMax) {
        ULONG k = p->co.iDComplexity == DC_COMPLEX ? p->aiOrder[p->iEnum] : p->iEnum;
        arclOut[n++] = arcl[k];
        p->iEnum++;
    }
    per->c = n;
    return p->iEnum < c;
}

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco)
{
    KVENG_CLIP* p = (KVENG_CLIP*)pco;
    if (!pco || KvEngShouldFail(KVENG_SVC_GETPATH)) {
        KvEngLog("CLIPOBJ_ppoGetPath -> null");
        return nullptr;
    }
    const RECTL* arcl;
    ULONG c = IsClip(p) ? EnumRects(p, &arcl) : 0;
    KVENG_PATH* ppath = KvEngCreatePath();
    if (!ppath) return nullptr;
    ppath->bEngineOwned = TRUE;
    for (ULONG i = 0; i < c; i++) {
        const RECTL& r = arcl[i];
        POINTFIX apt[3] = {
            {LTOFX(r.right), LTOFX(r.top)}, {LTOFX(r.right), LTOFX(r.bottom)}, {LTOFX(r.left), LTOFX(r.bottom)}};
        if (!KvEngPathMoveTo(ppath, LTOFX(r.left), LTOFX(r.top)) || !KvEngPathLinesTo(ppath, 3, apt) ||
            !KvEngPathClose(ppath)) {
            KvEngReleasePath(ppath);
            return nullptr;
        }
    }
    KvEngLog("CLIPOBJ_ppoGetPath figures=%u", c);
    return &ppath->po;
}
