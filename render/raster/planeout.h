// Plane output of the CAD/text band shared by both drivers, and the pixel
// mapping every plane writer follows: raster row r of the band (0 .. E - 1)
// and pixel x (0 .. cxRaster - 1) come from one band line and one position in
// it, by angle and mirror setting. PlotKCMY writes the unmirrored rows of bit
// planes through the block turns (16-position slabs at 90 and 270 degrees);
// the mirrored writers and the byte planes gather each row pixel by pixel
// over the table.
#pragma once
#include "render/raster/rasterctx.h"

// Where a band line or a position comes from.
#define MAP_R 0       // r
#define MAP_X 1       // x
#define MAP_LAST_R 2  // E - 1 - r
#define MAP_LAST_X 3  // cxRaster - 1 - x

// One row of the mapping table.
struct PLANEMAP {
    SHORT sAngle;  // 0, 90, 180, 270
    WORD wMirror;  // 0 none, 1 X, 2 Y
    BYTE jLine;    // MAP_* of the band line
    BYTE jPos;     // MAP_* of the position in the line
};

#define PLANEMAP_ROWS 12
extern const PLANEMAP PlaneMap[PLANEMAP_ROWS];

// The table row of an angle and mirror setting; the unmirrored row of the
// angle for a mirror value outside 1-2, the 0-degree row for an unknown angle.
const PLANEMAP* FindPlaneMap(SHORT sAngle, WORD wMirror);

// The band line or position that MAP_* how gives for row r and pixel x.
inline LONG PlaneMapIndex(BYTE how, LONG r, LONG x, LONG E, LONG cxRaster)
{
    switch (how) {
    case MAP_R:
        return r;
    case MAP_X:
        return x;
    case MAP_LAST_R:
        return E - 1 - r;
    default:
        return cxRaster - 1 - x;
    }
}

// TRUE when a bit row gathered by this table row is written with its padding
// first, as the block turns and the row reversal leave it (Plot1Line then
// moves the padding to the end): the row runs from the far end of the page.
inline BOOL PlaneMapPaddingFirst(const PLANEMAP* map) { return map->jLine == MAP_LAST_X || map->jPos == MAP_LAST_X; }

// Gathers raster row r of a bit plane by the table row into dst, (cxRaster + 7) / 8
// bytes: pixel x in bit x, or in bit x + padding when the row is written padding first.
void GatherBitRow(const RASTERCTX* ctx, const PLANEMAP* map, const BYTE* plane, LONG r, BYTE* dst);
// Gathers raster row r of a byte plane by the table row into dst, cxRaster bytes.
void GatherByteRow(const RASTERCTX* ctx, const PLANEMAP* map, const BYTE* plane, LONG r, BYTE* dst);

// Slot n of the row buffer (slots of cxRaster rounded up to 16 bytes), or
// null when the buffer has no such slot.
BYTE* RowSlot(const RASTERCTX* ctx, int n);

// Writes the E rows of the current CAD/text band, planes K, C, M, Y of each
// row in turn, through Plot1Line (bit planes), or through the error
// diffusion first (byte planes).
void PlotKCMY(const RASTERCTX* ctx);
// The same with the Mirror setting applied.
void PlotMirrorKCMY(const RASTERCTX* ctx);

// Writes the current band with the plane writer of its use and mirror
// setting. The colour band is the driver's own: pfnRgb or pfnMirrorRgb is
// called with pvOwner for it (a null writer writes nothing).
typedef void (*RASTERBANDWRITER)(void* pvOwner, const RASTERCTX* ctx);
void PlotDump(const RASTERCTX* ctx, RASTERBANDWRITER pfnRgb, RASTERBANDWRITER pfnMirrorRgb, void* pvOwner);
