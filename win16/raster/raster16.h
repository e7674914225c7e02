// The 16-bit raster calls the job control makes (set-up at STARTDOC, the
// band output of each page, release at the job end). Until the 16-bit raster
// engine exists they stand as a stub that records each call: the set-up
// obtains the band planes and error rows the job control clears, the output
// calls write nothing.
#pragma once
#include "platform/win16/w16types.h"

struct PDEVICE;

// 1 when the raster buffers were obtained, else 0 (what was obtained stays recorded).
INT16 AllocRasterMemory(PDEVICE* pdev);
// Frees every raster buffer that is present and clears its pointer.
void FreeRasterMemory(PDEVICE* pdev);
void MakeDitherPattern(PDEVICE* pdev);
// 1 when the colour tables were made, else 0.
INT16 MakeColorTable(PDEVICE* pdev);
// Family 15: the print setting file's print-mode block; 1, or 0 when it cannot be read.
INT16 ReadSolvane(PDEVICE* pdev);
// Family 19: the plot-mode block; 1, or 0 when it cannot be read.
INT16 ReadPlotMode(PDEVICE* pdev);
void PlotStartRaster(PDEVICE* pdev);
// The rows of the band just drawn.
void PlotDump(PDEVICE* pdev);
// White rows for a band that was skipped as blank.
void PlotWhiteData(PDEVICE* pdev, INT16 band);
void PlotEndRaster(PDEVICE* pdev);
