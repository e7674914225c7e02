// The band flow's entries into the raster page output: each fills the raster
// context from the PDEV, with the output channel as its byte writer, and
// calls the shared raster back end.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// Writes the raster header of the page.
void PlotStartRaster(PDEV* pdev);
// Writes, or counts, the blank rows of the leading band iBand, which holds no drawing.
void PlotWhiteData(PDEV* pdev, LONG iBand);
// Writes the current band.
void PlotDump(PDEV* pdev);
// Writes the end of the raster data.
void PlotEndRaster(PDEV* pdev);
// Clears and warms up the error-diffusion lines before the first band of a page.
void InitializeErrorStatus(PDEV* pdev);
