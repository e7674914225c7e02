// What the three bitmap renderers' calls share: the target area inside the
// band and clip with the source extent, and the run over the source rows by
// pixel class with the rows and mask opened and closed around it; and the
// whole set-up of the two plane renderers (halftone and stretch).
#pragma once
#include <type_traits>

#include "render/raster/bandrop.h"
#include "render/raster/bmpsrc.h"
#include "render/raster/planesrc.h"

// Sets the call's area, its size and the source extent; FALSE when nothing of the target is in the band.
template <class CALL>
BOOL bSetCallArea(CALL* c, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG cxSrc, LONG cySrc, const RECTL* prclClip)
{
    if (!BltArea(c->pdev, x, y, cx, cy, prclClip, &c->area)) return FALSE;
    c->cx = c->area.rclDst.right - c->area.rclDst.left;
    c->cy = c->area.rclDst.bottom - c->area.rclDst.top;
    c->xSrc = xSrc;
    c->cxSrc = cxSrc;
    c->cySrc = cySrc;
    return TRUE;
}

// Opens the source rows and mask, calls run(std::integral_constant<int, CLASS>) for the
// source's pixel class and closes the rows; the source rows drawn, or -1 when they cannot be read.
template <class CALL, class RUN>
LONG lRunCallRows(CALL* c, RUN run, const void* pvSrc, LONG lDeltaSrc, const void* pvMask, LONG lDeltaMask,
                  ULONG format, LONG xSrc, LONG ySrc, const BMPEXTENT* ext)
{
    if (!OpenSrcRows(&c->rows, pvSrc, lDeltaSrc, format, xSrc, ySrc, c->cxSrc, c->cySrc, ext)) return -1;
    OpenMask(&c->mask, c->pdev, pvMask, lDeltaMask, xSrc, ySrc, ext);
    switch (PixelClass(format)) {
    case PIX_ONE:
        run(std::integral_constant<int, PIX_ONE>{});
        break;
    case PIX_FOUR:
        run(std::integral_constant<int, PIX_FOUR>{});
        break;
    case PIX_EIGHT:
        run(std::integral_constant<int, PIX_EIGHT>{});
        break;
    default:
        run(std::integral_constant<int, PIX_TRUE>{});
        break;
    }
    CloseSrcRows(&c->rows);
    return c->cySrc;
}

// A plane renderer's call (halftone or stretch): the format, the pattern
// values, both operations (bSrcBit0 as the renderer takes a 1-bit source),
// the area, the plane source and the band's planes, then the rows by run; the
// source rows drawn, 0 when nothing is in the band, -1 on failure.
template <class CALL, class RUN>
LONG lPlaneCall(CALL* c, BOOL bSrcBit0, RUN run, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc,
                LONG cySrc, const void* pvSrc, const void* pvMask, ULONG format, LONG lDeltaSrc, LONG lDeltaMask,
                const RECTL* prclClip, const XLATEOBJ* pxlo, ULONG rop1, ULONG rop2, const BYTE* pColor,
                const BMPEXTENT* ext)
{
    PDEV* pdev = c->pdev;
    if (format < BMP_FORMAT_MIN || format > BMP_FORMAT_MAX) return -1;
    PatternValues(pdev, pColor, c->pattern);
    c->rop[0] = ResolveBandRop(rop1, (pdev->flState & FS_ROPBACKGROUND) != 0, format == BMF_1BPP, bSrcBit0);
    c->rop[1] = ResolveBandRop(rop2, (pdev->flState & FS_ROPFOREGROUND) != 0, format == BMF_1BPP, bSrcBit0);
    if (!bSetCallArea(c, x, y, cx, cy, xSrc, cxSrc, cySrc, prclClip)) return 0;
    if (!OpenPlaneSrc(&c->src, pdev, format, pxlo)) return -1;
    for (int p = 0; p < c->src.planes; p++)
        if (!pdev->pjPlane[p]) return -1;
    return lRunCallRows(c, run, pvSrc, lDeltaSrc, pvMask, lDeltaMask, format, xSrc, ySrc, ext);
}
