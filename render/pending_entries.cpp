// Drawing entries whose drawing is not built yet: blits, brushes, paint and
// text. Each checks its device record and the output state and draws nothing.
#include "render/driver.h"
#include "render/entries.h"

// The common check of a drawing entry: a valid record whose output still works.
static BOOL bDrawingAllowed(SURFOBJ* pso)
{
    PDEV* pdev = PdevFromSurface(pso);
    return pdev && !(pdev->flState & FS_OUTPUTFAILED);
}

BOOL DrvRealizeBrush(BRUSHOBJ*, SURFOBJ* psoTarget, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG)
{
    return PdevFromSurface(psoTarget) != nullptr;
}

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
               ROP4)
{
    return bDrawingAllowed(psoTrg);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*)
{
    return bDrawingAllowed(psoDest);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                   RECTL*, POINTL*, ULONG)
{
    return bDrawingAllowed(psoDest);
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX)
{
    return bDrawingAllowed(pso);
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX)
{
    return bDrawingAllowed(pso);
}

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*)
{
    return FO_HGLYPHS;
}
