// PCX run-length rows: runs of equal bytes, at most 63 long, coded as the
// byte itself or as 0xC0 | length and the byte, written in chunks of about 1 KB.
#include "render/raster/encoders.h"
#include "render/raster/rasterio.h"

#define PCX_RUN_FLAG 0xC0  // count byte flag; bytes from this value up need a count

LONG PCXEncode(BYTE* dst, BYTE value, LONG count)
{
    if (count == 1 && value < PCX_RUN_FLAG) {
        dst[0] = value;
        return 1;
    }
    dst[0] = (BYTE)(PCX_RUN_FLAG | count);
    dst[1] = value;
    return 2;
}

void PCXOut(const RASTERCTX* ctx, const BYTE* row, LONG cj)
{
    BYTE code[PCX_CHUNK];
    LONG n = 0;
    LONG i = 0;
    while (i < cj) {
        BYTE value = row[i];
        LONG count = 1;
        while (i + count < cj && row[i + count] == value && count < PCX_RUN_MAX) count++;
        n += PCXEncode(code + n, value, count);
        if (n >= PCX_FLUSH) {
            RasterWrite(ctx, code, (ULONG)n);
            n = 0;
        }
        i += count;
    }
    RasterWrite(ctx, code, (ULONG)n);
}
