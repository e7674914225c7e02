// Row encoders of the raster stream: PCX runs, the KVA run code of bit runs,
// PackBits with its RTL framing, and CCITT Group 4 (T.6). Each takes one
// plane row of 1-bit pixels (first pixel in the top bit, 1 = ink; PCX rows
// arrive inverted) and writes its code through the context's writer.
#pragma once
#include <cstdint>

#include "render/raster/rasterctx.h"

#define PCX_RUN_MAX 63       // longest PCX run
#define PCX_CHUNK 1024       // PCX code buffer
#define PCX_FLUSH 1023       // written when it holds this many bytes
#define KVA_CHUNK 1024       // KVA code buffer
#define KVA_FLUSH 1021       // written when it holds this many bytes
#define PACKBITS_PIECE 128   // longest literal or repeat piece
#define MMR_END_MARKS 5      // copies of cxRaster behind a changing-element list
#define MMR_MAKEUP_ROWS 40   // make-up codes 64 x 1 to 64 x 40
#define MMR_MAKEUP_MAX 2560  // longest make-up code
#define MMR_VERTICAL_MAX 3   // |a1 - b1| of the vertical modes

// KVA nibble state between run codes: a half-filled byte waiting for its low nibble.
struct KVANIBBLE {
    BOOL bPending;  // a high nibble waits
    BYTE jHigh;     // that nibble, in the low 4 bits
};

// One Group 4 code table row: code words aligned to the top of 16 bits, lengths in bits.
struct MMRCODE {
    USHORT usWhite;
    USHORT cWhite;
    USHORT usBlack;
    USHORT cBlack;
};
struct MMRMODE {
    USHORT usCode;
    USHORT cBits;
};
extern const MMRCODE runl[64];                 // terminating codes, runs 0-63
extern const MMRCODE makeup[MMR_MAKEUP_ROWS];  // make-up codes, runs 64 x (row + 1)
extern const MMRMODE ver_en[7];                // vertical modes, a1 - b1 = -3 .. +3

// One PCX code of count (1-63) bytes of value into dst; bytes written (1 or 2).
LONG PCXEncode(BYTE* dst, BYTE value, LONG count);
// Codes and writes one (inverted) row of cj bytes as PCX runs.
void PCXOut(const RASTERCTX* ctx, const BYTE* row, LONG cj);

// Codes one KVA run length into dst (at least 3 bytes); whole bytes completed (0-3).
LONG KVAEncode(LONG run, BYTE* dst, KVANIBBLE* state);
// Codes and writes one row of cj bytes in the KVA run code, its end byte included.
void KVAOut(const RASTERCTX* ctx, const BYTE* row, LONG cj);

// Codes one row of cj bytes as PackBits into pCompressBuffer; bytes written,
// or -1 when the buffer cannot hold the longest code of such a row.
LONG PackBitsEncode(const RASTERCTX* ctx, const BYTE* row, LONG cj);
// Codes one row as PackBits and writes it with the framing of the form
// (RTL transfer escapes, family 15's empty colour planes, or bare for TIFF).
void PackBitsOut(const RASTERCTX* ctx, const BYTE* row, LONG cj, BOOL bLastPlane);
// Longest PackBits code of a row of cj bytes.
int64_t PackBitsWorstCase(LONG cj);
// Bytes of the PackBits buffer the raster set-up gives: (cxRaster + 7) / 8 x 16.
int64_t PackBitsBufferSize(LONG cxRaster);

// Resets the Group 4 coder for a new image: all-white reference line, no pending bits.
void InitializeMMRStatus(const RASTERCTX* ctx);
// Codes one row (cxRaster pixels of its cj bytes) against the reference line
// and writes the bytes it completed; the row becomes the next reference.
void MMROut(const RASTERCTX* ctx, const BYTE* row, LONG cj);
// Ends the Group 4 image: two EOL codes behind the last code bit, the last byte padded with 0 bits.
void MMREndOfFacsimile(const RASTERCTX* ctx);
// Most bytes one row of cxRaster pixels can complete.
int64_t MMRWorstCase(LONG cxRaster);
// Bytes of the Group 4 code buffer and of each changing-element buffer the
// raster set-up gives: ((8 x (cxRaster + 7) / 8 + 255) / 256 + 1) x 1024.
int64_t MMRBufferSize(LONG cxRaster);
