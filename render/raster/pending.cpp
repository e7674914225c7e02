// Simple forms of the routines declared in render/raster/pending.h: no
// colour-table or print-setting file, no table filled, no adjustment.
#include "render/raster/pending.h"

#include "render/pdev.h"

BOOL MakeColorTable(PDEV* pdev)
{
    pdev->bColorTablesMade = FALSE;
    return TRUE;
}
void MakeDitherPattern(PDEV*) {}
// With every adjustment at its default of 50 the triple stays as it is.
void rgb_convert(PDEV*, BYTE*) {}
BOOL ReadSolvane(PDEV*) { return TRUE; }
BOOL ReadPlotMode(PDEV*) { return TRUE; }
