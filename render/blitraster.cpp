// Blits and paint in a raster pass: DrvBitBlt's operation turned into the
// renderers' codes and flags (the brush colour of the two pattern-and-source
// operations), pattern operations handed to the area painter, bitmaps drawn
// with doBmpRect into the band within the scaled clip (rectangle by rectangle
// for a complex clip), and the operation flags cleared on every exit.
#include "render/blitraster.h"

#include "platform/nt/lasterror.h"
#include "render/brushes.h"
#include "render/rect.h"
#include "render/cmdform.h"
#include "render/pdev.h"
#include "render/raster/bandrop.h"
#include "render/raster/bmpsrc.h"
#include "render/raster/halftone.h"
#include "render/raster/pending.h"
#include "render/raster/stretch.h"

#define BLT_ROP3_INVERT 0x33   // NOTSRCCOPY half
#define BLT_ROP3_COPY 0xCC     // SRCCOPY half
#define BLT_ROP3_AND 0x88      // SRCAND half
#define BLT_ROP3_OR 0xEE       // SRCPAINT half
#define BLT_ROP3_KEEP 0xAA     // the destination half
#define BLT_WHITE 0x00FFFFFFu  // colour a device-surface source erases to
#define BLT_MODE_WHITEONBLACK 2

// Pattern operations without a source: the area painter fills them.
static const USHORT s_ausPatternRops[] = {0x0000, 0x5A5A, 0xA0A0, 0xAAF0, 0xF0AA, 0xF0F0, 0xFAFA, 0xFFFF};

// The job's scale of the raster pass, in percent.
static int64_t Scale(const PDEV* pdev) { return pdev->RasterScale > 0 ? pdev->RasterScale : BLT_SCALE_DEFAULT; }
static LONG Down(const PDEV* pdev, int64_t v) { return (LONG)(v * Scale(pdev) / 100); }
static LONG Up(const PDEV* pdev, int64_t v) { return (LONG)((v * Scale(pdev) + 99) / 100); }

// A rectangle moved by the origin offset and scaled with all four edges truncated.
static RECTL ShiftScaled(const PDEV* pdev, const RECTL& r)
{
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    return RECTL{Down(pdev, (int64_t)r.left + dx), Down(pdev, (int64_t)r.top - dy), Down(pdev, (int64_t)r.right + dx),
                 Down(pdev, (int64_t)r.bottom - dy)};
}

// The target rectangle moved and scaled, left and top truncated and right and
// bottom rounded up (bRoundUp) or truncated, at least one dot each way.
static RECTL TargetRect(const PDEV* pdev, const RECTL& r, BOOL bRoundUp)
{
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    RECTL t = {Down(pdev, (int64_t)r.left + dx), Down(pdev, (int64_t)r.top - dy), 0, 0};
    t.right = bRoundUp ? Up(pdev, (int64_t)r.right + dx) : Down(pdev, (int64_t)r.right + dx);
    t.bottom = bRoundUp ? Up(pdev, (int64_t)r.bottom - dy) : Down(pdev, (int64_t)r.bottom - dy);
    if (t.right == t.left) t.right = t.left + 1;
    if (t.bottom == t.top) t.bottom = t.top + 1;
    return t;
}

// The brush origin moved and scaled.
static POINTL BrushOrigin(const PDEV* pdev, const POINTL& p)
{
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    return POINTL{Down(pdev, (int64_t)p.x + dx), Down(pdev, (int64_t)p.y - dy)};
}

// The target rectangle with its edges in order.
static RECTL Ordered(const RECTL& r)
{
    return RECTL{r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
                 r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
}

// One bitmap call: what doBmpRect draws inside each rectangle of the bounds.
struct BLTCALL {
    SURFOBJ* psoSrc;
    SURFOBJ* psoMask;
    XLATEOBJ* pxlo;
    RECTL rclTrg;  // scaled, possibly flipped
    LONG xSrc, ySrc, cxSrc, cySrc;
    const BYTE* pColor;
    ULONG ropFore, ropBack;
    const POINTL* pptlMask;
};

static void vDrawIn(PDEV* pdev, const BLTCALL* c, const RECTL* prclBounds)
{
    doBmpRect(pdev, c->psoSrc, c->psoMask, c->pxlo, prclBounds, c->rclTrg.left, c->rclTrg.top,
              c->rclTrg.right - c->rclTrg.left, c->rclTrg.bottom - c->rclTrg.top, c->xSrc, c->ySrc, c->cxSrc, c->cySrc,
              c->pColor, c->ropFore, c->ropBack, c->pptlMask);
}

// Draws the call within the band and the clip: the band, cut to the scaled
// clip bounds (unless the clip is trivial) and to the target (bTarget); a
// complex clip's rectangles one by one within those bounds.
static void vDrawClipped(PDEV* pdev, CLIPOBJ* pco, const BLTCALL* c, BOOL bTarget)
{
    RECTL trg = Ordered(c->rclTrg), bounds = pdev->rclBand;
    if (!pco) {
        if (IntersectRect(&bounds, &trg, &pdev->rclBand)) vDrawIn(pdev, c, &bounds);
        return;
    }
    if (pco->iDComplexity != DC_TRIVIAL) {
        RECTL clip = ShiftScaled(pdev, pco->rclBounds);
        if (!IntersectRect(&bounds, &bounds, &clip)) return;
    }
    if (bTarget && !IntersectRect(&bounds, &bounds, &trg)) return;
    if (pco->iDComplexity != DC_COMPLEX) {
        vDrawIn(pdev, c, &bounds);
        return;
    }
    struct {
        ULONG c;
        RECTL arcl[1];
    } one;
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
    BOOL more;
    do {
        one.c = 0;
        more = CLIPOBJ_bEnum(pco, sizeof one, (ULONG*)&one);
        for (ULONG i = 0; i < one.c && i < 1; i++) {
            RECTL r = ShiftScaled(pdev, one.arcl[i]);
            if (IntersectRect(&r, &r, &bounds)) vDrawIn(pdev, c, &r);
        }
    } while (more);
}

// TRUE when the source is an image format no renderer reads.
static BOOL bImage(const SURFOBJ* pso)
{
    return pso && (pso->iBitmapFormat == BMF_JPEG || pso->iBitmapFormat == BMF_PNG);
}

// The renderer code of one half of a four-operand operation; flags what it needs.
static ULONG RendererCode(PDEV* pdev, BYTE half, ULONG flag)
{
    switch (half) {
    case BLT_ROP3_INVERT:
        pdev->flState |= FS_ROPSRCINVERT;
        return BLT_ROP_COPY;
    case BLT_ROP3_COPY:
        return BLT_ROP_COPY;
    case BLT_ROP3_AND:
        return ROP_ADDINK;
    case BLT_ROP3_OR:
        return ROP_REMOVEINK;
    case BLT_ROP3_KEEP:
        return ROP_KEEP;
    default:
        pdev->flState |= flag;
        return half;
    }
}

// The pattern operations: the area, cut to the target and the band, painted with the brush.
static BOOL bPatternBlt(PDEV* pdev, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg, BRUSHOBJ* pbo,
                        POINTL* pptlBrush, ROP4 rop4)
{
    RECTL area;
    if (pco) {
        area = pco->rclBounds;
        if (prclTrg && !IntersectRect(&area, &area, prclTrg)) return TRUE;
    } else if (prclTrg) {
        area = *prclTrg;
    } else {
        return FALSE;
    }
    area = ShiftScaled(pdev, area);
    if (area.right == area.left) area.right = area.left + 1;
    if (area.bottom == area.top) area.bottom = area.top + 1;
    if (!IntersectRect(&area, &area, &pdev->rclBand)) return TRUE;
    POINTL org;
    if (pptlBrush) org = BrushOrigin(pdev, *pptlBrush);
    return PatRasterrize(pdev, psoMask, pco, &area, pbo, pxlo, pptlBrush ? &org : nullptr, rop4);
}

BOOL bRasterBitBlt(PDEV* pdev, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                   POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    pdev->flState |= FS_RASTERMET;
    if (bImage(psoSrc)) return FALSE;
    RopFlagOff(pdev);
    USHORT rop = (USHORT)(rop4 & 0xFFFF);
    if (rop == 0x3333) pdev->flState |= FS_ROPSRCINVERT;
    if (rop == 0x6666 || rop == 0x8888 || rop == 0xEEEE) pdev->flState |= FS_ROPSRCDEST;
    BYTE colour[3];
    const BYTE* pColor = nullptr;
    if (rop == 0xB8B8 || rop == 0xE2E2) {
        pdev->flState |= FS_ROPSRCDEST;
        if (!psoMask && pbo && pbo->iSolidColor != KV_NONSOLID_COLOR) {
            ULONG c = pbo->iSolidColor;  // 0x00RRGGBB: blue, green, red in memory
            colour[0] = (BYTE)c, colour[1] = (BYTE)(c >> 8), colour[2] = (BYTE)(c >> 16);
            pColor = colour;
        }
    }
    ULONG fore = RendererCode(pdev, (BYTE)rop, FS_ROPFOREGROUND);
    ULONG back = RendererCode(pdev, (BYTE)(rop >> 8), FS_ROPBACKGROUND);

    BOOL result = TRUE;
    BOOL pattern = FALSE;
    for (USHORT p : s_ausPatternRops) pattern = pattern || p == rop;
    if (pattern) {
        result = bPatternBlt(pdev, psoMask, pco, pxlo, prclTrg, pbo, pptlBrush, rop4);
    } else if (psoSrc && prclTrg) {
        BLTCALL c = {psoSrc,
                     psoMask,
                     pxlo,
                     TargetRect(pdev, *prclTrg, TRUE),
                     pptlSrc ? pptlSrc->x : 0,
                     pptlSrc ? pptlSrc->y : 0,
                     prclTrg->right - prclTrg->left,
                     prclTrg->bottom - prclTrg->top,
                     pColor,
                     fore,
                     back,
                     pptlMask};
        vDrawClipped(pdev, pco, &c, TRUE);
    }
    RopFlagOff(pdev);
    return result;
}

BOOL bRasterCopyBits(PDEV* pdev, SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                     POINTL* pptlSrc)
{
    pdev->flState |= FS_RASTERMET;
    if (bImage(psoSrc)) return FALSE;
    if (!psoSrc || psoSrc->iType != STYPE_BITMAP) {
        // The device surface has no bits to read back: the target becomes white.
        EngEraseSurface(psoDest, prclDest, BLT_WHITE);
        return TRUE;
    }
    if (!psoDest || psoDest->iType != STYPE_DEVICE) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!prclDest) return TRUE;
    BLTCALL c = {psoSrc,
                 nullptr,
                 pxlo,
                 TargetRect(pdev, *prclDest, FALSE),
                 pptlSrc ? pptlSrc->x : 0,
                 pptlSrc ? pptlSrc->y : 0,
                 prclDest->right - prclDest->left,
                 prclDest->bottom - prclDest->top,
                 nullptr,
                 BLT_ROP_COPY,
                 BLT_ROP_COPY,
                 nullptr};
    vDrawClipped(pdev, pco, &c, TRUE);
    return TRUE;
}

BOOL bRasterStretchBlt(PDEV* pdev, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc,
                       ULONG iMode)
{
    pdev->flState |= FS_RASTERMET;
    if (bImage(psoSrc)) return FALSE;
    if (!psoSrc || !prclDest || !prclSrc) return TRUE;
    ULONG rop = iMode == BLT_MODE_WHITEONBLACK ? BLT_ROP_AND_SRC : BLT_ROP_COPY;
    BLTCALL c = {psoSrc,
                 nullptr,
                 pxlo,
                 TargetRect(pdev, *prclDest, TRUE),
                 prclSrc->left,
                 prclSrc->top,
                 prclSrc->right - prclSrc->left,
                 prclSrc->bottom - prclSrc->top,
                 nullptr,
                 rop,
                 rop,
                 nullptr};
    vDrawClipped(pdev, pco, &c, FALSE);
    return TRUE;
}

BOOL bRasterPaint(PDEV* pdev, SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrush, MIX mix)
{
    pdev->flState |= FS_RASTERMET;
    RECTL bounds = pco ? pco->rclBounds : RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
    bounds = ShiftScaled(pdev, bounds);
    if (!IntersectRect(&bounds, &bounds, &pdev->rclBand)) return TRUE;
    POINTL org;
    if (pptlBrush) org = BrushOrigin(pdev, *pptlBrush);
    return PaintRasterrize(pdev, pco, pbo, pptlBrush ? &org : nullptr, mix);
}

BOOL doBmpRect(PDEV* pdev, SURFOBJ* psoSrc, SURFOBJ* psoMask, XLATEOBJ* pxlo, const RECTL* prclBounds, LONG x, LONG y,
               LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc, const BYTE* pColor, ULONG ropFore,
               ULONG ropBack, const POINTL* pptlMask)
{
    if (!psoSrc) return FALSE;
    if ((psoSrc->lDelta < 0 && cy >= 0) || (psoSrc->fjBitmap & BMF_TOPDOWN)) pdev->flState |= FS_SRCROWORDER;
    if (psoMask && ((psoMask->lDelta < 0 && cy >= 0) || (psoMask->fjBitmap & BMF_TOPDOWN)))
        pdev->flState |= FS_MASKROWORDER;
    POINTL ptlSrc = {xSrc, ySrc};
    BMPEXTENT ext;
    BmpExtentOf(&ext, psoSrc, psoMask, &ptlSrc, pptlMask);
    ULONG format = psoSrc->iBitmapFormat;
    // A bottom-up run-length code starts with the bitmap's bottom row: rows are counted from there.
    if ((format == BMF_4RLE || format == BMF_8RLE) && !(psoSrc->fjBitmap & BMF_TOPDOWN))
        ySrc = psoSrc->sizlBitmap.cy - ySrc - cySrc;
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG(*renderer)
    (PDEV*, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, const void*, const void*, ULONG, LONG, LONG, const RECTL*,
     const XLATEOBJ*, ULONG, ULONG, const BYTE*, const BMPEXTENT*) = px->DriverUses != 1 ? StretchRgbData
                                                                     : px->Dithering == DITHER_DIFFUSION
                                                                         ? StretchData
                                                                         : HalfToneToDevice;
    LONG r = renderer(pdev, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, psoSrc->pvScan0,
                      psoMask ? psoMask->pvScan0 : nullptr, format, psoSrc->lDelta, psoMask ? psoMask->lDelta : 0,
                      prclBounds, pxlo, ropBack, ropFore, pColor, &ext);
    return r >= 0;
}
