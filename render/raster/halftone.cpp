// HalfToneToDevice: one row body over the pixel class of the source and the
// horizontal step (at most one source column per pixel when enlarging, as
// many as needed when reducing), nearest-below sampling of rows and columns,
// the mask choosing between the two operations, and each plane's bit set or
// cleared against the dither matrix.
#include "render/raster/halftone.h"

#include "render/pdev.h"
#include "render/raster/bandrop.h"
#include "render/raster/bltcall.h"
#include "render/raster/planesrc.h"

#define HT_WHITE 255  // plane value of no ink (D of a clear bit)

// What one call draws with.
struct HTCALL {
    PDEV* pdev;
    BLTAREA area;
    LONG cx, cy, xSrc, cxSrc, cySrc;
    SRCROWS rows;
    MASKBITS mask;
    PLANESRC src;
    BANDROP rop[2];  // by mask bit
    BYTE pattern[MAP_PLANES];
};

// TRUE when a plane value inks a pixel of threshold T.
static inline BOOL bInks(BYTE u, BYTE T) { return u == 0 || (u != HT_WHITE && u < T); }

// One plane's bit of one pixel under an operation.
static inline void vPixel(BYTE* pj, BYTE bit, const BANDROP& op, BYTE u, BYTE T, BYTE P, int srcBit)
{
    BOOL set = (*pj & bit) != 0;
    switch (op.kind) {
    case BANDROP_COPY:
        set = bInks(u, T);
        break;
    case BANDROP_ADDINK:
        if (bInks(u, T)) set = TRUE;
        break;
    case BANDROP_REMOVEINK:
        if (u == HT_WHITE || (u != 0 && T < u)) set = FALSE;
        break;
    case BANDROP_SRCBIT1:
        if (srcBit) set = u < T;
        break;
    case BANDROP_POLISH: {
        BYTE r = EvalPolish(op.text, set ? 0 : HT_WHITE, u, P);
        set = r == 0 ? TRUE : r == HT_WHITE ? FALSE : u < T;
        break;
    }
    default:  // keep
        break;
    }
    *pj = set ? (BYTE)(*pj | bit) : (BYTE)(*pj & ~bit);
}

// The rows of one call for one pixel class and horizontal step.
template <int CLASS, bool REDUCE> static void vHalftoneRows(HTCALL* c)
{
    PDEV* pdev = c->pdev;
    const BLTAREA& a = c->area;
    const int planes = c->src.planes;
    for (LONG j = 0; j < a.cRows; j++) {
        LONG Y = BltRowY(&a, j);
        LONG t = NearestBelow((int64_t)a.dR0 + j, c->cy, c->cySrc);
        const BYTE* row = SrcRow(&c->rows, t);
        BYTE* line[MAP_PLANES];
        for (int p = 0; p < planes; p++) line[p] = pdev->pjPlane[p] + (int64_t)Y * pdev->cjBandRow;
        int64_t d = a.dC0;
        LONG s = NearestBelow(d, c->cx, c->cxSrc), sLast = -1;
        BYTE u[MAP_PLANES] = {};
        int srcBit = 0;
        for (LONG X = a.rclDraw.left; X < a.rclDraw.right; X++, d++) {
            if (REDUCE) {
                while ((int64_t)(s + 1) * c->cx < (d + 1) * c->cxSrc) s++;
            } else if ((int64_t)(s + 1) * c->cx < (d + 1) * c->cxSrc) {
                s++;
            }
            if (s != sLast) {
                PlaneValues<CLASS>(&c->src, row, c->xSrc + s, u, &srcBit);
                sLast = s;
            }
            int m = c->mask.bUse ? MaskBit(&c->mask, s, t) : 0;
            const BANDROP& op = c->rop[m];
            BYTE T = DitherThreshold(pdev, X, Y);
            BYTE bit = (BYTE)(0x80 >> (X & 7));
            for (int p = 0; p < planes; p++) {
                BYTE P = c->mask.bUse ? (BYTE)(m ? HT_WHITE : 0) : c->pattern[p];
                vPixel(line[p] + (X >> 3), bit, op, u[p], T, P, srcBit);
            }
        }
    }
}

// The row body of the call's pixel class and step.
template <int CLASS> static void vHalftone(HTCALL* c)
{
    if (c->cxSrc > c->cx)
        vHalftoneRows<CLASS, true>(c);
    else
        vHalftoneRows<CLASS, false>(c);
}

LONG HalfToneToDevice(PDEV* pdev, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                      const void* pvSrc, const void* pvMask, ULONG format, LONG lDeltaSrc, LONG lDeltaMask,
                      const RECTL* prclClip, const XLATEOBJ* pxlo, ULONG rop1, ULONG rop2, const BYTE* pColor,
                      const BMPEXTENT* ext)
{
    HTCALL c = {};
    c.pdev = pdev;
    LONG result = lPlaneCall(
        &c, FALSE, [&c](auto cls) { vHalftone<decltype(cls)::value>(&c); }, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc,
        pvSrc, pvMask, format, lDeltaSrc, lDeltaMask, prclClip, pxlo, rop1, rop2, pColor, ext);
    pdev->flState &= ~(FS_SRCROWORDER | FS_MASKROWORDER);
    return result;
}
