// Simple forms of the routines declared in render/raster/pending.h: no
// print-setting file block or ICC table read, nothing painted.
#include "render/raster/pending.h"

#include "render/pdev.h"

BOOL ReadSolvane(PDEV*) { return TRUE; }
BOOL ReadPlotMode(PDEV*) { return TRUE; }
BOOL MakeIccColorTable(PDEV*) { return TRUE; }
BOOL MakeIccMonoTable(PDEV*) { return TRUE; }
BOOL PatRasterrize(PDEV*, SURFOBJ*, CLIPOBJ*, RECTL*, BRUSHOBJ*, XLATEOBJ*, POINTL*, ROP4) { return TRUE; }
BOOL PaintRasterrize(PDEV*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) { return TRUE; }
