// Blits: pattern fills as vector commands (DoPatCopy) and the vector forms of
// DrvBitBlt, DrvCopyBits and DrvStretchBlt. In a raster pass the band
// renderers draw them (render/blitraster.h).
#include "render/blits.h"

#include "platform/nt/lasterror.h"
#include "render/areas.h"
#include "render/blitraster.h"
#include "render/cmdform.h"
#include "render/driver.h"
#include "render/header.h"
#include "render/lineattrs.h"
#include "render/lines.h"
#include "render/output.h"
#include "render/paths.h"
#include "render/pdev.h"
#include "render/pens.h"

#define LINETYPE_BOX_HPGL2 10  // line-type state of a blit box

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

// Fills the clip region's own path (fill on, no winding) and gives the path back to the engine.
static void FillClipPath(PDEV* pdev, CLIPOBJ* pco, const RECTL* prcl)
{
    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(pco);
    if (!ppo) return;
    DrvCommonPath(pdev, ppo, prcl, TRUE, FALSE);
    EngDeletePath(ppo);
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

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    BOOL bDone, bResult;
    PDEV* pdev = pdevForBlit(psoTrg, &bDone, &bResult);
    if (bDone) return bResult;
    if (pdev->flState & FS_RASTERPASS)
        return bRasterBitBlt(pdev, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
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

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc)
{
    BOOL bDone, bResult;
    PDEV* pdev = pdevForBlit(psoDest, &bDone, &bResult);
    if (bDone) return bResult;
    if (pdev->flState & FS_RASTERPASS) return bRasterCopyBits(pdev, psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    if (!prclDest) return TRUE;
    return bBlitBox(pdev, pco, prclDest, COLOR_BLACK, FALSE);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*,
                   RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG iMode)
{
    BOOL bDone, bResult;
    PDEV* pdev = pdevForBlit(psoDest, &bDone, &bResult);
    if (bDone) return bResult;
    if (!(pdev->flState & FS_RASTERPASS)) return FALSE;
    return bRasterStretchBlt(pdev, psoSrc, pco, pxlo, prclDest, prclSrc, iMode);
}
