// Blits and brushes: DrvRealizeBrush, the brush colours of a fill, pattern
// fills as vector commands (DoPatCopy), and the vector forms of DrvBitBlt,
// DrvCopyBits and DrvStretchBlt. In a raster pass these calls only note that
// raster output was met; the band renderers draw them.
#include "render/blits.h"

#include <cstring>

#include "lib/units.h"
#include "platform/nt/lasterror.h"
#include "render/areas.h"
#include "render/cmdform.h"
#include "render/driver.h"
#include "render/hatchfile.h"
#include "render/header.h"
#include "render/lineattrs.h"
#include "render/lines.h"
#include "render/output.h"
#include "render/paths.h"
#include "render/pdev.h"
#include "render/pens.h"

#define LINETYPE_BOX_HPGL2 10  // line-type state of a blit box
#define FS_ROP_FLAGS (FS_ROPSRCDEST | FS_ROPSRCINVERT | FS_ROPBACKGROUND | FS_ROPFOREGROUND)
#define BRUSH_COLORS_MAX 256  // colour table entries a realization keeps

// Four-operand raster operations a vector page ignores (source copies and the like).
static const USHORT s_ausRopIgnored[] = {0x1111, 0x11AA, 0x3333, 0x33AA, 0x4444, 0x44AA, 0x6666, 0x66AA,
                                         0x7777, 0x77AA, 0x8888, 0x88AA, 0x9999, 0x99AA, 0xBBAA, 0xBBBB,
                                         0xCCAA, 0xCCCC, 0xDDAA, 0xDDDD, 0xEEAA, 0xEEEE};
// Raster operations drawn as pattern fills.
static const USHORT s_ausRopPattern[] = {0x5A5A, 0x5AAA, 0xA0A0, 0xAAF0, 0xF0AA, 0xF0F0};

static BOOL bRopIn(USHORT rop, const USHORT* table, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (table[i] == rop) return TRUE;
    return FALSE;
}

// Bits per pixel of a pattern format, 0 for a format a brush cannot have.
static LONG BitsPerPixel(ULONG iFormat)
{
    switch (iFormat) {
    case BMF_1BPP:
        return 1;
    case BMF_4BPP:
        return 4;
    case BMF_8BPP:
        return 8;
    case BMF_16BPP:
        return 16;
    case BMF_24BPP:
        return 24;
    case BMF_32BPP:
        return 32;
    default:
        return 0;
    }
}

// Bytes of one pattern row, padded to whole 32-bit words.
static inline uint64_t RowBytes(LONG cx, LONG bpp) { return ((uint64_t)cx * (uint64_t)bpp + 31) / 32 * 4; }

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch)
{
    if (!PdevFromSurface(psoTarget)) return FALSE;
    LONG cx = psoPattern ? psoPattern->sizlBitmap.cx : 0, cy = psoPattern ? psoPattern->sizlBitmap.cy : 0;
    ULONG iFormat = psoPattern ? psoPattern->iBitmapFormat : BMF_1BPP;
    uint64_t cbRow = 0, cbBits = 0;
    if (iHatch >= BRUSH_PATTERN_HATCH) {
        LONG bpp = BitsPerPixel(iFormat);
        if (!psoPattern || !psoPattern->pvScan0 || bpp == 0 || cx <= 0 || cy <= 0) return FALSE;
        cbRow = RowBytes(cx, bpp);
        cbBits = cbRow * (uint64_t)cy;
        if (psoPattern->lDelta == 0 && cy > 1) return FALSE;
    }
    ULONG cColors = 0;
    if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate)
        cColors = pxlo->cEntries < BRUSH_COLORS_MAX ? pxlo->cEntries : BRUSH_COLORS_MAX;
    uint64_t cb = BRUSH_HEADER_SIZE + cbBits + 4ull * cColors;
    if (cb > BRUSH_BYTES_MAX) return FALSE;
    DEVBRUSH* prb = (DEVBRUSH*)BRUSHOBJ_pvAllocRbrush(pbo, (ULONG)cb);
    if (!prb) return FALSE;
    std::memset(prb, 0, (size_t)cb);
    prb->cx = cx;
    prb->cy = cy;
    prb->iBitmapFormat = iFormat;
    prb->fjBitmap = psoPattern ? (ULONG)(psoPattern->fjBitmap | BMF_TOPDOWN) : BMF_TOPDOWN;
    prb->cColors = cColors;
    prb->offColors = (ULONG)(BRUSH_HEADER_SIZE + cbBits);
    prb->iHatch = iHatch;
    prb->iHatchSlot = iHatch;
    if (cbBits) {
        // Rows are copied top first, each only as far as the source row goes.
        LONG lDelta = psoPattern->lDelta;
        uint64_t cbCopy = (uint64_t)(lDelta < 0 ? -(int64_t)lDelta : lDelta);
        uint64_t cbDst = RowBytes(cx, BitsPerPixel(iFormat));
        if (cbCopy > cbDst) cbCopy = cbDst;
        BYTE* pjDst = (BYTE*)prb + BRUSH_HEADER_SIZE;
        const BYTE* pjSrc = (const BYTE*)psoPattern->pvScan0;
        for (LONG y = 0; y < cy; y++) {
            std::memcpy(pjDst + (uint64_t)y * cbDst, pjSrc + (int64_t)y * lDelta, (size_t)cbCopy);
        }
    }
    if (cColors) std::memcpy((BYTE*)prb + prb->offColors, pxlo->pulXlate, cColors * sizeof(ULONG));
    return TRUE;
}

// The two colours of a realization: without a colour table (24- and 32-bit patterns) black and white.
static void BrushColors(const DEVBRUSH* prb, ULONG* pc0, ULONG* pc1)
{
    const ULONG* pulColors = (const ULONG*)((const BYTE*)prb + prb->offColors);
    *pc0 = prb->cColors > 0 ? pulColors[0] & 0x00FFFFFF : COLOR_BLACK;
    *pc1 = prb->cColors > 1 ? pulColors[1] & 0x00FFFFFF : COLOR_WHITE;
}

BOOL bSetFillBrush(PDEV* pdev, BRUSHOBJ* pbo, BOOL bBackWhite, FILLBRUSH* pfb)
{
    std::memset(pfb, 0, sizeof *pfb);
    if (!pbo) return FALSE;
    if (pbo->iSolidColor != KV_NONSOLID_COLOR) {
        ULONG color = pbo->iSolidColor & 0x00FFFFFF;
        pfb->ulFore = color;
        return ps_setrgbcolor(pdev, &color);
    }
    DEVBRUSH* prb = (DEVBRUSH*)BRUSHOBJ_pvGetRbrush(pbo);
    if (!prb) return FALSE;
    pfb->prb = prb;
    ULONG c0, c1;
    BrushColors(prb, &c0, &c1);
    if (prb->iHatch >= BRUSH_PATTERN_HATCH) {
        pfb->bPattern = TRUE;
        pfb->ulFore = c0;
        pfb->ulBack = bBackWhite ? COLOR_WHITE : c1;
        prb->iHatchSlot = prb->iHatch;
    } else {
        pfb->bHatch = TRUE;
        pfb->ulFore = c1;
        pfb->ulBack = bBackWhite ? COLOR_WHITE : c0;
        ULONG style = prb->iHatch;
        const BYTE* pat = SetHatchBrushStyle(pdev, &pfb->ulFore, &style);
        prb->iHatchSlot = style;
        if (style >= HATCH_BUILTIN) pfb->pjUserHatch = pat;
    }
    ULONG fore = pfb->ulFore, back = pfb->ulBack;
    if (!ps_setrgbcolor(pdev, &fore)) return FALSE;
    ps_setbkcolor(pdev, &back);
    return TRUE;
}

// The 8 x 8 fill pattern of a 1-bit brush: a smaller pattern is repeated, a larger one cut.
static void MakePattern8(const DEVBRUSH* prb, BYTE rows[PATTERN_ROWS * PATTERN_ROW_BYTES])
{
    std::memset(rows, 0, PATTERN_ROWS * PATTERN_ROW_BYTES);
    uint64_t cbRow = RowBytes(prb->cx, 1);
    const BYTE* pjBits = (const BYTE*)prb + BRUSH_HEADER_SIZE;
    for (LONG r = 0; r < PATTERN_ROWS; r++) {
        const BYTE* pjRow = pjBits + (uint64_t)(r % prb->cy) * cbRow;
        BYTE b = 0;
        for (LONG x = 0; x < 8; x++) {
            LONG sx = x % prb->cx;
            if ((pjRow[sx / 8] >> (7 - sx % 8)) & 1) b |= (BYTE)(0x80 >> x);
        }
        rows[r * PATTERN_ROW_BYTES] = b;
    }
}

void SendFillPattern(PDEV* pdev, const FILLBRUSH* pfb, LONG cMax, BOOL bExact)
{
    const DEVBRUSH* prb = pfb->prb;
    if (!prb) return;
    if (pfb->bPattern) {
        if (CommandForm(pdev) != CMDFORM_HPGL2 || prb->iBitmapFormat != BMF_1BPP || prb->cx < 1 || prb->cy < 1) return;
        if (bExact ? (prb->cx != cMax || prb->cy != cMax) : (prb->cx > cMax || prb->cy > cMax)) return;
        BYTE rows[PATTERN_ROWS * PATTERN_ROW_BYTES];
        MakePattern8(prb, rows);
        pdev->cgs.flDraw |= CGS_FLDRAW_PATTERN;
        ps_setpattern(pdev, rows);
    } else if (pfb->pjUserHatch) {
        pdev->cgs.flDraw |= CGS_FLDRAW_PATTERN;
        ps_setuserhatch(pdev, pfb->pjUserHatch);
    }
}

void ResetFillBackground(PDEV* pdev, const FILLBRUSH* pfb)
{
    if (!pfb->prb) return;
    ULONG white = COLOR_WHITE;
    ps_setbkcolor(pdev, &white);
}

BOOL IntersectRect(RECTL* out, const RECTL* a, const RECTL* b)
{
    if (b->left < a->right && a->left < b->right && b->top < a->bottom && a->top < b->bottom) {
        RECTL r = {a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                   a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
        *out = r;
        return TRUE;
    }
    *out = RECTL{0, 0, 0, 0};
    return FALSE;
}

void GetOriginOffset(const PDEV* pdev, LONG* pdx, LONG* pdy)
{
    *pdx = *pdy = 0;
    if (!(Flags(pdev) & OF_OriginOffset)) return;
    if (pdev->ptlOriginOffset.x == 0 && pdev->ptlOriginOffset.y == 0) return;
    LONG r = pdev->dm.dmPublic.dmPrintQuality;
    *pdx = (LONG)Dots01(pdev->ptlOriginOffset.x, r);
    *pdy = (LONG)Dots01(pdev->ptlOriginOffset.y, r);
}

// Fills the clip region's own path (fill on, no winding) and gives the path back to the engine.
static void FillClipPath(PDEV* pdev, CLIPOBJ* pco, const RECTL* prcl)
{
    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(pco);
    if (!ppo) return;
    DrvCommonPath(pdev, ppo, prcl, TRUE, FALSE);
    EngDeletePath(ppo);
}

// TRUE for an HP-GL/2 hatch whose background is laid first with pen 0.
static BOOL bOpaqueHatchBackground(const PDEV* pdev, const FILLBRUSH* pfb, BOOL bBackNop)
{
    return CommandForm(pdev) == CMDFORM_HPGL2 && !IsPenless(Family(pdev)) && pfb->bHatch &&
           pfb->prb->iHatchSlot < HATCH_BUILTIN && !bBackNop;
}

// TRUE when the fill merges (raster operation 9) instead of covering.
static BOOL bMergeFill(const PDEV* pdev, const FILLBRUSH* pfb, BOOL bBackNop)
{
    if (!pfb->bHatch) return FALSE;
    ULONG slot = pfb->prb->iHatchSlot;
    return (slot >= HATCH_BUILTIN && bBackNop) || (Family(pdev) == FAMILY_PJL10 && slot < HATCH_BUILTIN);
}

LONG FillMergeRop(const PDEV* pdev, const FILLBRUSH* pfb, MIX mix)
{
    return bMergeFill(pdev, pfb, ((mix >> 8) & 0xFF) == ROP2_NOP_BACK) ? ROP2_MASKPEN : (LONG)(mix & 0xFF);
}

BOOL DoPatCopy(PDEV* pdev, SURFOBJ*, CLIPOBJ* pco, const RECTL* prcl, BRUSHOBJ* pbo, POINTL*, ROP4 rop4)
{
    // The box takes the rectangle's last dots: right and bottom move in by one.
    RECTL rc = *prcl;
    rc.right -= 1;
    rc.bottom -= 1;
    pdev->cgs.flDraw &= ~CGS_FLDRAW_PATTERN;
    BOOL bBackNop = ((rop4 >> 8) & 0xFF) == ROP3_NOP_BACK;
    FILLBRUSH fb;
    if (!bSetFillBrush(pdev, pbo, bBackNop, &fb)) return TRUE;
    ps_setlineattrs(pdev, nullptr, nullptr, nullptr);
    BOOL bComplex = pco && pco->iDComplexity == DC_COMPLEX;
    if (bOpaqueHatchBackground(pdev, &fb, bBackNop)) {
        ps_sethatching(pdev, nullptr, nullptr, FALSE);
        psputs(pdev, "SP0;");
        if (bComplex)
            FillClipPath(pdev, pco, &rc);
        else
            ps_box(pdev, &rc, TRUE);
        psputs(pdev, "SP1;");
    }
    ps_sethatching(pdev, &rc, fb.prb, fb.bHatch);
    if (!ps_setnewpen(pdev)) return TRUE;
    SendFillPattern(pdev, &fb, BRUSH_PATTERN_MAX, FALSE);
    if (bMergeFill(pdev, &fb, bBackNop)) bMergeControl(pdev, ROP2_MASKPEN, TRUE);
    if (bComplex)
        FillClipPath(pdev, pco, &rc);
    else
        ps_box(pdev, &rc, TRUE);
    bMergeControl(pdev, ROP2_NOP_BACK, FALSE);
    ResetFillBackground(pdev, &fb);
    return TRUE;
}

// The common start of the blit entries: the record, output state, print-and-cut rule and header.
// *pbDone is set when the call ends here with the result returned.
static PDEV* pdevForBlit(SURFOBJ* pso, BOOL* pbDone, BOOL* pbResult)
{
    *pbDone = TRUE;
    *pbResult = FALSE;
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev || (pdev->flState & FS_OUTPUTFAILED)) return nullptr;
    if (IsPrintCut(Family(pdev)) && !(bRasterMode(pdev) && !(pdev->flState & FS_VECTORPASS))) {
        *pbResult = TRUE;
        return pdev;
    }
    if (!(pdev->flState & FS_HEADERSENT)) {
        bOutputHeader(pdev);
        pdev->flState |= FS_HEADERSENT;
    }
    if (!(pdev->flState & FS_RASTERPASS) && (Flags(pdev) & OF_VectorRaster)) {
        pdev->flState |= FS_RASTERMET;
        *pbResult = TRUE;
        return pdev;
    }
    *pbDone = FALSE;
    return pdev;
}

// A rectangle of the target shifted by the origin offset.
static RECTL ShiftedRect(const PDEV* pdev, const RECTL* prcl)
{
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    return RECTL{prcl->left + dx, prcl->top - dy, prcl->right + dx, prcl->bottom - dy};
}

// A black outline or a filled box of the target rectangle (right and bottom less 1) in one colour.
static BOOL bBlitBox(PDEV* pdev, CLIPOBJ* pco, const RECTL* prclTrg, ULONG color, BOOL fill)
{
    RECTL rc = ShiftedRect(pdev, prclTrg);
    rc.right -= 1;
    rc.bottom -= 1;
    if (!ps_setrgbcolor(pdev, &color)) return TRUE;
    ps_setlineattrs(pdev, nullptr, nullptr, nullptr);
    ps_sethatching(pdev, &rc, nullptr, FALSE);
    pdev->cgs.lLineType = LINETYPE_BOX_HPGL2;
    if (!ps_setnewpen(pdev)) return TRUE;
    BOOL bSent = bDoClipObj(pdev, pco, nullptr, &rc);
    ps_box(pdev, &rc, fill);
    if (bSent) ps_clip(pdev, nullptr);
    return TRUE;
}

// TRUE when the source is an image format no renderer reads.
static inline BOOL bImageSource(const SURFOBJ* pso)
{
    return pso && (pso->iBitmapFormat == BMF_JPEG || pso->iBitmapFormat == BMF_PNG);
}

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    BOOL bDone, bResult;
    PDEV* pdev = pdevForBlit(psoTrg, &bDone, &bResult);
    if (bDone) return bResult;
    if (pdev->flState & FS_RASTERPASS) {
        // The band renderers draw blits into the band; this pass only notes the raster output.
        pdev->flState |= FS_RASTERMET;
        if (bImageSource(psoSrc)) return FALSE;
        pdev->flState &= ~FS_ROP_FLAGS;
        return TRUE;
    }
    if (!prclTrg) return TRUE;
    USHORT rop = (USHORT)(rop4 & 0xFFFF);
    if (bRopIn(rop, s_ausRopIgnored, sizeof s_ausRopIgnored / sizeof s_ausRopIgnored[0])) return TRUE;
    if (bRopIn(rop, s_ausRopPattern, sizeof s_ausRopPattern / sizeof s_ausRopPattern[0])) {
        RECTL rc = ShiftedRect(pdev, prclTrg);
        BOOL bSent = bDoClipObj(pdev, pco, nullptr, &rc);
        DoPatCopy(pdev, psoTrg, pco, &rc, pbo, pptlBrush, rop4);
        if (bSent) ps_clip(pdev, nullptr);
        return TRUE;
    }
    switch (rop) {
    case 0xAAAA:
        return bBlitBox(pdev, pco, prclTrg, COLOR_BLACK, FALSE);
    case 0x0000:
    case 0x00AA:
        return bBlitBox(pdev, pco, prclTrg, COLOR_BLACK, TRUE);
    case 0xFFAA:
    case 0xFFFF:
        return bBlitBox(pdev, pco, prclTrg, COLOR_WHITE, TRUE);
    default:
        return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    }
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ*, RECTL* prclDest, POINTL*)
{
    BOOL bDone, bResult;
    PDEV* pdev = pdevForBlit(psoDest, &bDone, &bResult);
    if (bDone) return bResult;
    if (pdev->flState & FS_RASTERPASS) {
        pdev->flState |= FS_RASTERMET;
        return !bImageSource(psoSrc);
    }
    if (!prclDest) return TRUE;
    return bBlitBox(pdev, pco, prclDest, COLOR_BLACK, FALSE);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                   RECTL*, POINTL*, ULONG)
{
    BOOL bDone, bResult;
    PDEV* pdev = pdevForBlit(psoDest, &bDone, &bResult);
    if (bDone) return bResult;
    if (!(pdev->flState & FS_RASTERPASS)) return FALSE;
    pdev->flState |= FS_RASTERMET;
    return !bImageSource(psoSrc);
}
