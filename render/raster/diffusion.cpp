// Error diffusion of byte-per-pixel ink rows into 1-bit rows: the error of
// the pixel to the left weighs 1/2, the one above 5/16 and the three above to
// the right 1/16 each; the threshold carries a random part from a 15-bit
// generator that runs on across bands and pages.
#include "render/raster/diffusion.h"

#define DIFFUSION_SEED_MUL 173
#define DIFFUSION_SEED_ADD 5531
#define DIFFUSION_SEED_MASK 0x7FFF
#define DIFFUSION_LINE_EXTRA 16   // error-line entries beyond the row's whole bytes
#define DIFFUSION_TAIL_STEPS 3    // generator steps after every row
#define DIFFUSION_WARMUP_STEPS 2  // generator steps before the warm-up

LONG ErrorLineEntries(LONG cxRaster) { return (LONG)(((int64_t)cxRaster + 7) / 8 * 8 + DIFFUSION_LINE_EXTRA); }

void rands(const RASTERCTX* ctx)
{
    LONG* seed = ctx->plRandSeed;
    LONG* steps = ctx->pcRandSteps;
    if ((*steps & DIFFUSION_STEP_PERIOD) == 0) *seed += DIFFUSION_SEED_BUMP;
    *steps += 1;
    *seed = (LONG)(((uint32_t)*seed * DIFFUSION_SEED_MUL + DIFFUSION_SEED_ADD) & DIFFUSION_SEED_MASK);
}

void ErrorDiffusion(const RASTERCTX* ctx, BYTE* row, SHORT* e)
{
    const LONG cx = ctx->cxRaster;
    BYTE* out = ctx->pRowBuffer;
    if (cx <= 0 || !out || !e || (int64_t)RasterRowBytes(ctx) > (int64_t)ctx->cjRowBuffer) return;
    if (ctx->DriverUses == RASTER_USES_CAD)
        for (LONG i = 0; i < cx; i++) row[i] = (BYTE)~row[i];

    LONG c = e[0];
    BYTE acc = 0;
    for (LONG i = 0; i < cx; i++) {
        LONG v = (LONG)row[i] * DIFFUSION_SCALE;
        LONG d = (c + ((e[i + 1] + ((e[i + 1] + e[i + 2] + e[i + 3] + e[i + 4]) >> 2)) >> 1)) >> 1;
        int bit;
        if (v == 0) {
            bit = 0;
        } else if (v == DIFFUSION_FULL) {
            bit = 1;
        } else {
            d += v;
            rands(ctx);
            if ((v >> 1) + (*ctx->plRandSeed >> 4) < d) {
                bit = 1;
                d -= DIFFUSION_FULL;
            } else {
                bit = 0;
            }
        }
        e[i] = (SHORT)c;
        c = d;
        acc = (BYTE)((acc << 1) | bit);
        if ((i & 7) == 7) {
            out[i >> 3] = acc;
            acc = 0;
        }
    }
    e[cx] = (SHORT)c;
    e[0] = e[1];
    e[cx + 1] = e[cx];
    if (cx & 7) out[cx >> 3] = (BYTE)(acc << (8 - (cx & 7)));
    for (int k = 0; k < DIFFUSION_TAIL_STEPS; k++) rands(ctx);
}

void InitializeErrorStatus(const RASTERCTX* ctx)
{
    const LONG cx = ctx->cxRaster;
    const LONG entries = ErrorLineEntries(cx);
    for (int p = 0; p < ctx->cPlanes && p < RASTER_PLANES_MAX; p++)
        if (ctx->pErrorLine[p])
            for (LONG i = 0; i < entries; i++) ctx->pErrorLine[p][i] = 0;
    for (int k = 0; k < DIFFUSION_WARMUP_STEPS; k++) rands(ctx);

    LONG slot = RasterSlot(ctx);
    if (cx <= 0 || !ctx->pRowBuffer || (int64_t)slot + cx > (int64_t)ctx->cjRowBuffer) return;
    BYTE* warm = ctx->pRowBuffer + slot;
    for (LONG i = 0; i < cx; i++) warm[i] = DIFFUSION_WARMUP_VALUE;
    for (int p = 0; p < ctx->cPlanes && p < RASTER_PLANES_MAX; p++) {
        if (!ctx->pErrorLine[p]) continue;
        for (int run = 0; run < DIFFUSION_WARMUP_RUNS; run++) ErrorDiffusion(ctx, warm, ctx->pErrorLine[p]);
    }
}
