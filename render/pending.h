// Routines of the rendering driver whose full work is not built yet (raster
// output, error diffusion, colour tables, print setting file blocks). Until
// then they stand as simple forms: the raster output writes nothing and the
// colour set-up takes no file. Each call is noted in a short trace so the
// band flow can be followed.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

#define KV_RASTER_TRACE_SIZE 4096

// Calls of the raster output so far, one letter each: S start, W blank band,
// D band, E end, I error-diffusion set-up; terminated.
extern char g_szRasterTrace[KV_RASTER_TRACE_SIZE];
void RasterTraceReset();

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
