// The KVA run code: a row read as alternating bit runs from colour 0, each run
// length coded as a group of 4-bit nibbles (the last run of the row is left
// out), ended by the byte 0x00; written in chunks of about 1 KB.
#include "render/raster/encoders.h"
#include "render/raster/rasterio.h"

#define KVA_NIBBLES_MAX 5  // longest code: 0111 and a 16-bit length
#define KVA_END 0x00       // row end where a code starts

// Appends one nibble; the bytes it completed (0 or 1).
static LONG PutNibble(BYTE nibble, BYTE* dst, KVANIBBLE* state)
{
    if (state->bPending) {
        dst[0] = (BYTE)((state->jHigh << 4) | nibble);
        state->bPending = FALSE;
        return 1;
    }
    state->jHigh = nibble;
    state->bPending = TRUE;
    return 0;
}

LONG KVAEncode(LONG run, BYTE* dst, KVANIBBLE* state)
{
    ULONG code;  // the code's bits, right-aligned
    int cNibbles;
    if (run <= 0) {
        code = 0x07;
        cNibbles = 2;
    } else if (run <= 8) {
        code = 0x8u | (ULONG)(run - 1);
        cNibbles = 1;
    } else if (run <= 64) {
        code = (ULONG)(run - 1);
        cNibbles = 2;
    } else if (run <= 576) {
        code = 0x400u | (ULONG)(run - 65);
        cNibbles = 3;
    } else if (run <= 4672) {
        code = 0x6000u | (ULONG)(run - 577);
        cNibbles = 4;
    } else {
        code = 0x70000u | ((ULONG)run & 0xFFFFu);
        cNibbles = KVA_NIBBLES_MAX;
    }
    LONG c = 0;
    for (int k = cNibbles - 1; k >= 0; k--) c += PutNibble((BYTE)((code >> (4 * k)) & 0xF), dst + c, state);
    return c;
}

void KVAOut(const RASTERCTX* ctx, const BYTE* row, LONG cj)
{
    BYTE code[KVA_CHUNK];
    LONG n = 0;
    KVANIBBLE state = {FALSE, 0};
    int colour = 0;
    LONG run = 0;
    for (LONG i = 0; i < cj; i++) {
        BYTE b = row[i];
        if (b == (colour ? 0xFF : 0x00)) {
            run += 8;
            continue;
        }
        for (int k = 7; k >= 0; k--) {
            int bit = (b >> k) & 1;
            if (bit == colour) {
                run++;
                continue;
            }
            n += KVAEncode(run, code + n, &state);
            if (n >= KVA_FLUSH) {
                RasterWrite(ctx, code, (ULONG)n);
                n = 0;
            }
            colour = bit;
            run = 1;
        }
    }
    if (state.bPending) code[n++] = (BYTE)(state.jHigh << 4);
    code[n++] = KVA_END;
    RasterWrite(ctx, code, (ULONG)n);
}
