// Byte output of the raster back end: everything goes through the context's
// writer; the few decimal numbers of the raster escapes are formatted here.
#pragma once
#include "render/raster/rasterctx.h"

#define RASTER_ESC 0x1B        // ESC
#define RASTER_DECIMAL_MAX 12  // characters of a LONG in decimal, sign included

// Writes cb bytes through the context's writer; FALSE once output has failed.
BOOL RasterWrite(const RASTERCTX* ctx, const void* pv, ULONG cb);
// Writes a terminated string without its terminator.
BOOL RasterPuts(const RASTERCTX* ctx, const char* psz);
// Formats n in decimal without padding into pc (no terminator); the character count.
LONG RasterFormatDecimal(char* pc, LONG n);
// Writes ESC, pszLead, n in decimal and chFinal (ESC "*b" 12 "W" for ("*b", 12, 'W')).
BOOL RasterEscNum(const RASTERCTX* ctx, const char* pszLead, LONG n, char chFinal);
