// Byte output of the raster back end: the context's writer and the decimal
// numbers of the raster escapes.
#include "render/raster/rasterio.h"

#include <cstring>

BOOL RasterWrite(const RASTERCTX* ctx, const void* pv, ULONG cb)
{
    if (cb == 0) return TRUE;
    if (!ctx->pfnWrite) return FALSE;
    return ctx->pfnWrite(ctx->pvWriter, pv, cb);
}

BOOL RasterPuts(const RASTERCTX* ctx, const char* psz) { return RasterWrite(ctx, psz, (ULONG)std::strlen(psz)); }

LONG RasterFormatDecimal(char* pc, LONG n)
{
    char digits[RASTER_DECIMAL_MAX];
    LONG c = 0, cDigits = 0;
    // Worked as a 64-bit magnitude so that the most negative LONG has one too.
    int64_t mag = n;
    if (mag < 0) {
        pc[c++] = '-';
        mag = -mag;
    }
    do {
        digits[cDigits++] = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    while (cDigits > 0) pc[c++] = digits[--cDigits];
    return c;
}

BOOL RasterEscNum(const RASTERCTX* ctx, const char* pszLead, LONG n, char chFinal)
{
    char line[2 * RASTER_DECIMAL_MAX + 8];
    size_t cLead = std::strlen(pszLead);
    if (cLead > RASTER_DECIMAL_MAX) return FALSE;
    LONG c = 0;
    line[c++] = RASTER_ESC;
    std::memcpy(line + c, pszLead, cLead);
    c += (LONG)cLead;
    c += RasterFormatDecimal(line + c, n);
    line[c++] = chFinal;
    return RasterWrite(ctx, line, (ULONG)c);
}
