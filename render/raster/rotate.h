// Band rotation and row bit shifting for the raster rows of a turned page:
// 8 band lines x 16 pixels turned by 90 or 270 degrees into 16 raster bytes,
// a whole bit row reversed for 180 degrees, and the shift that moves a turned
// row's padding bits from its start to its end.
#pragma once
#include "render/raster/rasterctx.h"

#define ROTATE_BLOCK 16  // bytes of a block (8 lines of 2 bytes) and of its turn

// Per line of a block, per 4-bit nibble: the bits that nibble's pixels set in
// the four turned rows of its group, turned row m of the group in bits 8m-8m+7.
extern const ULONG pattern90[8][16];
extern const ULONG pattern270[8][16];
// Every byte with its bit order reversed.
extern const BYTE pattern180[256];

// Turns a block against the clock into result: byte j is pixel column 15 - j,
// line k in bit 0x80 >> k. Returns result, or block itself when its bytes are all 0xFF or all 0.
const BYTE* Rotate90(const BYTE* block, BYTE* result);
// Turns a block with the clock into result: byte j is pixel column j, line k
// in bit 0x01 << k. Returns result, or block itself when its bytes are all 0xFF or all 0.
const BYTE* Rotate270(const BYTE* block, BYTE* result);
// Reverses a bit row of cj bytes into pRowBuffer; returns pRowBuffer (untouched for cj below 1).
BYTE* Rotate180(const RASTERCTX* ctx, const BYTE* row, LONG cj);
// Shifts a row of cj bytes left by shift bits (1-7); the vacated low bits of
// the last byte become 1 with bFillOnes, else 0.
void ShiftImage(BYTE* row, LONG cj, UINT shift, BOOL bFillOnes);
