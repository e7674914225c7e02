// Routines of the raster engine whose full work is not built yet (ICC
// colour, print setting file blocks, areas and patterns into the band).
// Until then they stand as simple forms: the ICC set-up fills no table and
// the area painters draw nothing. The raster set-up, the colour tables and
// the blit and paint entries call them; the colour work fills them in place.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/raster/colormap.h"
#include "render/raster/colortable_nt.h"

struct PDEV;

// Print-mode block (family 15) and plot-mode block (family 19) of the print setting file.
BOOL ReadSolvane(PDEV* pdev);
BOOL ReadPlotMode(PDEV* pdev);
// Conversion tables from an ICC profile or print setting file, and family 19's monochrome tone table.
BOOL MakeIccColorTable(PDEV* pdev);
BOOL MakeIccMonoTable(PDEV* pdev);
// A pattern operation of DrvBitBlt and a DrvPaint fill into the band.
BOOL PatRasterrize(PDEV* pdev, SURFOBJ* psoMask, CLIPOBJ* pco, RECTL* prclDest, BRUSHOBJ* pbo, XLATEOBJ* pxlo,
                   POINTL* pptlBrush, ROP4 rop4);
BOOL PaintRasterrize(PDEV* pdev, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrush, MIX mix);
