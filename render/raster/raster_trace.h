// Test seam of the raster placeholders: the tests' build of
// render/raster/pending.cpp (compiled with KV_RASTER_TRACE=1) notes each call
// of the raster output in a short trace, so the band flow can be followed.
// The driver's own build defines neither the trace nor these names.
#pragma once

#define KV_RASTER_TRACE_SIZE 4096

// Calls of the raster output so far, one letter each: S start, W blank band,
// D band, E end, I error-diffusion set-up; terminated.
extern char g_szRasterTrace[KV_RASTER_TRACE_SIZE];
void RasterTraceReset();
