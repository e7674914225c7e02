// Plane output of the CAD/text band: the mapping table, the row gatherers
// over it, and PlotKCMY / PlotMirrorKCMY. Bit planes of the unmirrored
// writer go out as they stand (0 degrees), reversed (180) or turned in 8 x 16
// blocks (90, 270); everything else is gathered pixel by pixel.
#include "render/raster/planeout.h"

#include <cstdint>
#include <cstring>

#include "render/raster/pageout.h"
#include "render/raster/rotate.h"

#define SLAB_POSITIONS 16    // positions of one slab of a turned band: 2 bytes of every band line
#define BLOCK_LINES 8        // band lines of one block
#define BLANK_SCAN_BYTES 64  // plane bytes looked at together for ink

const PLANEMAP PlaneMap[PLANEMAP_ROWS] = {
    {0, 0, MAP_R, MAP_X},        {90, 0, MAP_X, MAP_LAST_R},      {180, 0, MAP_LAST_R, MAP_LAST_X},
    {270, 0, MAP_LAST_X, MAP_R}, {0, 1, MAP_R, MAP_LAST_X},       {180, 2, MAP_R, MAP_LAST_X},
    {0, 2, MAP_LAST_R, MAP_X},   {180, 1, MAP_LAST_R, MAP_X},     {90, 1, MAP_X, MAP_R},
    {270, 2, MAP_X, MAP_R},      {90, 2, MAP_LAST_X, MAP_LAST_R}, {270, 1, MAP_LAST_X, MAP_LAST_R},
};

const PLANEMAP* FindPlaneMap(SHORT sAngle, WORD wMirror)
{
    if (wMirror > 2) wMirror = 0;
    for (const PLANEMAP& m : PlaneMap)
        if (m.sAngle == sAngle && m.wMirror == wMirror) return &m;
    return &PlaneMap[0];
}

BYTE* RowSlot(const RASTERCTX* ctx, int n)
{
    int64_t slot = RasterSlot(ctx);
    if (!ctx->pRowBuffer || slot * (n + 1) > (int64_t)ctx->cjRowBuffer) return nullptr;
    return ctx->pRowBuffer + slot * n;
}

void GatherBitRow(const RASTERCTX* ctx, const PLANEMAP* map, const BYTE* plane, LONG r, BYTE* dst)
{
    LONG cx = ctx->cxRaster, E = BandExtent(ctx);
    LONG cj = RasterRowBytes(ctx);
    LONG pad = PlaneMapPaddingFirst(map) ? cj * 8 - cx : 0;
    std::memset(dst, 0, (size_t)cj);
    for (LONG x = 0; x < cx; x++) {
        LONG line = PlaneMapIndex(map->jLine, r, x, E, cx);
        LONG pos = PlaneMapIndex(map->jPos, r, x, E, cx);
        const BYTE* pl = plane + (int64_t)line * ctx->cjBandRow;
        if ((pl[pos >> 3] >> (7 - (pos & 7))) & 1) {
            LONG b = x + pad;
            dst[b >> 3] |= (BYTE)(0x80 >> (b & 7));
        }
    }
}

void GatherByteRow(const RASTERCTX* ctx, const PLANEMAP* map, const BYTE* plane, LONG r, BYTE* dst)
{
    LONG cx = ctx->cxRaster, E = BandExtent(ctx);
    for (LONG x = 0; x < cx; x++) {
        LONG line = PlaneMapIndex(map->jLine, r, x, E, cx);
        LONG pos = PlaneMapIndex(map->jPos, r, x, E, cx);
        dst[x] = plane[(int64_t)line * ctx->cjBandRow + pos];
    }
}

// Rows gathered over the table into slots 1 + p: every mirrored row, and the
// byte planes of every angle (angle 0 of the unmirrored writer uses its band
// lines in place).
static void vGatheredRows(const RASTERCTX* ctx, const PLANEMAP* map)
{
    BOOL bytes = ctx->Dithering == RASTER_DITHER_DIFFUSION;
    BOOL inPlace = map->jLine == MAP_R && map->jPos == MAP_X;
    int mode = BlankRowMode(ctx, FALSE);
    BYTE* rows[RASTER_PLANES_MAX];
    for (int p = 0; p < ctx->cPlanes; p++)
        if (!ctx->pjPlane[p] || !(rows[p] = RowSlot(ctx, 1 + p))) return;
    LONG E = BandExtent(ctx);
    for (LONG r = 0; r < E; r++) {
        for (int p = 0; p < ctx->cPlanes; p++) {
            if (inPlace)
                rows[p] = ctx->pjPlane[p] + (int64_t)r * ctx->cjBandRow;
            else if (bytes)
                GatherByteRow(ctx, map, ctx->pjPlane[p], r, rows[p]);
            else
                GatherBitRow(ctx, map, ctx->pjPlane[p], r, rows[p]);
        }
        PlotPlaneRow(ctx, rows, bytes, 0xFF, mode);
    }
}

// Angle 180: band lines from the last to the first, each reversed with its bits.
static void vReversedRows(const RASTERCTX* ctx)
{
    int mode = BlankRowMode(ctx, FALSE);
    LONG cj = RasterRowBytes(ctx), E = BandExtent(ctx);
    BYTE* rows[RASTER_PLANES_MAX];
    for (int p = 0; p < ctx->cPlanes; p++)
        if (!(rows[p] = RowSlot(ctx, 1 + p))) return;
    for (LONG r = 0; r < E; r++) {
        for (int p = 0; p < ctx->cPlanes; p++) {
            const BYTE* line = ctx->pjPlane[p] + (int64_t)(E - 1 - r) * ctx->cjBandRow;
            std::memcpy(rows[p], Rotate180(ctx, line, cj), (size_t)cj);
        }
        PlotPlaneRow(ctx, rows, FALSE, 0, mode);
    }
}

// Turns slab s of plane p into the 16 rows of pRotateRow[p] (row pitch
// cjTurned): blocks of 8 band lines, the last one filled up with zero lines.
static void vTurnSlab(const RASTERCTX* ctx, int p, LONG s, LONG cjTurned, BOOL b90)
{
    LONG cx = ctx->cxRaster, cj = RasterRowBytes(ctx);
    const BYTE* plane = ctx->pjPlane[p];
    BYTE* turned = ctx->pRotateRow[p];
    BYTE block[ROTATE_BLOCK], result[ROTATE_BLOCK];
    for (LONG l0 = 0; l0 < cx; l0 += BLOCK_LINES) {
        for (LONG k = 0; k < BLOCK_LINES; k++) {
            LONG line = l0 + k;
            if (line < cx) {
                const BYTE* pl = plane + (int64_t)line * ctx->cjBandRow + 2 * s;
                block[2 * k] = pl[0];
                block[2 * k + 1] = pl[1];
            } else {
                block[2 * k] = block[2 * k + 1] = 0;
            }
        }
        const BYTE* res = b90 ? Rotate90(block, result) : Rotate270(block, result);
        LONG col = b90 ? l0 / BLOCK_LINES : cj - 1 - l0 / BLOCK_LINES;
        for (LONG j = 0; j < ROTATE_BLOCK; j++) turned[(int64_t)j * cjTurned + col] = res[j];
    }
}

// TRUE when the n bytes from pb are all 0, a word at a time.
static BOOL bZeroBytes(const BYTE* pb, int64_t n)
{
    int64_t i = 0;
    for (; i + BLANK_SCAN_BYTES <= n; i += BLANK_SCAN_BYTES) {
        uint64_t any = 0;
        for (int k = 0; k < BLANK_SCAN_BYTES; k += 8) {
            uint64_t w;
            std::memcpy(&w, pb + i + k, sizeof w);
            any |= w;
        }
        if (any) return FALSE;
    }
    for (; i < n; i++)
        if (pb[i]) return FALSE;
    return TRUE;
}

// TRUE when the part of plane p that the slabs turn (the first 2 x slabs
// bytes of each of the cxRaster band lines) holds no ink: its turn is blank.
static BOOL bBlankSlabs(const RASTERCTX* ctx, int p, LONG slabs)
{
    const BYTE* plane = ctx->pjPlane[p];
    LONG used = 2 * slabs, cx = ctx->cxRaster;
    if (used == ctx->cjBandRow) return bZeroBytes(plane, (int64_t)cx * used);
    for (LONG line = 0; line < cx; line++)
        if (!bZeroBytes(plane + (int64_t)line * ctx->cjBandRow, used)) return FALSE;
    return TRUE;
}

// Angles 90 and 270: the band's positions in slabs of 16, each slab turned
// into 16 raster rows per plane. At 270 the slabs run from the first, at 90
// from the last, so that either angle yields its rows in raster order.
static void vTurnedRows(const RASTERCTX* ctx)
{
    BOOL b90 = ctx->sRasterRotation == 90;
    int mode = BlankRowMode(ctx, FALSE);
    LONG E = BandExtent(ctx);
    LONG cjTurned = RasterSlot(ctx) / 8;  // pRotateRow holds 16 rows of this pitch
    LONG slabs = (E + SLAB_POSITIONS - 1) / SLAB_POSITIONS;
    if (slabs > ctx->cjBandRow / 2) slabs = ctx->cjBandRow / 2;
    for (int p = 0; p < ctx->cPlanes; p++)
        if (!ctx->pjPlane[p] || !ctx->pRotateRow[p]) return;
    // A plane without ink in this band is not walked: its turned rows are
    // cleared instead (before every slab, since the row writer changes them).
    BOOL blank[RASTER_PLANES_MAX];
    LONG cj = RasterRowBytes(ctx);
    for (int p = 0; p < ctx->cPlanes; p++) blank[p] = bBlankSlabs(ctx, p, slabs);
    for (LONG n = 0; n < slabs; n++) {
        LONG s = b90 ? slabs - 1 - n : n;
        for (int p = 0; p < ctx->cPlanes; p++) {
            if (!blank[p]) {
                vTurnSlab(ctx, p, s, cjTurned, b90);
                continue;
            }
            for (LONG j = 0; j < ROTATE_BLOCK; j++)
                std::memset(ctx->pRotateRow[p] + (int64_t)j * cjTurned, 0, (size_t)cj);
        }
        for (LONG j = 0; j < ROTATE_BLOCK; j++) {
            LONG pos = b90 ? SLAB_POSITIONS * s + ROTATE_BLOCK - 1 - j : SLAB_POSITIONS * s + j;
            if (b90 && pos >= E) continue;
            if (!b90 && (pos >= E || (int64_t)ctx->rclBand.left + pos >= ctx->cyRaster)) return;
            BYTE* rows[RASTER_PLANES_MAX];
            for (int p = 0; p < ctx->cPlanes; p++) rows[p] = ctx->pRotateRow[p] + (int64_t)j * cjTurned;
            PlotPlaneRow(ctx, rows, FALSE, 0, mode);
        }
    }
}

void PlotKCMY(const RASTERCTX* ctx)
{
    if (ctx->cPlanes < 1 || ctx->cPlanes > RASTER_PLANES_MAX || ctx->cxRaster < 1) return;
    for (int p = 0; p < ctx->cPlanes; p++)
        if (!ctx->pjPlane[p]) return;
    const PLANEMAP* map = FindPlaneMap(ctx->sRasterRotation, 0);
    if (ctx->Dithering == RASTER_DITHER_DIFFUSION) {
        vGatheredRows(ctx, map);
        return;
    }
    switch (ctx->sRasterRotation) {
    case 180:
        vReversedRows(ctx);
        break;
    case 90:
    case 270:
        vTurnedRows(ctx);
        break;
    default:
        vGatheredRows(ctx, map);  // angle 0: the band lines as they stand
        break;
    }
}

void PlotMirrorKCMY(const RASTERCTX* ctx)
{
    if (ctx->cPlanes < 1 || ctx->cPlanes > RASTER_PLANES_MAX || ctx->cxRaster < 1) return;
    vGatheredRows(ctx, FindPlaneMap(ctx->sRasterRotation, ctx->Mirror));
}

void PlotDump(const RASTERCTX* ctx, RASTERBANDWRITER pfnRgb, RASTERBANDWRITER pfnMirrorRgb, void* pvOwner)
{
    BOOL plain = ctx->Mirror == 0 || (ctx->flOptions & RCF_VECTORRASTER);
    if (ctx->DriverUses == RASTER_USES_CAD) {
        if (plain)
            PlotKCMY(ctx);
        else
            PlotMirrorKCMY(ctx);
        return;
    }
    RASTERBANDWRITER pfn = plain ? pfnRgb : pfnMirrorRgb;
    if (pfn) pfn(pvOwner, ctx);
}
