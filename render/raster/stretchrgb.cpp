// StretchRgbData: the colour band of photo/CG output. Palette sources take
// their colours from the call's palette triples, true-colour sources their
// own; 1- and 4-bit sources and width reductions sample the nearest pixel;
// 8-bit and true-colour sources enlarged (or kept) in width blend
// neighbouring columns, and in height neighbouring rows, by walks whose
// phases are worked in 64 bits. Every written pixel gets the mark of a bitmap
// or a glyph.
#include <cstring>

#include "render/pdev.h"
#include "render/raster/bandrop.h"
#include "render/raster/bltcall.h"
#include "render/raster/colormap.h"
#include "render/raster/planesrc.h"
#include "render/raster/stretch.h"

#define RGB_WHITE 255
#define RGB_BYTES 4  // red, green, blue, mark

// How the rows of a call are walked.
#define ROWS_NEAREST 0  // nearest-below sampling
#define ROWS_CENTRED 1  // height reduction of a blended source: centred rows, no vertical blend
#define ROWS_BLEND 2    // height enlargement or equal: the vertical blending walk

struct RGBCALL {
    PDEV* pdev;
    BLTAREA area;
    LONG cx, cy, xSrc, cxSrc, cySrc;
    ULONG format;
    BOOL trivial;
    BOOL invert;  // flState bit 14: the source colour is complemented
    BYTE mark;
    SRCROWS rows;
    MASKBITS mask;
    BANDROP rop[2];
    BYTE pattern[3];  // blue, green, red
    BYTE rgbMap[3 * MAP_PALETTE_MAX];
};

LONG CentredReductionRow(int64_t d, int64_t cy, int64_t cySrc)
{
    int64_t s0 = -((cy + cySrc) / 2) / cy;
    int64_t steps = ((d + 1) * cySrc + cy - 1) / cy;  // rows the walk's first accumulator passes
    if (steps > cySrc) steps = cySrc;
    int64_t s = s0 + steps - 1;
    return (LONG)(s < 0 ? 0 : s > cySrc - 1 ? cySrc - 1 : s);
}

// Source colour of column col as blue, green, red.
template <int CLASS> static inline void vColour(const RGBCALL* c, const BYTE* row, LONG col, BYTE* bgr)
{
    if (CLASS != PIX_TRUE) {
        const BYTE* e = c->rgbMap + 3 * PaletteIndex<CLASS>(row, col);
        bgr[0] = e[0], bgr[1] = e[1], bgr[2] = e[2];
        return;
    }
    switch (c->format) {
    case BMF_16BPP:
        Get16RGB555((USHORT)(row[2 * col] | (row[2 * col + 1] << 8)), bgr);
        break;
    case BMF_24BPP: {
        const BYTE* px = row + 3 * (int64_t)col;
        if (c->trivial)
            bgr[0] = px[0], bgr[1] = px[1], bgr[2] = px[2];
        else
            bgr[0] = px[2], bgr[1] = px[1], bgr[2] = px[0];
        break;
    }
    default:
        Get32RGB888(row + 4 * (int64_t)col, bgr);
        break;
    }
}

// c += (b - c) x p / q per component.
static inline void vBlend(BYTE* c, const BYTE* b, int64_t p, int64_t q)
{
    for (int i = 0; i < 3; i++) c[i] = (BYTE)(c[i] + ((int64_t)b[i] - c[i]) * p / q);
}

// Column col of row A, blended with the same column of row B when B is given.
template <int CLASS>
static inline void vColumn(const RGBCALL* c, const BYTE* rowA, const BYTE* rowB, int64_t vWeight, LONG col, BYTE* bgr)
{
    vColour<CLASS>(c, rowA, col, bgr);
    if (rowB) {
        BYTE b[3];
        vColour<CLASS>(c, rowB, col, b);
        vBlend(bgr, b, vWeight, c->cy);
    }
}

// One band pixel (red, green, blue, mark) under an operation.
static inline void vRgbPixel(const RGBCALL* c, BYTE* px, const BANDROP& op, const BYTE* bgr, const BYTE* pattern,
                             int srcBit)
{
    BYTE S[3] = {bgr[2], bgr[1], bgr[0]};  // the band's order
    BYTE P[3] = {pattern[2], pattern[1], pattern[0]};
    if (c->invert)
        for (BYTE& v : S) v = (BYTE)~v;
    switch (op.kind) {
    case BANDROP_KEEP:
        return;
    case BANDROP_COPY:
        for (int i = 0; i < 3; i++) px[i] = S[i];
        px[3] = c->mark;
        return;
    case BANDROP_SRCBIT1:
    case BANDROP_SRCBIT0:
        if ((op.kind == BANDROP_SRCBIT1) != (srcBit != 0)) return;
        for (int i = 0; i < 3; i++) px[i] = S[i];
        break;
    case BANDROP_ADDINK:
        for (int i = 0; i < 3; i++) px[i] &= S[i];
        break;
    case BANDROP_REMOVEINK:
        for (int i = 0; i < 3; i++) px[i] |= S[i];
        break;
    default:
        for (int i = 0; i < 3; i++) px[i] = EvalPolish(op.text, px[i], S[i], P[i]);
        break;
    }
    px[3] |= c->mark;
}

// HorizontalRgbStretch: the drawn columns of one destination row from source
// row A (and B, blended with weight vWeight / cy, when given).
template <int CLASS>
static void HorizontalRgbStretch(const RGBCALL* c, BOOL hBlend, const BYTE* rowA, const BYTE* rowB, int64_t vWeight,
                                 LONG Y, LONG t)
{
    PDEV* pdev = c->pdev;
    const BLTAREA& a = c->area;
    BYTE* line = (BYTE*)(pdev->pulRgbBand + (int64_t)Y * pdev->cjBandRow);
    const int64_t cx = c->cx, cxSrc = c->cxSrc;
    int64_t d = a.dC0, s, p = 0;
    if (hBlend) {
        int64_t num = d * cxSrc + (cxSrc - cx) / 2;
        s = cx == cxSrc ? d : num / cx;
        p = num - cx * s;
    } else {
        s = NearestBelow(d, cx, cxSrc);
    }
    for (LONG X = a.rclDraw.left; X < a.rclDraw.right; X++, d++) {
        BYTE bgr[3];
        if (hBlend) {
            vColumn<CLASS>(c, rowA, rowB, vWeight, c->xSrc + (LONG)s, bgr);
            if (p > 0 && s < cxSrc - 1) {
                BYTE next[3];
                vColumn<CLASS>(c, rowA, rowB, vWeight, c->xSrc + (LONG)s + 1, next);
                vBlend(bgr, next, p, cx);
            }
        } else {
            while ((s + 1) * cx < (d + 1) * cxSrc) s++;
            vColumn<CLASS>(c, rowA, rowB, vWeight, c->xSrc + (LONG)s, bgr);
        }
        int m = c->mask.bUse ? MaskBit(&c->mask, (LONG)s, t) : 0;
        const BYTE* pattern = c->pattern;
        BYTE maskPattern[3];
        if (c->mask.bUse) {
            std::memset(maskPattern, m ? RGB_WHITE : 0, sizeof maskPattern);
            pattern = maskPattern;
        }
        int srcBit = CLASS == PIX_ONE ? PaletteIndex<PIX_ONE>(rowA, c->xSrc + (LONG)s) : 0;
        vRgbPixel(c, line + (int64_t)X * RGB_BYTES, c->rop[m], bgr, pattern, srcBit);
        if (hBlend) {
            p += cxSrc;
            if (p > cx && s < cxSrc - 1) {
                s++;
                p -= cx;
            }
        }
    }
}

template <int CLASS> static void vRgbRows(RGBCALL* c)
{
    const BLTAREA& a = c->area;
    BOOL palette = CLASS == PIX_ONE || CLASS == PIX_FOUR;
    BOOL hBlend = !palette && c->cxSrc <= c->cx;
    int mode = palette ? ROWS_NEAREST : c->cySrc > c->cy ? (hBlend ? ROWS_CENTRED : ROWS_NEAREST) : ROWS_BLEND;
    const int64_t cy = c->cy, cySrc = c->cySrc;
    // The vertical walk: its row, phase and the first and last flags.
    int64_t s = 0, p = 0;
    BOOL first = FALSE, last = FALSE;
    if (mode == ROWS_BLEND) {
        int64_t num = (int64_t)a.dR0 * cySrc - (cy + cySrc) / 2;
        s = cy == cySrc ? a.dR0 : num / cy;
        if (s < 0) s = 0;
        if (s > cySrc - 1) s = cySrc - 1;
        p = num - cy * s;
        first = s == 0;
        last = s >= cySrc - 1;
    }
    for (LONG j = 0; j < a.cRows; j++) {
        int64_t d = (int64_t)a.dR0 + j;
        const BYTE* rowB = nullptr;
        if (mode == ROWS_NEAREST) {
            s = NearestBelow(d, cy, cySrc);
        } else if (mode == ROWS_CENTRED) {
            s = CentredReductionRow(d, cy, cySrc);
        } else {
            p += cySrc;
            if (p >= 0) first = FALSE;
            if (!last && p > cy) {
                s++;
                p -= cy;
            }
            if (s >= cySrc - 1) last = TRUE;
        }
        const BYTE* rowA = SrcRow(&c->rows, (LONG)s);
        if (mode == ROWS_BLEND && !first && !last) rowB = SrcRow(&c->rows, (LONG)s + 1);
        HorizontalRgbStretch<CLASS>(c, hBlend, rowA, rowB, p, BltRowY(&a, j), (LONG)s);
    }
}

static LONG lRgbCall(RGBCALL* c, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                     const void* pvSrc, const void* pvMask, ULONG format, LONG lDeltaSrc, LONG lDeltaMask,
                     const RECTL* prclClip, const XLATEOBJ* pxlo, ULONG rop1, ULONG rop2, const BYTE* pColor,
                     const BMPEXTENT* ext)
{
    PDEV* pdev = c->pdev;
    if (format < BMF_1BPP || format > BMF_32BPP) return -1;
    std::memset(c->pattern, RGB_WHITE, sizeof c->pattern);
    if (pColor) std::memcpy(c->pattern, pColor, sizeof c->pattern);
    c->rop[0] = ResolveBandRop(rop1, (pdev->flState & FS_ROPBACKGROUND) != 0, format == BMF_1BPP, TRUE);
    c->rop[1] = ResolveBandRop(rop2, (pdev->flState & FS_ROPFOREGROUND) != 0, format == BMF_1BPP, TRUE);
    c->invert = (pdev->flState & FS_ROPSRCINVERT) != 0;
    c->mark = (pdev->cgs.flDraw & CGS_FLDRAW_GLYPH) ? RGB_MARK_GLYPH : RGB_MARK_BITMAP;
    if (!bSetCallArea(c, x, y, cx, cy, xSrc, cxSrc, cySrc, prclClip)) return 0;
    c->format = format;
    c->trivial = !pxlo || (pxlo->flXlate & XO_TRIVIAL);
    if (!pdev->pulRgbBand) return -1;
    if (PixelClass(format) != PIX_TRUE) {
        if (!pxlo || !(pxlo->flXlate & XO_TABLE) || !pxlo->pulXlate) return -1;
        BuildRgbMap(pdev, pxlo, BmpFormatBits(format), c->rgbMap);
    }
    return lRunCallRows(
        c, [c](auto cls) { vRgbRows<decltype(cls)::value>(c); }, pvSrc, lDeltaSrc, pvMask, lDeltaMask, format, xSrc,
        ySrc, ext);
}

LONG StretchRgbData(PDEV* pdev, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                    const void* pvSrc, const void* pvMask, ULONG format, LONG lDeltaSrc, LONG lDeltaMask,
                    const RECTL* prclClip, const XLATEOBJ* pxlo, ULONG rop1, ULONG rop2, const BYTE* pColor,
                    const BMPEXTENT* ext)
{
    RGBCALL c = {};
    c.pdev = pdev;
    LONG result = lRgbCall(&c, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, pvSrc, pvMask, format, lDeltaSrc, lDeltaMask,
                           prclClip, pxlo, rop1, rop2, pColor, ext);
    pdev->flState &= ~(FS_SRCROWORDER | FS_MASKROWORDER);
    return result;
}
