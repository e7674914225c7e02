// Routines of the raster engine whose full work is not built yet (areas and
// patterns into the band). Until then they stand as simple forms: the area
// painters draw nothing. The blit and paint entries call them; the work
// fills them in place. The print setting file readers and the ICC tables
// are declared by their own headers, included here for their callers.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/raster/colormap.h"
#include "render/raster/colortable_nt.h"
#include "render/raster/icc_nt.h"
#include "render/raster/solvane_nt.h"

struct PDEV;

// A pattern operation of DrvBitBlt and a DrvPaint fill into the band.
BOOL PatRasterrize(PDEV* pdev, SURFOBJ* psoMask, CLIPOBJ* pco, RECTL* prclDest, BRUSHOBJ* pbo, XLATEOBJ* pxlo,
                   POINTL* pptlBrush, ROP4 rop4);
BOOL PaintRasterrize(PDEV* pdev, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrush, MIX mix);
