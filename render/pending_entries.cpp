// Drawing entries whose drawing is not built yet: device text. Each checks its
// device record and the output state and draws nothing.
#include "render/driver.h"
#include "render/entries.h"

// The common check of a drawing entry: a valid record whose output still works.
static BOOL bDrawingAllowed(SURFOBJ* pso)
{
    PDEV* pdev = PdevFromSurface(pso);
    return pdev && !(pdev->flState & FS_OUTPUTFAILED);
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX)
{
    return bDrawingAllowed(pso);
}

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_HGLYPHS; }
