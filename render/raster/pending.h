// Routines of the raster engine whose full work is not built yet (raster
// output, error diffusion, colour tables, print setting file blocks). Until
// then they stand as simple forms: the raster output writes nothing and the
// colour set-up takes no file. The band flow (render/banding.cpp), the job
// end (render/docflow.cpp) and the raster set-up call them; the raster work
// fills them in place.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// Raster page output.
void PlotStartRaster(PDEV* pdev);
void PlotWhiteData(PDEV* pdev);
void PlotDump(PDEV* pdev);
void PlotEndRaster(PDEV* pdev);
// Error-diffusion lines made ready before the first band of a page.
void InitializeErrorStatus(PDEV* pdev);

// Colour tables and dither matrix of the surface.
BOOL MakeColorTable(PDEV* pdev);
void MakeDitherPattern(PDEV* pdev);
// Print-mode block (family 15) and plot-mode block (family 19) of the print setting file.
BOOL ReadSolvane(PDEV* pdev);
BOOL ReadPlotMode(PDEV* pdev);
