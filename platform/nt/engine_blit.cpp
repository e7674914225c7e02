// Bitmap blits of the stand-in engine beyond the plain BitBlt and CopyBits
// calls: a blit with a mask bitmap and mask point, and StretchBlt with its
// source rectangle and mode, both journaled and played in every band through
// the hosted-call path; and the cut of a source rectangle that reaches
// outside its bitmap, which every blit gets before the driver sees it.
#include <cstdlib>
#include <cstring>

#include "platform/nt/engine_job.h"
#include "platform/nt/engine_log.h"

namespace {

#define BLIT_MASKED 0
#define BLIT_STRETCH 1

struct BLITCALL {
    int kind;
    KVENG_BITMAP* pbm;
    KVENG_BITMAP* pbmMask;
    POINTL ptlMask;
    KVENG_BRUSH* pbr;
    POINTL ptlBrushOrg;
    BOOL bXlate;
    KVENG_XLATE xlate;
    RECTL rclTrg;
    RECTL rclSrc;  // stretch: the source rectangle; masked blit: left and top are the source point
    ROP4 rop4;
    ULONG iMode;
};

BOOL bHooked(const KVENG_DEVICE* pdev, FLONG flHook, ULONG iFunc)
{
    return (pdev->flHooks & flHook) && pdev->apfn[iFunc] != nullptr;
}

BOOL PlayBlit(KVENG_DEVICE* pdev, void* pv, KVENG_CLIP* pclip)
{
    BLITCALL* b = (BLITCALL*)pv;
    b->xlate.xo.pulXlate = (b->xlate.xo.flXlate & XO_TABLE) ? b->xlate.aul : nullptr;
    XLATEOBJ* pxlo = b->bXlate ? &b->xlate.xo : nullptr;
    if (b->kind == BLIT_STRETCH) {
        if (!bHooked(pdev, HOOK_STRETCHBLT, INDEX_DrvStretchBlt)) {
            KvEngLog("engine: StretchBlt not hooked, dropped");
            return TRUE;
        }
        KvEngLog("DrvStretchBlt mode=%u", b->iMode);
        return ((PFN_DrvStretchBlt)pdev->apfn[INDEX_DrvStretchBlt])(pdev->pso, &b->pbm->so, nullptr, &pclip->co, pxlo,
                                                                    nullptr, nullptr, &b->rclTrg, &b->rclSrc, nullptr,
                                                                    b->iMode);
    }
    if (!bHooked(pdev, HOOK_BITBLT, INDEX_DrvBitBlt)) {
        KvEngLog("engine: BitBlt not hooked, dropped");
        return TRUE;
    }
    KvEngBrushSetDevice(b->pbr, pdev);
    POINTL ptlSrc = {b->rclSrc.left, b->rclSrc.top};
    KvEngLog("DrvBitBlt rop=0x%04X mask", b->rop4);
    return ((PFN_DrvBitBlt)pdev->apfn[INDEX_DrvBitBlt])(
        pdev->pso, &b->pbm->so, b->pbmMask ? &b->pbmMask->so : nullptr, &pclip->co, pxlo, &b->rclTrg, &ptlSrc,
        b->pbmMask ? &b->ptlMask : nullptr, b->pbr ? &b->pbr->bo : nullptr, &b->ptlBrushOrg, b->rop4);
}

void ReleaseBlit(void* pv)
{
    BLITCALL* b = (BLITCALL*)pv;
    KvEngReleaseBitmap(b->pbm);
    KvEngReleaseBitmap(b->pbmMask);
    KvEngReleaseBrush(b->pbr);
    std::free(b);
}

const KVENG_CALLOPS s_blitOps = {"blit", PlayBlit, ReleaseBlit};

BLITCALL* NewBlit(int kind, KVENG_BITMAP* pbm, const KVENG_XLATE* pxlate)
{
    BLITCALL* b = (BLITCALL*)std::calloc(1, sizeof(BLITCALL));
    if (!b) return nullptr;
    b->kind = kind;
    b->pbm = KvEngRetainBitmap(pbm);
    if (pxlate) {
        b->bXlate = TRUE;
        b->xlate = *pxlate;
    }
    return b;
}

}  // namespace

BOOL KvEngCutBlitSource(const KVENG_BITMAP* pbmSrc, RECTL* prclTrg, POINTL* pptlSrc)
{
    if (!pbmSrc || !prclTrg || !pptlSrc) return TRUE;
    int64_t cx = pbmSrc->so.sizlBitmap.cx, cy = pbmSrc->so.sizlBitmap.cy;
    int64_t x = pptlSrc->x, y = pptlSrc->y;
    int64_t l = prclTrg->left, t = prclTrg->top, r = prclTrg->right, b = prclTrg->bottom;
    if (x < 0) l -= x, x = 0;
    if (y < 0) t -= y, y = 0;
    if (x + (r - l) > cx) r = l + (cx - x);
    if (y + (b - t) > cy) b = t + (cy - y);
    if (l >= r || t >= b) return FALSE;
    *prclTrg = RECTL{(LONG)l, (LONG)t, (LONG)r, (LONG)b};
    *pptlSrc = POINTL{(LONG)x, (LONG)y};
    return TRUE;
}

BOOL KvEngCutStretchSource(const KVENG_BITMAP* pbmSrc, RECTL* prclTrg, RECTL* prclSrc)
{
    int64_t cx = pbmSrc->so.sizlBitmap.cx, cy = pbmSrc->so.sizlBitmap.cy;
    int64_t sw = (int64_t)prclSrc->right - prclSrc->left, sh = (int64_t)prclSrc->bottom - prclSrc->top;
    if (sw <= 0 || sh <= 0) return FALSE;
    int64_t tw = (int64_t)prclTrg->right - prclTrg->left, th = (int64_t)prclTrg->bottom - prclTrg->top;
    // Each cut edge of the source moves its target edge by the same share of the target.
    int64_t sl = prclSrc->left < 0 ? 0 : prclSrc->left, st = prclSrc->top < 0 ? 0 : prclSrc->top;
    int64_t sr = prclSrc->right > cx ? cx : prclSrc->right, sb = prclSrc->bottom > cy ? cy : prclSrc->bottom;
    if (sl >= sr || st >= sb) return FALSE;
    RECTL t = {(LONG)(prclTrg->left + (sl - prclSrc->left) * tw / sw),
               (LONG)(prclTrg->top + (st - prclSrc->top) * th / sh),
               (LONG)(prclTrg->right - (prclSrc->right - sr) * tw / sw),
               (LONG)(prclTrg->bottom - (prclSrc->bottom - sb) * th / sh)};
    if (t.left == t.right || t.top == t.bottom) return FALSE;
    *prclTrg = t;
    *prclSrc = RECTL{(LONG)sl, (LONG)st, (LONG)sr, (LONG)sb};
    return TRUE;
}

BOOL KvEngBitBltMasked(KVENG_DEVICE* pdev, KVENG_BITMAP* pbmSrc, KVENG_BITMAP* pbmMask, const POINTL* pptlMask,
                       KVENG_CLIP* pclip, const KVENG_XLATE* pxlate, const RECTL* prclTrg, const POINTL* pptlSrc,
                       KVENG_BRUSH* pbr, const POINTL* pptlBrushOrg, ROP4 rop4)
{
    if (!pbmSrc || !prclTrg) return FALSE;
    RECTL trg = *prclTrg;
    POINTL src = pptlSrc ? *pptlSrc : POINTL{0, 0}, msk = pptlMask ? *pptlMask : src;
    POINTL before = src;
    if (!KvEngCutBlitSource(pbmSrc, &trg, &src)) {
        KvEngLog("engine: blit source outside its bitmap, dropped");
        return TRUE;
    }
    // The mask moves with the source.
    msk.x += src.x - before.x;
    msk.y += src.y - before.y;
    BLITCALL* b = NewBlit(BLIT_MASKED, pbmSrc, pxlate);
    if (!b) return FALSE;
    b->pbmMask = KvEngRetainBitmap(pbmMask);
    b->ptlMask = msk;
    b->pbr = KvEngRetainBrush(pbr);
    b->ptlBrushOrg = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
    b->rclTrg = trg;
    b->rclSrc = RECTL{src.x, src.y, 0, 0};
    b->rop4 = rop4;
    return KvEngSubmitHosted(pdev, &s_blitOps, b, pclip);
}

BOOL KvEngStretchBlt(KVENG_DEVICE* pdev, KVENG_BITMAP* pbmSrc, KVENG_CLIP* pclip, const KVENG_XLATE* pxlate,
                     const RECTL* prclTrg, const RECTL* prclSrc, ULONG iMode)
{
    if (!pbmSrc || !prclTrg || !prclSrc) return FALSE;
    RECTL trg = *prclTrg, src = *prclSrc;
    if (!KvEngCutStretchSource(pbmSrc, &trg, &src)) {
        KvEngLog("engine: stretch source outside its bitmap, dropped");
        return TRUE;
    }
    BLITCALL* b = NewBlit(BLIT_STRETCH, pbmSrc, pxlate);
    if (!b) return FALSE;
    b->rclTrg = trg;
    b->rclSrc = src;
    b->iMode = iMode;
    return KvEngSubmitHosted(pdev, &s_blitOps, b, pclip);
}
