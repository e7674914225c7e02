// Simple forms of the routines declared in render/pending.h: no raster
// bytes, no colour-table or print-setting file.
#include "render/pending.h"

#include <cstring>

#include "render/pdev.h"

char g_szRasterTrace[KV_RASTER_TRACE_SIZE];

void RasterTraceReset() { g_szRasterTrace[0] = 0; }

// Appends one letter to the trace while it has room.
static void vTrace(char c)
{
    size_t n = std::strlen(g_szRasterTrace);
    if (n + 1 < sizeof g_szRasterTrace) {
        g_szRasterTrace[n] = c;
        g_szRasterTrace[n + 1] = 0;
    }
}

void PlotStartRaster(PDEV*) { vTrace('S'); }
void PlotWhiteData(PDEV*) { vTrace('W'); }
void PlotDump(PDEV*) { vTrace('D'); }
void PlotEndRaster(PDEV*) { vTrace('E'); }
void InitializeErrorStatus(PDEV*) { vTrace('I'); }

BOOL MakeColorTable(PDEV*) { return TRUE; }
void MakeDitherPattern(PDEV*) {}
BOOL ReadSolvane(PDEV*) { return TRUE; }
BOOL ReadPlotMode(PDEV*) { return TRUE; }
