// Raster page output shared by the NT and 16-bit drivers: the single row
// writer every raster row passes through, the blank rows of bands that hold
// nothing, the end of the raster data, the header pieces both drivers write
// from their own sizes (PCX header, KVA size words, TIFF directory), the
// skip escape of held-back blank rows and the dispatch of a finished band to
// the plane writers. Everything goes through the context record.
#pragma once
#include "render/raster/rasterctx.h"

#define RASTER_PCX_HEADER 128          // bytes of the PCX header
#define RASTER_TIFF_ENTRIES_G4 17      // directory entries with Group 4 rows
#define RASTER_TIFF_ENTRIES 16         // directory entries with PackBits rows
#define RASTER_NATIVE_SHORT_MAX 65535  // longest raster of the 16-byte native header

// How a plane writer treats rows without ink.
#define ROWS_SEND 0          // every row is sent
#define ROWS_HOLD_BLANK 1    // blank rows are counted for one skip escape (families 15, 16)
#define ROWS_HOLD_BLANK19 2  // the same with the long-plot rules of family 19

// Writes one plane row of cjRow bytes: PCX inversion, the padding shift of a
// turned row, the start and end marks, the row count, then the row code of
// the Compression setting (or the raw row). The row may be changed in place.
void Plot1Line(const RASTERCTX* ctx, BYTE* row, LONG cjRow, BOOL bLastPlane);

// Writes, or counts, cRows blank rows of a band that holds no drawing. A band
// of no rows writes and counts nothing.
void PlotWhiteData(const RASTERCTX* ctx, LONG cRows);

// Ends the raster data of the page: the binary end, the RTL end escapes or
// the Group 4 end of a TIFF; nothing for the native form.
void PlotEndRaster(const RASTERCTX* ctx);

// The header tail of every form: the PCX header for Compression 1, the height
// and width words of the KVA code for Compression 2, nothing otherwise.
void PlotRasterTail(const RASTERCTX* ctx);

// The TIFF header and its one directory (222 or 234 bytes).
void PlotTiffHeader(const RASTERCTX* ctx);
// Bytes of the TIFF header for a Compression value.
LONG TiffHeaderSize(WORD wCompression);

// Writes the pending skip escape ESC "*b#Y" of held-back blank rows, if any.
void PlotSkipRows(const RASTERCTX* ctx);

// Rows of the current band: its height at 0 and 180 degrees, its width at 90 and 270.
LONG BandExtent(const RASTERCTX* ctx);

// The blank-row treatment of a family's plane writers (ROWS_*); bRgb for the
// colour band writers, which hold back family 19's rows too.
int BlankRowMode(const RASTERCTX* ctx, BOOL bRgb);

// Sends one raster row of all planes through Plot1Line, or holds it back as
// blank by the mode. rows[p] are bit rows of (cxRaster + 7) / 8 bytes, or, with
// bByteRows, byte rows of cxRaster bytes that go through the error diffusion
// first; a byte row is blank when every byte is jBlank.
void PlotPlaneRow(const RASTERCTX* ctx, BYTE* const rows[], BOOL bByteRows, BYTE jBlank, int mode);
