// Header pieces of the raster stream that both drivers write from their own
// sizes: the PCX header and the KVA size words behind every form, and the
// TIFF header with its one image directory. Products are worked in 64 bits
// and written in the field's width (its low bits).
#include <cstdint>
#include <cstring>

#include "render/raster/pageout.h"
#include "render/raster/rasterio.h"

#define TIFF_ENTRY_SIZE 12
#define TIFF_FIRST_IFD 8
#define TIFF_SHORT 3
#define TIFF_LONG 4
#define TIFF_RATIONAL 5
#define TIFF_COMPRESSION_G4 4
#define TIFF_COMPRESSION_PACKBITS 32773
#define TIFF_RESOLUTION_INCH 2
#define TIFF_HEADER_MAX (10 + TIFF_ENTRY_SIZE * RASTER_TIFF_ENTRIES_G4 + 4 + 16)

// Little-endian 16-bit value.
static void vPutLe16(BYTE* pb, uint32_t v)
{
    pb[0] = (BYTE)v;
    pb[1] = (BYTE)(v >> 8);
}

// Big-endian 16-bit value.
static void vPutBe16(BYTE* pb, uint32_t v)
{
    pb[0] = (BYTE)(v >> 8);
    pb[1] = (BYTE)v;
}

void PlotRasterTail(const RASTERCTX* ctx)
{
    if (ctx->wCompression == 1) {
        BYTE h[RASTER_PCX_HEADER] = {};
        h[0] = 0x0A;  // PCX
        h[1] = 3;     // version
        h[2] = 1;     // run-length coded
        h[3] = 1;     // bits per pixel
        vPutLe16(h + 8, (uint32_t)((int64_t)ctx->cxRaster - 1));
        vPutLe16(h + 10, (uint32_t)((int64_t)ctx->cyRaster - 1));
        vPutLe16(h + 12, (uint32_t)(USHORT)ctx->RasterDpi);
        vPutLe16(h + 14, (uint32_t)(USHORT)ctx->RasterDpi);
        h[65] = 1;  // planes
        vPutLe16(h + 66, (uint32_t)RasterRowBytes(ctx));
        vPutLe16(h + 68, 1);
        RasterWrite(ctx, h, sizeof h);
    } else if (ctx->wCompression == 2) {
        BYTE w[4];
        vPutBe16(w, (uint32_t)ctx->cyRaster);
        vPutBe16(w + 2, (uint32_t)ctx->cxRaster);
        RasterWrite(ctx, w, sizeof w);
    }
}

LONG TiffHeaderSize(WORD wCompression)
{
    LONG n = (wCompression == 4 || wCompression == 5) ? RASTER_TIFF_ENTRIES_G4 : RASTER_TIFF_ENTRIES;
    return 10 + TIFF_ENTRY_SIZE * n + 4 + 16;
}

// The TIFF fields of the file's byte order.
struct TIFFOUT {
    BYTE* pb;
    BOOL bBig;
};

static void vTiff16(const TIFFOUT& t, LONG at, uint32_t v)
{
    if (t.bBig)
        vPutBe16(t.pb + at, v);
    else
        vPutLe16(t.pb + at, v);
}

static void vTiff32(const TIFFOUT& t, LONG at, uint32_t v)
{
    if (t.bBig) {
        vTiff16(t, at, v >> 16);
        vTiff16(t, at + 2, v & 0xFFFF);
    } else {
        vTiff16(t, at, v & 0xFFFF);
        vTiff16(t, at + 2, v >> 16);
    }
}

void PlotTiffHeader(const RASTERCTX* ctx)
{
    WORD comp = ctx->wCompression;
    BOOL g4 = comp == 4 || comp == 5;
    LONG n = g4 ? RASTER_TIFF_ENTRIES_G4 : RASTER_TIFF_ENTRIES;
    LONG size = TiffHeaderSize(comp);
    LONG xres = 10 + TIFF_ENTRY_SIZE * n + 4;  // the two rationals behind the next-directory offset
    uint64_t stripBytes = (uint64_t)RasterRowBytes(ctx) * (uint64_t)(ctx->cyRaster > 0 ? ctx->cyRaster : 0);
    struct ENTRY {
        USHORT tag, type;
        uint32_t value;
    } entries[RASTER_TIFF_ENTRIES_G4];
    LONG c = 0;
    entries[c++] = {254, TIFF_LONG, 0};   // NewSubfileType
    entries[c++] = {255, TIFF_SHORT, 1};  // SubfileType
    entries[c++] = {256, TIFF_LONG, (uint32_t)ctx->cxRaster};
    entries[c++] = {257, TIFF_LONG, (uint32_t)ctx->cyRaster};
    entries[c++] = {258, TIFF_SHORT, 1};  // BitsPerSample
    entries[c++] = {259, TIFF_SHORT, g4 ? (uint32_t)TIFF_COMPRESSION_G4 : (uint32_t)TIFF_COMPRESSION_PACKBITS};
    entries[c++] = {262, TIFF_SHORT, 0};                       // PhotometricInterpretation: 0 is white
    entries[c++] = {266, TIFF_SHORT, 1};                       // FillOrder
    entries[c++] = {273, TIFF_LONG, (uint32_t)size};           // StripOffsets
    entries[c++] = {274, TIFF_SHORT, 1};                       // Orientation
    entries[c++] = {277, TIFF_SHORT, 1};                       // SamplesPerPixel
    entries[c++] = {278, TIFF_LONG, (uint32_t)ctx->cyRaster};  // RowsPerStrip
    // StripByteCounts: the uncompressed size; the stream cannot go back to
    // put in the coded size.
    entries[c++] = {279, TIFF_LONG, (uint32_t)stripBytes};
    entries[c++] = {282, TIFF_RATIONAL, (uint32_t)xres};
    entries[c++] = {283, TIFF_RATIONAL, (uint32_t)(xres + 8)};
    if (g4) entries[c++] = {293, TIFF_LONG, 0};  // T6Options
    entries[c++] = {296, TIFF_SHORT, TIFF_RESOLUTION_INCH};

    BYTE h[TIFF_HEADER_MAX] = {};
    TIFFOUT t = {h, !(comp == 4 || comp == 6)};
    h[0] = h[1] = t.bBig ? 'M' : 'I';
    vTiff16(t, 2, 0x2A);
    vTiff32(t, 4, TIFF_FIRST_IFD);
    vTiff16(t, 8, (uint32_t)n);
    for (LONG i = 0; i < c; i++) {
        LONG at = 10 + TIFF_ENTRY_SIZE * i;
        vTiff16(t, at, entries[i].tag);
        vTiff16(t, at + 2, entries[i].type);
        vTiff32(t, at + 4, 1);
        if (entries[i].type == TIFF_SHORT)
            vTiff16(t, at + 8, entries[i].value);  // left in the value field, the rest 0
        else
            vTiff32(t, at + 8, entries[i].value);
    }
    // Next-directory offset 0, then the resolutions RasterDpi / 1.
    vTiff32(t, xres, (uint32_t)(USHORT)ctx->RasterDpi);
    vTiff32(t, xres + 4, 1);
    vTiff32(t, xres + 8, (uint32_t)(USHORT)ctx->RasterDpi);
    vTiff32(t, xres + 12, 1);
    RasterWrite(ctx, h, (ULONG)size);
}
