// What the band renderers read of a blit: the extent of the source and mask
// bitmaps (so that no read leaves them), the run-length row decoder, the
// pixel unpackers of 16- and 32-bit sources, the source rows of a call
// (decoded in order for run-length sources), the mask bits, and the area of
// the destination drawn in the current band.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

struct PDEV;

#define BMP_FORMAT_MIN BMF_1BPP
#define BMP_FORMAT_MAX BMF_8RLE

// The source and mask bitmaps behind the first rows a renderer is handed.
struct BMPEXTENT {
    SIZEL sizlSrc;            // source bitmap in pixels
    const BYTE* pjSrcFirst;   // lowest address of the source's bytes
    ULONG cjSrc;              // bytes from there (a run-length source: its whole code)
    SIZEL sizlMask;           // mask bitmap in pixels (1 bpp)
    const BYTE* pjMaskFirst;  // lowest address of the mask's bytes
    ULONG cjMask;
    POINTL ptlMaskOffset;  // mask pixel of source pixel (0, 0): mask point minus source point
};

// The extent of a source surface, and of a mask surface (or none) whose
// pixel (ptlMask) goes with the source's pixel (ptlSrc).
void BmpExtentOf(BMPEXTENT* ext, const SURFOBJ* psoSrc, const SURFOBJ* psoMask, const POINTL* pptlSrc,
                 const POINTL* pptlMask);

// Bits per pixel of a renderer format 1-8 (run-length formats: 4 and 8), 0 for others.
ULONG BmpFormatBits(ULONG format);
// Bytes of one decoded row of cx pixels: whole 32-bit words.
LONG BmpRowBytes(ULONG format, LONG cx);

// Decodes one row of a run-length bitmap (format BMF_4RLE or BMF_8RLE) from
// src into the cjRow bytes of dst, reading nothing at or past srcEnd; runs
// are cut at the row's end. Returns the code after the row's end-of-line
// escape, or null at the end-of-bitmap or delta escape, when the code runs
// out, or for a null src (dst then keeps what it holds).
const BYTE* RLEDecode(const BYTE* src, const BYTE* srcEnd, BYTE* dst, LONG cjRow, ULONG format);

// out = blue, green, red of a 5-5-5 pixel (each field x 8, 31 giving 255).
void Get16RGB555(USHORT pixel, BYTE* out);
// out = blue, green, red: bytes 0, 1, 2 of a 32-bit pixel.
void Get32RGB888(const BYTE* pixel, BYTE* out);

// The source rows of one call: row ySrc + t of the bitmap, for t that never
// decreases while a run-length source is read.
struct SRCROWS {
    const BYTE* pvSrc;
    LONG lDelta;
    ULONG format;
    LONG ySrc;
    BOOL bRle;
    const BYTE* pjNext;  // run-length code still to read (null after the end of the bitmap)
    const BYTE* pjEnd;
    BYTE* pjRow;  // the decoded row (engine memory)
    LONG cjRow;
    LONG cDecoded;  // rows decoded so far
};

// Checks the source rectangle against the extent and sets the rows up; a
// run-length source takes its row buffer from engine memory. FALSE (nothing
// held) when the rectangle leaves the bitmap or no memory.
BOOL OpenSrcRows(SRCROWS* rows, const void* pvSrc, LONG lDelta, ULONG format, LONG xSrc, LONG ySrc, LONG cxSrc,
                 LONG cySrc, const BMPEXTENT* ext);
const BYTE* SrcRow(SRCROWS* rows, LONG t);
void CloseSrcRows(SRCROWS* rows);

// The mask of one call; used only when given and in the source's row order.
struct MASKBITS {
    BOOL bUse;
    const BYTE* pv;
    LONG lDelta;
    LONG xOff, yOff;  // source rectangle origin plus the mask offset
    SIZEL sizl;
    const BYTE* pjFirst;
    ULONG cj;
};
void OpenMask(MASKBITS* mask, const PDEV* pdev, const void* pvMask, LONG lDeltaMask, LONG xSrc, LONG ySrc,
              const BMPEXTENT* ext);
// Mask bit of source pixel (xSrc + s, ySrc + t); 0 outside the mask.
int MaskBit(const MASKBITS* mask, LONG s, LONG t);

// The destination of a call in the current band.
struct BLTAREA {
    RECTL rclDst;   // the destination, normalised, in band coordinates
    RECTL rclDraw;  // the part drawn (inside the clip and the band)
    BOOL bTopDown;  // source rows run downwards with the destination's (flState bit 12)
    LONG dR0;       // destination row of the first drawn row, from the edge drawing starts at
    LONG dC0;       // destination column of the first drawn column
    LONG cRows;     // rows drawn
};
// FALSE when nothing of the destination lies in the clip and the band.
BOOL BltArea(const PDEV* pdev, LONG x, LONG y, LONG cx, LONG cy, const RECTL* prclClip, BLTAREA* area);
// Band row of drawn row j (j = 0 is the first drawn).
inline LONG BltRowY(const BLTAREA* a, LONG j) { return a->bTopDown ? a->rclDraw.top + j : a->rclDraw.bottom - 1 - j; }

// The nearest-below source position of destination position d: the smallest
// s with (s + 1) x nDst >= (d + 1) x nSrc.
inline LONG NearestBelow(int64_t d, int64_t nDst, int64_t nSrc)
{
    return (LONG)(((d + 1) * nSrc + nDst - 1) / nDst - 1);
}
