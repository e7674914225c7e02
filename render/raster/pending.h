// Routines of the raster engine whose full work is not built yet (colour
// adjustment, colour tables, dither patterns, print setting file blocks).
// Until then they stand as simple forms: the colour set-up takes no file and
// fills no table, and the adjustment leaves a colour as it is. The raster
// set-up and the colour band output call them; the colour work fills them in
// place.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// Colour tables and dither matrix of the surface. MakeColorTable records in
// the PDEV whether it filled the conversion tables.
BOOL MakeColorTable(PDEV* pdev);
void MakeDitherPattern(PDEV* pdev);
// The user's picture adjustments applied to a triple blue, green, red in place.
void rgb_convert(PDEV* pdev, BYTE* bgr);
// Print-mode block (family 15) and plot-mode block (family 19) of the print setting file.
BOOL ReadSolvane(PDEV* pdev);
BOOL ReadPlotMode(PDEV* pdev);
