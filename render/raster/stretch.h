// The grey and colour stretch renderers, siblings of the halftone renderer
// with its arguments and results: StretchData stores plane values in the
// byte planes of CAD/text output with error diffusion; StretchRgbData stores
// colours and their mark in the colour band of photo/CG output, blending
// neighbouring source pixels of enlarged 8-bit and true-colour sources.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"
#include "render/raster/bmpsrc.h"

struct PDEV;

#define RGB_MARK_BITMAP 1  // mark byte: drawn by a bitmap
#define RGB_MARK_GLYPH 2   // mark byte: drawn by a glyph

// Byte planes; formats BMF_1BPP .. BMF_8RLE. Results as HalfToneToDevice.
LONG StretchData(PDEV* pdev, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                 const void* pvSrc, const void* pvMask, ULONG format, LONG lDeltaSrc, LONG lDeltaMask,
                 const RECTL* prclClip, const XLATEOBJ* pxlo, ULONG rop1, ULONG rop2, const BYTE* pColor,
                 const BMPEXTENT* ext);
// The colour band; formats BMF_1BPP .. BMF_32BPP (run-length sources: -1).
LONG StretchRgbData(PDEV* pdev, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                    const void* pvSrc, const void* pvMask, ULONG format, LONG lDeltaSrc, LONG lDeltaMask,
                    const RECTL* prclClip, const XLATEOBJ* pxlo, ULONG rop1, ULONG rop2, const BYTE* pColor,
                    const BMPEXTENT* ext);

// Source row of destination row d (from the edge drawing starts at) in a
// height reduction of an 8-bit or true-colour source blended across: the
// centred walk's row, the same for every band the destination is cut into.
LONG CentredReductionRow(int64_t d, int64_t cy, int64_t cySrc);
