// DrvPaint on a vector page: the clip region as a filled box (rectangular or
// trivial clips) or as its own filled path (complex clips), with the HP-GL/2
// opaque background of hatches laid first through pen 0. In a raster pass the
// area painter fills it into the band (render/blitraster.h).
#include "render/paint.h"

#include "render/areas.h"
#include "render/blitraster.h"
#include "render/brushes.h"
#include "render/cmdform.h"
#include "render/driver.h"
#include "render/header.h"
#include "render/lineattrs.h"
#include "render/output.h"
#include "render/paths.h"
#include "render/pdev.h"
#include "render/pens.h"

// Fills the clip region's path (fill on, no winding) and gives it back to the engine.
static void FillRegionPath(PDEV* pdev, CLIPOBJ* pco, const RECTL* prcl)
{
    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(pco);
    if (!ppo) return;
    DrvCommonPath(pdev, ppo, prcl, TRUE, FALSE);
    EngDeletePath(ppo);
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrush, MIX mix)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev || (pdev->flState & FS_OUTPUTFAILED)) return FALSE;
    ULONG fl = Flags(pdev);
    if ((fl & OF_VectorRaster) && !(pdev->flState & FS_VECTORPASS)) return TRUE;
    if (IsPrintCut(Family(pdev)) && (!bRasterMode(pdev) || (pdev->flState & FS_VECTORPASS))) return TRUE;
    if ((mix & 0xFFFF) == MIX_NOP) return TRUE;
    if (!(pdev->flState & FS_HEADERSENT)) {
        bOutputHeader(pdev);
        pdev->flState |= FS_HEADERSENT;
    }
    if ((fl & OF_Raster) || ((fl & OF_RasterVector) && (pdev->flState & FS_RASTERPASS)))
        return bRasterPaint(pdev, pso, pco, pbo, pptlBrush, mix);

    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    RECTL bounds = pco ? pco->rclBounds : RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
    RECTL area = {bounds.left + dx, bounds.top - dy, bounds.right + dx, bounds.bottom - dy};
    BOOL bComplex = pco && pco->iDComplexity == DC_COMPLEX;
    if (!bComplex) {
        area.right -= 1;
        area.bottom -= 1;
    }
    LONG bkop = (LONG)((mix >> 8) & 0xFF);
    BOOL bBackNop = bkop == ROP2_NOP_BACK;

    pdev->cgs.flDraw &= ~CGS_FLDRAW_PATTERN;
    FILLBRUSH fb;
    if (!bSetFillBrush(pdev, pbo, bBackNop, &fb)) return TRUE;
    ps_setlineattrs(pdev, nullptr, nullptr, nullptr);

    if (bOpaqueHatchBackground(pdev, &fb, bBackNop)) {
        ps_sethatching(pdev, nullptr, nullptr, FALSE);
        psputs(pdev, "SP0;");
        bMergeControl(pdev, bkop, TRUE);
        if (bComplex)
            FillRegionPath(pdev, pco, &area);
        else
            ps_box(pdev, &area, TRUE);
        bMergeControl(pdev, bkop, FALSE);  // merging off whether or not it went on
        psputs(pdev, "SP1;");
    }
    ps_sethatching(pdev, &area, fb.prb, fb.bHatch);
    if (!ps_setnewpen(pdev)) return TRUE;
    SendFillPattern(pdev, &fb, PATTERN_ROWS, TRUE);

    bMergeControl(pdev, FillMergeRop(pdev, &fb, mix), TRUE);
    if (bComplex)
        FillRegionPath(pdev, pco, &area);
    else
        ps_box(pdev, &area, TRUE);
    bMergeControl(pdev, ROP2_NOP_BACK, FALSE);
    ResetFillBackground(pdev, &fb);
    return TRUE;
}
