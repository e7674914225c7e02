// Error diffusion: byte-per-pixel ink rows into 1-bit rows, the error spread
// over the following pixels and the next row, against a threshold with a
// random part from a small generator whose state runs on across the job.
#pragma once
#include "render/raster/rasterctx.h"

#define DIFFUSION_SCALE 32           // a byte value is worked as value x 32
#define DIFFUSION_FULL 8160          // 255 x 32: full ink
#define DIFFUSION_WARMUP_RUNS 60     // rows of the warm-up
#define DIFFUSION_WARMUP_VALUE 4     // byte value of the warm-up row
#define DIFFUSION_SEED_BUMP 2777     // added to the seed every 512 steps
#define DIFFUSION_STEP_PERIOD 0x1FF  // low 9 bits of the step counter: 0 at every 512th step

// Entries of one error line: (cxRaster + 7) / 8 x 8 + 16.
LONG ErrorLineEntries(LONG cxRaster);
// Advances the generator one step.
void rands(const RASTERCTX* ctx);
// Turns one row of cxRaster bytes into a 1-bit row in slot 0 of pRowBuffer
// with the plane's error line; CAD/text rows are inverted in place first.
void ErrorDiffusion(const RASTERCTX* ctx, BYTE* row, SHORT* errorLine);
// Clears every plane's error line and warms it up before the first band of a page.
void InitializeErrorStatus(const RASTERCTX* ctx);
