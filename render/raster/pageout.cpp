// Raster page output shared by both drivers: Plot1Line and its marks, blank
// bands, the end of the raster data, the skip escape of held-back blank rows,
// the row sender of the plane writers and the band dispatch.
#include "render/raster/pageout.h"

#include <cstring>

#include "lib/devmode.h"
#include "render/raster/diffusion.h"
#include "render/raster/encoders.h"
#include "render/raster/rasterio.h"
#include "render/raster/rotate.h"

#define BLANK_SCAN_BYTES 64                      // bytes of a blank-row test between two looks
#define BLANK_BYTE_COPIES 0x0101010101010101ULL  // a byte repeated in every byte of a word
#define RASTER_FIRST_DOT 0x80                    // the mark: the first pixel of a row

// Family 19's long plot printed without cutting: rows carry start and end marks.
static BOOL bMarkedLongPlot(const RASTERCTX* ctx)
{
    return ctx->wFamily == FAMILY_PRINTCUT19 && (ctx->flOptions & RCF_LONGPLOT) && ctx->OutputMode == 1 &&
           ctx->SaveMedia == 0;
}

// TRUE when a row of the page needs its padding bits moved from its start to
// its end: the bit-plane writers reverse the row, or turn it so that the last
// position lands first, for these angles and mirror settings.
static BOOL bPaddingFirst(const RASTERCTX* ctx)
{
    WORD m = (ctx->flOptions & RCF_VECTORRASTER) ? 0 : ctx->Mirror;
    switch (ctx->sRasterRotation) {
    case 0:
        return m == 1;
    case 90:
        return m == 2;
    case 180:
        return m != 1;
    case 270:
        return m != 2;
    default:
        return FALSE;
    }
}

// Families whose rows are counted for the end mark (and 7 and 19 in long plots).
static BOOL bCountsRows(const RASTERCTX* ctx)
{
    switch (ctx->wFamily) {
    case FAMILY_INKJET:
    case FAMILY_RTL:
    case FAMILY_INKJET9:
    case FAMILY_PJL10:
    case FAMILY_PJL16:
        return TRUE;
    case FAMILY_PJL7:
    case FAMILY_PRINTCUT19:
        return (ctx->flOptions & RCF_LONGPLOT) != 0;
    default:
        return FALSE;
    }
}

void Plot1Line(const RASTERCTX* ctx, BYTE* row, LONG cjRow, BOOL bLastPlane)
{
    if (cjRow <= 0) return;
    WORD comp = ctx->wCompression;
    // 1. PCX rows are sent inverted.
    if (comp == 1) {
        LONG i = 0;
        for (; i + 4 <= cjRow; i += 4) {
            ULONG w;
            std::memcpy(&w, row + i, 4);
            w = ~w;
            std::memcpy(row + i, &w, 4);
        }
        for (; i < cjRow; i++) row[i] = (BYTE)~row[i];
    }
    // 2. The padding bits of a reversed or turned bit row move to its end.
    if (ctx->DriverUses == RASTER_USES_CAD && ctx->Dithering != RASTER_DITHER_DIFFUSION && bPaddingFirst(ctx) &&
        ctx->cxRaster % 8 != 0)
        ShiftImage(row, cjRow, (UINT)(8 - ctx->cxRaster % 8), comp == 1);
    // 3. The first row of a marked long plot carries a start dot.
    if (bMarkedLongPlot(ctx) && ctx->cPage == 1 && bLastPlane && *ctx->pcRowsSent == 0) row[0] |= RASTER_FIRST_DOT;
    // 4. Row count, and the end dot on the page's last row.
    if (bCountsRows(ctx) && bLastPlane) {
        ULONG fl = ctx->flOptions;
        WORD fam = ctx->wFamily;
        BOOL longPlot = (fl & RCF_LONGPLOT) != 0;
        if ((fl & RCF_FEED) || ((fam == FAMILY_PJL10 || fam == FAMILY_PJL16) && longPlot) || bMarkedLongPlot(ctx)) {
            if (++*ctx->pcRowsSent == ctx->cyRaster) row[0] |= RASTER_FIRST_DOT;
        } else if (fam == FAMILY_PRINTCUT19) {
            ++*ctx->pcRowsSent;
        }
    }
    // 5. The row code.
    switch (comp) {
    case 1:
        PCXOut(ctx, row, cjRow);
        break;
    case 2:
        KVAOut(ctx, row, cjRow);
        break;
    case 3:
    case 6:
    case 7:
        PackBitsOut(ctx, row, cjRow, bLastPlane);
        break;
    case 4:
    case 5:
        MMROut(ctx, row, cjRow);
        break;
    default:
        if (ctx->flOptions & RCF_HPGL2) RasterEscNum(ctx, "*b", cjRow, bLastPlane ? 'W' : 'V');
        RasterWrite(ctx, row, (ULONG)cjRow);
        break;
    }
}

// The blank row of plane p in the row buffer, cleared.
static BYTE* pjBlankRow(const RASTERCTX* ctx, int p)
{
    LONG slot = RasterSlot(ctx);
    LONG cj = RasterRowBytes(ctx);
    if (!ctx->pRowBuffer || (int64_t)slot * (p + 1) > (int64_t)ctx->cjRowBuffer) return nullptr;
    BYTE* row = ctx->pRowBuffer + (int64_t)slot * p;
    std::memset(row, 0, (size_t)cj);
    return row;
}

void PlotWhiteData(const RASTERCTX* ctx, LONG cRows)
{
    if (cRows <= 0) return;
    WORD fam = ctx->wFamily;
    ULONG fl = ctx->flOptions;
    // 2. The marked long plot's first band is blank: one row carries the start dot.
    if (bMarkedLongPlot(ctx) && ctx->cPage == 1 && *ctx->pcRowsSent == 0) {
        *ctx->pcBlankRows += cRows - 1;
        for (int p = 0; p < ctx->cPlanes; p++) {
            BYTE* row = pjBlankRow(ctx, p);
            if (row) Plot1Line(ctx, row, RasterRowBytes(ctx), p == ctx->cPlanes - 1);
        }
        --*ctx->pcRowsSent;
        return;
    }
    // 3. Devices that skip rows get them in the next skip escape.
    BOOL skips = ((fam == FAMILY_SOLVANE || fam == FAMILY_PJL16) && !(fl & (RCF_FEED | RCF_LONGPLOT))) ||
                 fam == FAMILY_PRINTCUT19;
    if (skips) {
        *ctx->pcBlankRows += cRows;
        if (fam == FAMILY_PRINTCUT19 && (fl & RCF_LONGPLOT)) *ctx->pcRowsSent += cRows;
        return;
    }
    // 4. Every other device gets the rows, cleared again before each plane
    // since Plot1Line changes them in place.
    for (LONG r = 0; r < cRows; r++) {
        for (int p = 0; p < ctx->cPlanes; p++) {
            BYTE* row = pjBlankRow(ctx, p);
            if (row) Plot1Line(ctx, row, RasterRowBytes(ctx), p == ctx->cPlanes - 1);
        }
    }
}

void PlotEndRaster(const RASTERCTX* ctx)
{
    static const BYTE BinaryEnd[] = {0xA8, 'E', 'N', 'D'};
    static const char RtlEnd[] = "\x1B*rC\x1B%0B";
    switch (RasterForm(ctx)) {
    case RASTER_FORM_BINARY:
        RasterWrite(ctx, BinaryEnd, sizeof BinaryEnd);
        break;
    case RASTER_FORM_RTL:
        RasterPuts(ctx, RtlEnd);
        break;
    case RASTER_FORM_TIFF:
        if (ctx->wCompression == 4 || ctx->wCompression == 5) MMREndOfFacsimile(ctx);
        break;
    default:
        break;
    }
}

void PlotSkipRows(const RASTERCTX* ctx)
{
    if (*ctx->pcBlankRows == 0) return;
    RasterEscNum(ctx, "*b", *ctx->pcBlankRows, 'Y');
    *ctx->pcBlankRows = 0;
}

LONG BandExtent(const RASTERCTX* ctx)
{
    const RECTL& b = ctx->rclBand;
    int64_t e = (ctx->sRasterRotation == 90 || ctx->sRasterRotation == 270) ? (int64_t)b.right - b.left
                                                                            : (int64_t)b.bottom - b.top;
    return e > 0 ? (LONG)e : 0;
}

int BlankRowMode(const RASTERCTX* ctx, BOOL bRgb)
{
    WORD fam = ctx->wFamily;
    if ((fam == FAMILY_SOLVANE || fam == FAMILY_PJL16) && !(ctx->flOptions & (RCF_FEED | RCF_LONGPLOT)))
        return ROWS_HOLD_BLANK;
    if (bRgb && fam == FAMILY_PRINTCUT19) return ROWS_HOLD_BLANK19;
    return ROWS_SEND;
}

// TRUE when every plane's row is blank; tested eight bytes at a time, a
// block of words between two looks.
static BOOL bBlankRow(const RASTERCTX* ctx, BYTE* const rows[], BOOL bByteRows, BYTE jBlank)
{
    LONG cj = bByteRows ? ctx->cxRaster : RasterRowBytes(ctx);
    BYTE blank = bByteRows ? jBlank : 0;
    const uint64_t blanks = blank * BLANK_BYTE_COPIES;
    for (int p = 0; p < ctx->cPlanes; p++) {
        const BYTE* row = rows[p];
        LONG i = 0;
        while (i + BLANK_SCAN_BYTES <= cj) {
            uint64_t diff = 0;
            for (LONG k = 0; k < BLANK_SCAN_BYTES; k += (LONG)sizeof diff) {
                uint64_t w;
                std::memcpy(&w, row + i + k, sizeof w);
                diff |= w ^ blanks;
            }
            if (diff) return FALSE;
            i += BLANK_SCAN_BYTES;
        }
        for (; i < cj; i++)
            if (row[i] != blank) return FALSE;
    }
    return TRUE;
}

void PlotPlaneRow(const RASTERCTX* ctx, BYTE* const rows[], BOOL bByteRows, BYTE jBlank, int mode)
{
    if (mode != ROWS_SEND) {
        BOOL forced = FALSE;
        if (mode == ROWS_HOLD_BLANK19 && bMarkedLongPlot(ctx)) {
            // The long plot's first row and its last row are always sent.
            LONG sent = *ctx->pcRowsSent;
            forced = (ctx->cPage == 1 && sent == 0) || sent == ctx->cyRaster - 1;
        }
        if (!forced && bBlankRow(ctx, rows, bByteRows, jBlank)) {
            ++*ctx->pcBlankRows;
            if (mode == ROWS_HOLD_BLANK19 && (ctx->flOptions & RCF_LONGPLOT)) {
                if (++*ctx->pcRowsSent == ctx->cyRaster) PlotSkipRows(ctx);
            }
            return;
        }
        PlotSkipRows(ctx);
    }
    LONG cj = RasterRowBytes(ctx);
    for (int p = 0; p < ctx->cPlanes; p++) {
        BYTE* row = rows[p];
        if (bByteRows) {
            ErrorDiffusion(ctx, row, ctx->pErrorLine[p]);
            row = ctx->pRowBuffer;
        }
        Plot1Line(ctx, row, cj, p == ctx->cPlanes - 1);
    }
}
