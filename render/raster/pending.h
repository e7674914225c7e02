// The raster engine's entries that the blit and paint entries call: the
// area and pattern painters into the band (built beside the command
// generator in render/bandpaint.cpp, since they pick pens), and the print
// setting file readers and ICC tables, declared by their own headers and
// included here for their callers.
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
