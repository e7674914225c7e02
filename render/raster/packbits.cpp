// PackBits rows: literal runs (count n, n + 1 bytes) and repeat runs (count
// 1 - k, one byte k times), 0x80 never written; framed by the RTL transfer
// escapes, with three empty colour planes behind each row of family 15's
// monochrome output, or bare in the TIFF form.
#include <bit>
#include <cstdint>
#include <cstring>

#include "render/raster/encoders.h"
#include "render/raster/rasterio.h"

#define FAMILY_SOLVANE_ROWS 15  // family whose monochrome rows carry empty colour planes
#define PACKBITS_TAIL 2         // bytes at the row end where no repeat run starts
#define PACKBITS_WORD 8         // row bytes compared together while a run goes on

// The three empty colour planes of a family-15 monochrome row.
static const char EmptyPlanes[] = "\x1b*b0V\x1b*b0V\x1b*b0W";

// Codes a literal run of len bytes in pieces of 128; bytes written.
static LONG PutLiteral(BYTE* out, const BYTE* src, LONG len)
{
    LONG n = 0;
    while (len > 0) {
        LONG piece = len > PACKBITS_PIECE ? PACKBITS_PIECE : len;
        out[n++] = (BYTE)(piece - 1);
        std::memcpy(out + n, src, (size_t)piece);
        n += piece;
        src += piece;
        len -= piece;
    }
    return n;
}

// The end of the run of b that goes on at j: the first index from j on
// (at most cj) whose byte is not b, a word at a time.
static LONG RunEnd(const BYTE* row, LONG j, LONG cj, BYTE b)
{
    const uint64_t all = 0x0101010101010101ull * b;
    for (; j + PACKBITS_WORD <= cj; j += PACKBITS_WORD) {
        uint64_t w;
        std::memcpy(&w, row + j, PACKBITS_WORD);
        uint64_t d = w ^ all;
        if (d == 0) continue;
        int bit = std::endian::native == std::endian::little ? std::countr_zero(d) : std::countl_zero(d);
        return j + bit / 8;
    }
    while (j < cj && row[j] == b) j++;
    return j;
}

int64_t PackBitsWorstCase(LONG cj)
{
    if (cj <= 0) return 0;
    return (int64_t)cj + ((int64_t)cj + PACKBITS_PIECE - 1) / PACKBITS_PIECE + 1;
}

int64_t PackBitsBufferSize(LONG cxRaster) { return ((int64_t)cxRaster + 7) / 8 * 16; }

LONG PackBitsEncode(const RASTERCTX* ctx, const BYTE* row, LONG cj)
{
    if (cj <= 0) return 0;
    if (!ctx->pCompressBuffer || PackBitsWorstCase(cj) > (int64_t)ctx->cjCompressBuffer) return -1;
    BYTE* out = ctx->pCompressBuffer;
    LONG n = 0;
    LONG lit = -1;  // start of the open literal run, -1 when none
    LONG i = 0;
    while (i < cj - PACKBITS_TAIL) {
        BYTE b = row[i];
        if (row[i + 1] != b || (lit >= 0 && row[i + 2] != b)) {
            if (lit < 0) lit = i;
            i++;
            continue;
        }
        if (lit >= 0) {
            n += PutLiteral(out + n, row + lit, i - lit);
            lit = -1;
        }
        LONG k = RunEnd(row, i + 2, cj, b) - i;
        i += k;
        while (k > PACKBITS_PIECE) {
            out[n++] = (BYTE)(1 - PACKBITS_PIECE);
            out[n++] = b;
            k -= PACKBITS_PIECE;
        }
        if (k == 1) {
            lit = i - 1;  // a rest of one byte opens the next literal run
        } else {
            out[n++] = (BYTE)(1 - k);
            out[n++] = b;
        }
    }
    if (i < cj && lit < 0) lit = i;
    if (lit >= 0) n += PutLiteral(out + n, row + lit, cj - lit);
    return n;
}

void PackBitsOut(const RASTERCTX* ctx, const BYTE* row, LONG cj, BOOL bLastPlane)
{
    LONG n = PackBitsEncode(ctx, row, cj);
    if (n < 0) return;
    if (ctx->wFamily == FAMILY_SOLVANE_ROWS && ctx->PrintMethod != 0) {
        RasterEscNum(ctx, "*b", n, 'V');
        RasterWrite(ctx, ctx->pCompressBuffer, (ULONG)n);
        RasterWrite(ctx, EmptyPlanes, sizeof(EmptyPlanes) - 1);
    } else if (ctx->flOptions & RCF_HPGL2) {
        RasterEscNum(ctx, "*b", n, bLastPlane ? 'W' : 'V');
        RasterWrite(ctx, ctx->pCompressBuffer, (ULONG)n);
    } else {
        RasterWrite(ctx, ctx->pCompressBuffer, (ULONG)n);
    }
}
