// What the three bitmap renderers' calls share: the target area inside the
// band and clip with the source extent, and the run over the source rows by
// pixel class with the rows and mask opened and closed around it.
#pragma once
#include <type_traits>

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
