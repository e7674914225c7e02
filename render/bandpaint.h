// Areas into the band of the NT driver: DrvPaint's fills and DrvBitBlt's
// pattern and mask operations, with the brush colour rules, over the band
// rectangle filler (beside the command generator it picks its pens with).
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

struct PDEV;

// A DrvPaint fill of the clip region with the brush into the band.
BOOL PaintRasterrize(PDEV* pdev, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrush, MIX mix);
// A pattern or mask operation of DrvBitBlt into the band.
BOOL PatRasterrize(PDEV* pdev, SURFOBJ* psoMask, CLIPOBJ* pco, RECTL* prclDest, BRUSHOBJ* pbo, XLATEOBJ* pxlo,
                   POINTL* pptlBrush, ROP4 rop4);
// The operation pair of a ROP4 for the band painters.
ULONG PatRop(ROP4 rop4);
