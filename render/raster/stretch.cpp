// StretchData: the byte planes of CAD/text output with error diffusion. Rows
// and columns by nearest-below sampling; each plane's byte combined with the
// source's plane value by the operation the mask bit chooses.
#include "render/raster/stretch.h"

#include "render/pdev.h"
#include "render/raster/bandrop.h"
#include "render/raster/bltcall.h"
#include "render/raster/planesrc.h"

#define SD_WHITE 255

// State of one StretchData call, passed by pointer down to the row and column loops. rop[0] serves
// unmasked output and mask bit 0, rop[1] mask bit 1; pattern is read only when no mask is in use.
struct SDCALL {
    PDEV* pdev;
    BLTAREA area;
    LONG cx, cy, xSrc, cxSrc, cySrc;
    SRCROWS rows;
    MASKBITS mask;
    PLANESRC src;
    BANDROP rop[2];
    BYTE pattern[MAP_PLANES];
};

// One plane byte under an operation.
static inline void vByte(BYTE* pj, const BANDROP& op, BYTE u, BYTE P, int srcBit)
{
    switch (op.kind) {
    case BANDROP_COPY:
        *pj = u;
        break;
    case BANDROP_ADDINK:
        *pj &= u;
        break;
    case BANDROP_REMOVEINK:
        *pj |= u;
        break;
    case BANDROP_SRCBIT1:
        // A pixel whose source bit does not match leaves the plane byte as it was.
        if (srcBit) *pj = u;
        break;
    case BANDROP_SRCBIT0:
        if (!srcBit) *pj = u;
        break;
    case BANDROP_POLISH:
        *pj = EvalPolish(op.text, *pj, u, P);
        break;
    default:  // keep
        break;
    }
}

// HorizontalStretch: the drawn columns of one destination row.
template <int CLASS> static void HorizontalStretch(SDCALL* c, const BYTE* row, LONG Y, LONG t)
{
    PDEV* pdev = c->pdev;
    const BLTAREA& a = c->area;
    BYTE* line[MAP_PLANES];
    for (int p = 0; p < c->src.planes; p++) line[p] = pdev->pjPlane[p] + (int64_t)Y * pdev->cjBandRow;
    int64_t d = a.dC0;
    // sLast = -1 makes the first column fetch its plane values.
    LONG s = NearestBelow(d, c->cx, c->cxSrc), sLast = -1;
    BYTE u[MAP_PLANES] = {};
    int srcBit = 0;
    for (LONG X = a.rclDraw.left; X < a.rclDraw.right; X++, d++) {
        while ((int64_t)(s + 1) * c->cx < (d + 1) * c->cxSrc) s++;
        // Enlarged columns that share a source pixel reuse u and srcBit.
        if (s != sLast) {
            PlaneValues<CLASS>(&c->src, row, c->xSrc + s, u, &srcBit);
            sLast = s;
        }
        // The mask is indexed without xSrc, unlike the source pixels.
        int m = c->mask.bUse ? MaskBit(&c->mask, s, t) : 0;
        for (int p = 0; p < c->src.planes; p++) {
            BYTE P = c->mask.bUse ? (BYTE)(m ? SD_WHITE : 0) : c->pattern[p];
            vByte(line[p] + X, c->rop[m], u[p], P, srcBit);
        }
    }
}

template <int CLASS> static void vStretchRows(SDCALL* c)
{
    const BLTAREA& a = c->area;
    for (LONG j = 0; j < a.cRows; j++) {
        LONG t = NearestBelow((int64_t)a.dR0 + j, c->cy, c->cySrc);
        HorizontalStretch<CLASS>(c, SrcRow(&c->rows, t), BltRowY(&a, j), t);
    }
}

LONG StretchData(PDEV* pdev, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                 const void* pvSrc, const void* pvMask, ULONG format, LONG lDeltaSrc, LONG lDeltaMask,
                 const RECTL* prclClip, const XLATEOBJ* pxlo, ULONG rop1, ULONG rop2, const BYTE* pColor,
                 const BMPEXTENT* ext)
{
    SDCALL c = {};
    c.pdev = pdev;
    // The type of cls carries the source class as a constant, so the pixel loops are instantiated
    // per class.
    LONG result = lPlaneCall(
        &c, TRUE, [&c](auto cls) { vStretchRows<decltype(cls)::value>(&c); }, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc,
        pvSrc, pvMask, format, lDeltaSrc, lDeltaMask, prclClip, pxlo, rop1, rop2, pColor, ext);
    // Cleared whatever the result, so the row-order flags do not carry over to the next call.
    pdev->flState &= ~(FS_SRCROWORDER | FS_MASKROWORDER);
    return result;
}
