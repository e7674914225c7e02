// The NT driver's side of the shared raster back end: the one place that
// fills the context record from the PDEV, the raster header of the page in
// its four stream forms, the rows of a band by its index, and the colour band
// writers, which read the PDEV's colour tables.
#pragma once
#include "render/raster/rasterctx.h"

struct PDEV;

#define RASTER_RTL_ROWS_MAX 32767  // longest page of families 7, 10 and 16 that gets ESC "*r#T"

// Fills the context from the PDEV: settings, page raster, the current band,
// the buffers with their sizes, the counters of the PDEV and its graphic
// state, and the writer pfnWrite with pvWriter.
void FillRasterCtx(PDEV* pdev, RASTERCTX* ctx, RASTERWRITE pfnWrite, void* pvWriter);

// Writes the raster header of the page: the binary packet, the RTL escapes,
// the TIFF header or the native header, then the common tail; with
// Compression 4 or 5 the Group 4 coder then starts a new image.
void PlotStartRasterNT(PDEV* pdev, const RASTERCTX* ctx);

// Rows of band iBand of the page raster, by the band table of the band flow
// (0 for a band of no rows or past the page).
LONG BandRowsAt(const PDEV* pdev, LONG iBand);

// The PHOTO/CG band writers (the PDEV is pvOwner): each raster row of the
// colour band converted pixel by pixel into inks, dithered or diffused, and
// sent plane by plane.
void PlotRGB(void* pvPdev, const RASTERCTX* ctx);
void PlotMirrorRGB(void* pvPdev, const RASTERCTX* ctx);
