// CCITT Group 4 (T.6) rows: each row's changing elements are coded against
// those of the row before in pass, vertical and horizontal modes into one
// continuous bit stream, most significant bit first, rows not byte-aligned;
// the image ends with the end-of-facsimile block.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "render/raster/encoders.h"
#include "render/raster/rasterio.h"

#define MMR_PASS_CODE 0x1000u  // 0001
#define MMR_PASS_BITS 4
#define MMR_HORIZONTAL_CODE 0x2000u  // 001
#define MMR_HORIZONTAL_BITS 3
#define MMR_EOL_CODE 0x0010u  // 000000000001
#define MMR_EOL_BITS 12
#define MMR_RUN_STEP 64        // make-up codes are multiples of this
#define MMR_WORST_EXTRA 8      // bytes beyond one a pixel that a row may complete
#define MMR_BUFFER_UNIT 1024   // the set-up's buffer grain
#define MMR_BUFFER_PIXELS 256  // pixels of a row per grain
#define MMR_WORD_BYTES 8       // row bytes looked at together for changes
#define MMR_FLUSH_BITS 32      // code bits written out together

// The bit stream while one row is coded: completed bytes, and the bits not
// yet written at the top of a word (fewer than 32 between codes).
struct MMRBITS {
    BYTE* pOut;
    LONG cOut;
    uint64_t acc;
    LONG cBits;
};

static MMRBITS StartBits(BYTE* pOut, BYTE jPending, LONG cBits)
{
    return MMRBITS{pOut, 0, (uint64_t)jPending << 56, cBits};
}

// Appends a code word (aligned to the top of 16 bits) of cBits bits; four
// whole bytes go out at a time.
static void PutCode(MMRBITS* s, ULONG code, LONG cBits)
{
    s->acc |= (uint64_t)(code & 0xFFFFu) << (48 - s->cBits);
    s->cBits += cBits;
    if (s->cBits < MMR_FLUSH_BITS) return;
    for (int k = 0; k < MMR_FLUSH_BITS / 8; k++) s->pOut[s->cOut++] = (BYTE)(s->acc >> (56 - 8 * k));
    s->acc <<= MMR_FLUSH_BITS;
    s->cBits -= MMR_FLUSH_BITS;
}

// Writes the whole bytes held; the partial byte (0-7 bits) stays at the top.
static void FlushBytes(MMRBITS* s)
{
    while (s->cBits >= 8) {
        s->pOut[s->cOut++] = (BYTE)(s->acc >> 56);
        s->acc <<= 8;
        s->cBits -= 8;
    }
}

// Appends the code of one run of the colour (0 white, 1 black): make-ups of
// at most 2560 for the multiple of 64, then the terminating code.
static void PutRun(MMRBITS* s, LONG run, int colour)
{
    LONG m = run / MMR_RUN_STEP * MMR_RUN_STEP;
    while (m > MMR_MAKEUP_MAX) {
        const MMRCODE* c = &makeup[MMR_MAKEUP_ROWS - 1];
        PutCode(s, colour ? c->usBlack : c->usWhite, colour ? c->cBlack : c->cWhite);
        m -= MMR_MAKEUP_MAX;
    }
    if (m > 0) {
        const MMRCODE* c = &makeup[m / MMR_RUN_STEP - 1];
        PutCode(s, colour ? c->usBlack : c->usWhite, colour ? c->cBlack : c->cWhite);
    }
    const MMRCODE* t = &runl[run % MMR_RUN_STEP];
    PutCode(s, colour ? t->usBlack : t->usWhite, colour ? t->cBlack : t->cWhite);
}

int64_t MMRWorstCase(LONG cxRaster)
{
    if (cxRaster <= 0) return MMR_WORST_EXTRA;
    return (int64_t)cxRaster + MMR_WORST_EXTRA;
}

int64_t MMRBufferSize(LONG cxRaster)
{
    int64_t b8 = ((int64_t)cxRaster + 7) / 8;
    return ((8 * b8 + MMR_BUFFER_PIXELS - 1) / MMR_BUFFER_PIXELS + 1) * MMR_BUFFER_UNIT;
}

// The context holds a coder whose buffers take the longest row.
static BOOL bCoderReady(const RASTERCTX* ctx)
{
    if (ctx->cxRaster <= 0 || !ctx->pMmrLine[0] || !ctx->pMmrLine[1] || !ctx->pCompressBuffer) return FALSE;
    if (!ctx->ppMmrReference || !ctx->ppMmrCoding || !ctx->pjMmrPending || !ctx->pcMmrBits) return FALSE;
    if (((int64_t)ctx->cxRaster + MMR_END_MARKS) * (int64_t)sizeof(ULONG) > (int64_t)ctx->cjMmrLine) return FALSE;
    return MMRWorstCase(ctx->cxRaster) <= (int64_t)ctx->cjCompressBuffer;
}

void InitializeMMRStatus(const RASTERCTX* ctx)
{
    if (!bCoderReady(ctx)) return;
    for (int k = 0; k < MMR_END_MARKS; k++) ctx->pMmrLine[0][k] = (ULONG)ctx->cxRaster;
    *ctx->ppMmrReference = ctx->pMmrLine[0];
    *ctx->ppMmrCoding = ctx->pMmrLine[1];
    *ctx->pjMmrPending = 0;
    *ctx->pcMmrBits = 0;
}

// The row's bits from byte i on as a word, first pixel in the top bit; bytes
// at or past cBytes read as 0.
static uint64_t RowWord(const BYTE* row, LONG i, LONG cBytes)
{
    uint64_t w = 0;
    if (i + MMR_WORD_BYTES <= cBytes) {
        std::memcpy(&w, row + i, MMR_WORD_BYTES);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        return w;
    }
    for (LONG k = 0; k < MMR_WORD_BYTES; k++) w = (w << 8) | (i + k < cBytes ? row[i + k] : 0);
    return w;
}

// The changing elements of the row's first cx pixels into list, end marks
// behind; padding bits of the last byte are never read. A word at a time:
// words of the current colour are skipped, and the next change in a word is
// its first bit that differs from that colour.
static void FindChanges(const BYTE* row, LONG cj, LONG cx, ULONG* list)
{
    LONG n = 0;
    uint64_t flip = 0;  // all ones while the current colour is black
    LONG cBytes = std::min<int64_t>(cj, ((int64_t)cx + 7) / 8);
    LONG limit = std::min<int64_t>(cx, (int64_t)cBytes * 8);
    for (LONG i = 0; (int64_t)i * 8 < limit; i += MMR_WORD_BYTES) {
        uint64_t w = RowWord(row, i, cBytes);
        uint64_t below = ~(uint64_t)0;  // the bits not yet looked at
        for (;;) {
            uint64_t d = (w ^ flip) & below;
            if (d == 0) break;
            int k = std::countl_zero(d);
            LONG x = i * 8 + k;
            if (x >= limit) break;
            list[n++] = (ULONG)x;
            flip = ~flip;
            below = ~(uint64_t)0 >> k;
        }
    }
    for (int k = 0; k < MMR_END_MARKS; k++) list[n + k] = (ULONG)cx;
}

void MMROut(const RASTERCTX* ctx, const BYTE* row, LONG cj)
{
    if (!bCoderReady(ctx) || !*ctx->ppMmrReference || !*ctx->ppMmrCoding) return;
    const LONG cx = ctx->cxRaster;
    const ULONG* ref = *ctx->ppMmrReference;
    ULONG* cod = *ctx->ppMmrCoding;
    FindChanges(row, cj, cx, cod);

    MMRBITS s = StartBits(ctx->pCompressBuffer, *ctx->pjMmrPending, *ctx->pcMmrBits);
    LONG a0 = -1;  // the imaginary white pixel before the line
    LONG ka = 0;   // next changing element of the coding line; its parity is a0's colour
    LONG kb = 0;
    while (a0 < cx) {
        LONG a1 = (LONG)cod[ka];
        // b1: the first reference element right of a0 of the colour opposite to a0's.
        while (kb > 0 && (LONG)ref[kb - 1] > a0) kb--;
        while ((LONG)ref[kb] <= a0) kb++;
        if ((kb & 1) != (ka & 1)) kb++;
        LONG b1 = std::min<LONG>((LONG)ref[kb], cx);
        LONG b2 = std::min<LONG>((LONG)ref[kb + 1], cx);
        if (b2 < a1) {
            PutCode(&s, MMR_PASS_CODE, MMR_PASS_BITS);
            a0 = b2;
        } else if (a1 - b1 >= -MMR_VERTICAL_MAX && a1 - b1 <= MMR_VERTICAL_MAX) {
            const MMRMODE* v = &ver_en[a1 - b1 + MMR_VERTICAL_MAX];
            PutCode(&s, v->usCode, v->cBits);
            a0 = a1;
            ka++;
        } else {
            LONG a2 = (LONG)cod[ka + 1];
            int colour = (int)(ka & 1);
            PutCode(&s, MMR_HORIZONTAL_CODE, MMR_HORIZONTAL_BITS);
            PutRun(&s, a1 - std::max<LONG>(a0, 0), colour);
            PutRun(&s, a2 - a1, !colour);
            a0 = a2;
            ka += 2;
        }
    }
    FlushBytes(&s);
    *ctx->pjMmrPending = (BYTE)(s.acc >> 56);
    *ctx->pcMmrBits = s.cBits;
    RasterWrite(ctx, s.pOut, (ULONG)s.cOut);
    *ctx->ppMmrReference = cod;
    *ctx->ppMmrCoding = (ULONG*)ref;
}

void MMREndOfFacsimile(const RASTERCTX* ctx)
{
    if (!ctx->pjMmrPending || !ctx->pcMmrBits) return;
    BYTE out[8];
    MMRBITS s = StartBits(out, *ctx->pjMmrPending, *ctx->pcMmrBits);
    PutCode(&s, MMR_EOL_CODE, MMR_EOL_BITS);
    PutCode(&s, MMR_EOL_CODE, MMR_EOL_BITS);
    FlushBytes(&s);
    if (s.cBits > 0) s.pOut[s.cOut++] = (BYTE)(s.acc >> 56);
    *ctx->pjMmrPending = 0;
    *ctx->pcMmrBits = 0;
    RasterWrite(ctx, out, (ULONG)s.cOut);
}
