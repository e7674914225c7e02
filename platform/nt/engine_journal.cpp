// The band journal: a banded page's calls as small records whose paths,
// line attributes and colour tables are copied into blocks of the journal,
// so that a page of many small strokes or one long one costs its points and
// little more until it has been played in every band.
#include "platform/nt/engine_journal.h"

#include <cstdlib>
#include <cstring>

namespace {

#define JOURNAL_ALIGN 8  // alignment of every copy in a block

// Room for cb bytes in the journal's blocks; null when there is no memory.
// A copy larger than a block gets a block of its own, put before the block
// being filled so that the room left in that one stays in use.
void* Take(KVENG_JOURNAL* pj, size_t cb)
{
    cb = (cb + JOURNAL_ALIGN - 1) & ~(size_t)(JOURNAL_ALIGN - 1);
    if (cb > KVENG_JOURNAL_BLOCK) {
        BYTE* pb = (BYTE*)malloc(cb);
        if (!pb) return nullptr;
        pj->blocks.insert(pj->blocks.empty() ? pj->blocks.end() : pj->blocks.end() - 1, KVENG_JBLOCK{pb, cb, cb});
        pj->cbBlocks += cb;
        return pb;
    }
    if (pj->blocks.empty() || pj->blocks.back().cb - pj->blocks.back().cbUsed < cb) {
        BYTE* pb = (BYTE*)malloc(KVENG_JOURNAL_BLOCK);
        if (!pb) return nullptr;
        pj->blocks.push_back(KVENG_JBLOCK{pb, KVENG_JOURNAL_BLOCK, 0});
        pj->cbBlocks += KVENG_JOURNAL_BLOCK;
    }
    KVENG_JBLOCK& b = pj->blocks.back();
    void* pv = b.pb + b.cbUsed;
    b.cbUsed += cb;
    return pv;
}

// Copies cb bytes into the blocks; null when there is no memory.
void* Keep(KVENG_JOURNAL* pj, const void* pv, size_t cb)
{
    void* p = Take(pj, cb ? cb : 1);
    if (p && cb) memcpy(p, pv, cb);
    return p;
}

// The path's points, runs and figures as the journal keeps them.
BOOL KeepPath(KVENG_JOURNAL* pj, KVENG_CALL* pc)
{
    const KVENG_PATH* p = pc->ppath;
    if (!p || p->tag != KVENG_TAG_PATH) return TRUE;
    KVENG_JPATH* pjp = (KVENG_JPATH*)Take(pj, sizeof(KVENG_JPATH));
    if (!pjp) return FALSE;
    pjp->apt = (const POINTFIX*)Keep(pj, p->aptfx, p->cpt * sizeof(POINTFIX));
    pjp->aseg = (const KVENG_SEG*)Keep(pj, p->aseg, p->cseg * sizeof(KVENG_SEG));
    pjp->afig = (const KVENG_FIGURE*)Keep(pj, p->afig, p->cfig * sizeof(KVENG_FIGURE));
    if (!pjp->apt || !pjp->aseg || !pjp->afig) return FALSE;
    pjp->cpt = p->cpt;
    pjp->cseg = p->cseg;
    pjp->cfig = p->cfig;
    pjp->fl = p->po.fl;
    pjp->cCurves = p->po.cCurves;
    pjp->cptChunk = p->cptChunk;
    pc->pjpath = pjp;
    return TRUE;
}

// Line attributes equal to kept ones, their style arrays included.
BOOL SameLineAttrs(const KVENG_LINEATTRS* a, const KVENG_LINEATTRS* b)
{
    const LINEATTRS &x = a->la, &y = b->la;
    if (x.fl != y.fl || x.iJoin != y.iJoin || x.iEndCap != y.iEndCap || x.elWidth.l != y.elWidth.l ||
        memcmp(&x.eMiterLimit, &y.eMiterLimit, sizeof x.eMiterLimit) != 0 || x.cstyle != y.cstyle ||
        x.elStyleState.l != y.elStyleState.l || (x.pstyle == nullptr) != (y.pstyle == nullptr))
        return FALSE;
    ULONG c = x.pstyle ? x.cstyle : 0;
    for (ULONG i = 0; i < c && i < KVENG_STYLE_MAX; i++)
        if (a->aStyle[i].l != b->aStyle[i].l) return FALSE;
    return TRUE;
}

// The line attributes as the journal keeps them: equal ones in a row share one copy.
BOOL KeepLineAttrs(KVENG_JOURNAL* pj, KVENG_CALL* pc)
{
    if (!pc->pla) return TRUE;
    if (pj->plaLast && SameLineAttrs(pj->plaLast, pc->pla)) {
        pc->pla = pj->plaLast;
        return TRUE;
    }
    KVENG_LINEATTRS* pk = (KVENG_LINEATTRS*)Keep(pj, pc->pla, sizeof(KVENG_LINEATTRS));
    if (!pk) return FALSE;
    pk->la.pstyle = pk->la.pstyle ? pk->aStyle : nullptr;
    pc->pla = pj->plaLast = pk;
    return TRUE;
}

BOOL KeepXlate(KVENG_JOURNAL* pj, KVENG_CALL* pc)
{
    if (!pc->pxlate) return TRUE;
    KVENG_XLATE* pk = (KVENG_XLATE*)Keep(pj, pc->pxlate, sizeof(KVENG_XLATE));
    if (!pk) return FALSE;
    pk->xo.pulXlate = (pk->xo.flXlate & XO_TABLE) ? pk->aul : nullptr;
    pc->pxlate = pk;
    return TRUE;
}

// A solid brush nothing has been realized for.
BOOL PlainSolid(const KVENG_BRUSH* p)
{
    return p && p->tag == KVENG_TAG_BRUSH && p->iKind == KVENG_BRUSH_SOLID && !p->pvAlloc && !p->bo.pvRbrush &&
           p->cRealize == 0;
}

// A solid brush equal to the last one kept stands for it: the host's pen of
// every stroke need not be kept once for each.
void ShareSolidBrush(KVENG_JOURNAL* pj, KVENG_BRUSH** ppbr)
{
    KVENG_BRUSH* p = *ppbr;
    if (!PlainSolid(p)) return;
    KVENG_BRUSH* q = pj->pbrSolidLast;
    if (q && q != p && PlainSolid(q) && q->bo.iSolidColor == p->bo.iSolidColor &&
        q->bo.flColorType == p->bo.flColorType && q->pdev == p->pdev) {
        *ppbr = KvEngRetainBrush(q);
        KvEngReleaseBrush(p);
        return;
    }
    pj->pbrSolidLast = p;
}

}  // namespace

void KvEngReleaseCall(KVENG_CALL* pc)
{
    KvEngReleasePath(pc->ppath);
    KvEngReleaseClip(pc->pclip);
    KvEngReleaseXform(pc->pxf);
    KvEngReleaseBrush(pc->pbr);
    KvEngReleaseBrush(pc->pbrFill);
    KvEngReleaseBitmap(pc->pbm);
    if (pc->pops && pc->pops->pfnRelease) pc->pops->pfnRelease(pc->pvHosted);
    pc->ppath = nullptr;
    pc->pops = nullptr;
}

BOOL KvEngJournalAdd(KVENG_JOURNAL* pj, KVENG_CALL* pc)
{
    if (!KeepPath(pj, pc) || !KeepLineAttrs(pj, pc) || !KeepXlate(pj, pc)) {
        KvEngReleaseCall(pc);
        return FALSE;
    }
    // The kept points stand for the path from now on.
    KvEngReleasePath(pc->ppath);
    pc->ppath = nullptr;
    ShareSolidBrush(pj, &pc->pbr);
    ShareSolidBrush(pj, &pc->pbrFill);
    pj->calls.push_back(*pc);
    return TRUE;
}

void KvEngJournalClear(KVENG_JOURNAL* pj)
{
    for (KVENG_CALL& c : pj->calls) KvEngReleaseCall(&c);
    pj->calls.clear();
    pj->calls.shrink_to_fit();
    for (KVENG_JBLOCK& b : pj->blocks) free(b.pb);
    pj->blocks.clear();
    pj->blocks.shrink_to_fit();
    pj->cbBlocks = 0;
    pj->plaLast = nullptr;
    pj->pbrSolidLast = nullptr;
}

size_t KvEngJournalSize(const KVENG_JOURNAL* pj)
{
    return pj->calls.capacity() * sizeof(KVENG_CALL) + pj->blocks.capacity() * sizeof(KVENG_JBLOCK) + pj->cbBlocks;
}
