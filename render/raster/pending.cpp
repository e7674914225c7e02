// Simple forms of the routines declared in render/raster/pending.h: nothing painted.
#include "render/raster/pending.h"

#include "render/pdev.h"

BOOL PatRasterrize(PDEV*, SURFOBJ*, CLIPOBJ*, RECTL*, BRUSHOBJ*, XLATEOBJ*, POINTL*, ROP4) { return TRUE; }
BOOL PaintRasterrize(PDEV*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) { return TRUE; }
