// The halftone band renderer: a source bitmap stretched to a destination
// rectangle, clipped to the clip and the band, and drawn into the bit planes
// of CAD/text output with ordered dithering and the blit's raster operation.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/raster/bmpsrc.h"

struct PDEV;

// Draws the source rectangle (xSrc, ySrc, cxSrc, cySrc) into the destination
// (x, y, cx, cy) in page raster dots. pvSrc and pvMask address row 0 of the
// source and the 1-bpp mask, lDeltaSrc and lDeltaMask their row steps; format
// is BMF_1BPP .. BMF_8RLE; rop1 applies where the mask bit is 0 (or
// everywhere without a mask), rop2 where it is 1; pColor is the pattern
// colour blue, green, red, or null; ext bounds every read of source and mask.
// Returns cySrc when drawn, 0 when the destination misses the clip or the
// band, -1 for a format outside 1-8, a source rectangle outside the bitmap, a
// palette source without a translation table, or no memory.
LONG HalfToneToDevice(PDEV* pdev, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                      const void* pvSrc, const void* pvMask, ULONG format, LONG lDeltaSrc, LONG lDeltaMask,
                      const RECTL* prclClip, const XLATEOBJ* pxlo, ULONG rop1, ULONG rop2, const BYTE* pColor,
                      const BMPEXTENT* ext);
