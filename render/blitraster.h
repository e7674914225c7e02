// The raster-pass sides of the blit and paint entries: the raster operation
// turned into the band renderers' codes and flags, target and source
// rectangles moved by the origin offset and scaled by RasterScale, the bounds
// in the band (one call per rectangle of a complex clip), and doBmpRect,
// which picks the renderer by use and dithering.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

struct PDEV;

#define BLT_ROP_COPY 0x00CC0020u     // renderer code of a copy
#define BLT_ROP_AND_SRC 0x008800C6u  // renderer code of the white-on-black stretch mode
#define BLT_SCALE_DEFAULT 100        // RasterScale taken for a scale of 0 or less

// The raster pass of DrvBitBlt, DrvCopyBits and DrvStretchBlt (after the
// common start of the blit entries) and of DrvPaint (after its common start).
BOOL bRasterBitBlt(PDEV* pdev, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                   POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
BOOL bRasterCopyBits(PDEV* pdev, SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                     POINTL* pptlSrc);
BOOL bRasterStretchBlt(PDEV* pdev, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc,
                       ULONG iMode);
BOOL bRasterPaint(PDEV* pdev, SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrush, MIX mix);

// Draws the source rectangle into the target rectangle (page raster dots)
// within the bounds with the renderer of the job: StretchData for CAD/text
// with error diffusion, HalfToneToDevice for other CAD/text, StretchRgbData
// for photo/CG; the row-order flags first from the source and mask. TRUE when
// the renderer's result is 0 or more.
BOOL doBmpRect(PDEV* pdev, SURFOBJ* psoSrc, SURFOBJ* psoMask, XLATEOBJ* pxlo, const RECTL* prclBounds, LONG x, LONG y,
               LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc, const BYTE* pColor, ULONG ropFore,
               ULONG ropBack, const POINTL* pptlMask);
