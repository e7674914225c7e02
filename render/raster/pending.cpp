// Simple forms of the routines declared in render/raster/pending.h: no raster
// bytes, no colour-table or print-setting file. Built with KV_RASTER_TRACE=1
// (the tests' copy only) each raster output call is noted in the trace of
// render/raster/raster_trace.h.
#include "render/raster/pending.h"

#if KV_RASTER_TRACE
#include <cstring>

#include "render/raster/raster_trace.h"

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
#define RASTER_NOTE(c) vTrace(c)
#else
#define RASTER_NOTE(c) ((void)0)
#endif

void PlotStartRaster(PDEV*) { RASTER_NOTE('S'); }
void PlotWhiteData(PDEV*) { RASTER_NOTE('W'); }
void PlotDump(PDEV*) { RASTER_NOTE('D'); }
void PlotEndRaster(PDEV*) { RASTER_NOTE('E'); }
void InitializeErrorStatus(PDEV*) { RASTER_NOTE('I'); }

BOOL MakeColorTable(PDEV*) { return TRUE; }
void MakeDitherPattern(PDEV*) {}
BOOL ReadSolvane(PDEV*) { return TRUE; }
BOOL ReadPlotMode(PDEV*) { return TRUE; }
