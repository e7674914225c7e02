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

// What a kept call holds besides the common fields: set for transforms,
// stroke-and-fill, blits and hosted calls.
struct JEXTRA {
    KVENG_XFORM* pxf;
    KVENG_BRUSH* pbrFill;
    KVENG_BITMAP* pbm;
    KVENG_XLATE* pxlate;
    const KVENG_CALLOPS* pops;
    void* pvHosted;
    RECTL rclTrg;
    POINTL ptlSrc;
};

// A kept path: its points follow, then its runs and figures unless it is one
// open or closed polyline from its first point (JPATH_POLYLINE).
#define JPATH_POLYLINE 0x1
#define JPATH_CLOSED 0x2
struct JPATH {
    ULONG cpt, cseg, cfig;
    FLONG flKept;  // JPATH_ bits
    FLONG fl;      // the path's PATHOBJ fields
    ULONG cCurves;
    ULONG cptChunk;
    ULONG ulPad;
};

}  // namespace

// A kept call: the common fields; a JPATH follows when bPath.
struct KVENG_JCALL {
    BYTE kind;
    BYTE bPath;
    USHORT usPad;
    MIX mix;
    FLONG flOptions;
    ROP4 rop4;
    KVENG_CLIP* pclip;
    KVENG_BRUSH* pbr;
    KVENG_LINEATTRS* pla;
    JEXTRA* pextra;  // null when it would hold nothing
    POINTL ptlBrushOrg;
};

namespace {

// TRUE when a path is one polyline from its first point: one figure of one run of lines.
BOOL IsPolyline(const KVENG_PATH* p)
{
    return p->cfig == 1 && p->cseg == 1 && p->afig[0].iStart == 0 && p->afig[0].iFirstSeg == 0 &&
           p->afig[0].cSeg == 1 && !p->aseg[0].bBezier && p->aseg[0].iFirst == 1 && p->aseg[0].c + 1 == p->cpt;
}

// The call record with its path's points (runs and figures where needed) in the blocks.
KVENG_JCALL* KeepCall(KVENG_JOURNAL* pj, const KVENG_CALL* pc)
{
    const KVENG_PATH* p = pc->ppath && pc->ppath->tag == KVENG_TAG_PATH ? pc->ppath : nullptr;
    BOOL bPoly = p && IsPolyline(p);
    size_t cb = sizeof(KVENG_JCALL);
    if (p) {
        cb += sizeof(JPATH) + p->cpt * sizeof(POINTFIX);
        if (!bPoly) cb += p->cseg * sizeof(KVENG_SEG) + p->cfig * sizeof(KVENG_FIGURE);
    }
    KVENG_JCALL* pjc = (KVENG_JCALL*)Take(pj, cb);
    if (!pjc) return nullptr;
    memset(pjc, 0, sizeof *pjc);
    pjc->kind = (BYTE)pc->kind;
    pjc->bPath = p != nullptr;
    if (!p) return pjc;
    JPATH* pjp = (JPATH*)(pjc + 1);
    pjp->cpt = p->cpt;
    pjp->cseg = p->cseg;
    pjp->cfig = p->cfig;
    pjp->flKept = bPoly ? JPATH_POLYLINE | (p->afig[0].bClosed ? JPATH_CLOSED : 0) : 0;
    pjp->fl = p->po.fl;
    pjp->cCurves = p->po.cCurves;
    pjp->cptChunk = p->cptChunk;
    pjp->ulPad = 0;
    BYTE* pb = (BYTE*)(pjp + 1);
    memcpy(pb, p->aptfx, p->cpt * sizeof(POINTFIX));
    pb += p->cpt * sizeof(POINTFIX);
    if (!bPoly) {
        memcpy(pb, p->aseg, p->cseg * sizeof(KVENG_SEG));
        pb += p->cseg * sizeof(KVENG_SEG);
        memcpy(pb, p->afig, p->cfig * sizeof(KVENG_FIGURE));
    }
    return pjc;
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
    KVENG_JCALL* pjc = KeepCall(pj, pc);
    BOOL bExtra = pc->pxf || pc->pbrFill || pc->pbm || pc->pxlate || pc->pops || pc->rclTrg.left || pc->rclTrg.top ||
                  pc->rclTrg.right || pc->rclTrg.bottom || pc->ptlSrc.x || pc->ptlSrc.y;
    JEXTRA* px = pjc && bExtra ? (JEXTRA*)Take(pj, sizeof(JEXTRA)) : nullptr;
    if (!pjc || (bExtra && !px) || !KeepLineAttrs(pj, pc) || !KeepXlate(pj, pc)) {
        KvEngReleaseCall(pc);
        return FALSE;
    }
    // The kept points stand for the path from now on.
    KvEngReleasePath(pc->ppath);
    pc->ppath = nullptr;
    ShareSolidBrush(pj, &pc->pbr);
    ShareSolidBrush(pj, &pc->pbrFill);
    pjc->mix = pc->mix;
    pjc->flOptions = pc->flOptions;
    pjc->rop4 = pc->rop4;
    pjc->pclip = pc->pclip;
    pjc->pbr = pc->pbr;
    pjc->pla = pc->pla;
    pjc->ptlBrushOrg = pc->ptlBrushOrg;
    if (px) {
        px->pxf = pc->pxf;
        px->pbrFill = pc->pbrFill;
        px->pbm = pc->pbm;
        px->pxlate = pc->pxlate;
        px->pops = pc->pops;
        px->pvHosted = pc->pvHosted;
        px->rclTrg = pc->rclTrg;
        px->ptlSrc = pc->ptlSrc;
        pjc->pextra = px;
    }
    pj->calls.push_back(pjc);
    return TRUE;
}

BOOL KvEngJournalCall(const KVENG_JOURNAL* pj, size_t i, KVENG_CALL* pc, KVENG_JVIEW* pview)
{
    const KVENG_JCALL* pjc = pj->calls[i];
    memset(pc, 0, sizeof *pc);
    pc->kind = (KVENG_CALLKIND)pjc->kind;
    pc->pclip = pjc->pclip;
    pc->pbr = pjc->pbr;
    pc->pla = pjc->pla;
    pc->ptlBrushOrg = pjc->ptlBrushOrg;
    pc->mix = pjc->mix;
    pc->flOptions = pjc->flOptions;
    pc->rop4 = pjc->rop4;
    if (const JEXTRA* px = pjc->pextra) {
        pc->pxf = px->pxf;
        pc->pbrFill = px->pbrFill;
        pc->pbm = px->pbm;
        pc->pxlate = px->pxlate;
        pc->pops = px->pops;
        pc->pvHosted = px->pvHosted;
        pc->rclTrg = px->rclTrg;
        pc->ptlSrc = px->ptlSrc;
    }
    if (!pjc->bPath) return FALSE;
    const JPATH* pjp = (const JPATH*)(pjc + 1);
    const POINTFIX* apt = (const POINTFIX*)(pjp + 1);
    const KVENG_SEG* aseg = &pview->seg;
    const KVENG_FIGURE* afig = &pview->fig;
    if (pjp->flKept & JPATH_POLYLINE) {
        pview->seg = KVENG_SEG{FALSE, 1, pjp->cpt - 1};
        pview->fig = KVENG_FIGURE{0, 0, 1, (pjp->flKept & JPATH_CLOSED) != 0};
    } else {
        aseg = (const KVENG_SEG*)(apt + pjp->cpt);
        afig = (const KVENG_FIGURE*)(aseg + pjp->cseg);
    }
    KvEngPathViewInit(&pview->path, pjp->fl, pjp->cCurves, apt, pjp->cpt, aseg, pjp->cseg, afig, pjp->cfig,
                      pjp->cptChunk);
    pc->ppath = &pview->path;
    return TRUE;
}

void KvEngJournalClear(KVENG_JOURNAL* pj)
{
    KVENG_CALL c;
    KVENG_JVIEW view;
    for (size_t i = 0; i < pj->calls.size(); i++) {
        if (KvEngJournalCall(pj, i, &c, &view)) KvEngPathViewEnd(&view.path);
        c.ppath = nullptr;  // the view is no reference
        KvEngReleaseCall(&c);
    }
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
    return pj->calls.capacity() * sizeof(KVENG_JCALL*) + pj->blocks.capacity() * sizeof(KVENG_JBLOCK) + pj->cbBlocks;
}
