// PaintRasterrize and PatRasterrize: the brush becomes a fore and a back
// colour, a pattern and an operation pair; each target rectangle is moved by
// the origin offset, scaled by RasterScale and filled into the band.
#include "render/bandpaint.h"

#include <cstring>

#include "lib/kvsys.h"
#include "render/bandstroke.h"
#include "render/cmdform.h"
#include "render/devbrush.h"
#include "render/hatchfile.h"
#include "render/pdev.h"
#include "render/pens.h"
#include "render/raster/bandarea.h"
#include "render/raster/colormap.h"

#define PAINT_ENUM_RECTS 16  // clip rectangles fetched at a time

// What a brush fills with.
struct AREAFILL {
    ULONG fore, back;       // 0x00RRGGBB
    BOOL foreNop, backNop;  // the colour was rejected: that half leaves the band
    BOOL colorPattern;
    LONG cx, cy;                                                    // pattern size
    BYTE bits[AREA_PATTERN_MAX * AREA_PATTERN_MAX / 8];             // bit pattern, ceil(cx / 8) bytes a row
    BYTE bgr[AREA_COLOR_PATTERN_MAX * AREA_COLOR_PATTERN_MAX * 3];  // colour pattern, blue, green, red
    const BYTE* pBits;                                              // bits in use (bits, or a mask copy)
};

static BOOL Monochrome(PDEV* pdev)
{
    return pdev->dm.dmExtra.PrintMethod != 0 && !(pdev->dm.dmExtra.OptionFlags & OF_Halftone);
}

// Pure white is the one value that stays white; 0xFFFFFE already gives 0.
static ULONG BlackOrWhite(ULONG c) { return (c & 0xFFFFFFu) == 0xFFFFFFu ? 0xFFFFFFu : 0; }
// Unweighted brightness from 0 to 765, used by BrushFill to rank two colours when neither is
// white.
static ULONG Sum(ULONG c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); }

// A solid is a pattern of all ones, so each dot takes the fore colour. The nop and colorPattern
// flags are not touched here, so callers clear the structure first.
static void SolidFill(AREAFILL* f, ULONG color)
{
    std::memset(f->bits, 0xFF, sizeof f->bits);
    f->pBits = f->bits;
    f->cx = f->cy = BAND_SOLID_SIZE;
    f->fore = color;
    f->back = 0xFFFFFFu;
}

// The fill of a brush; FALSE when nothing is to be drawn (the colour was rejected).
static BOOL BrushFill(PDEV* pdev, BRUSHOBJ* pbo, AREAFILL* f)
{
    std::memset(f, 0, sizeof *f);
    if (pbo->iSolidColor != KV_NONSOLID_COLOR) {
        ULONG c = pbo->iSolidColor & 0xFFFFFFu;
        // The colour goes in as a copy, so whatever the call does to it cannot reach the fill
        // colour, which is read from the brush again. A rejected solid ends here, and foreNop
        // therefore stays FALSE on this path.
        if (!ps_setrgbcolor(pdev, &c)) return FALSE;
        SolidFill(f, pbo->iSolidColor & 0xFFFFFFu);
        if (Monochrome(pdev)) f->fore = BlackOrWhite(f->fore);
        return TRUE;
    }
    const DEVBRUSH* prb = (const DEVBRUSH*)BRUSHOBJ_pvGetRbrush(pbo);
    if (!prb) return FALSE;
    const ULONG* pul = (const ULONG*)((const BYTE*)prb + prb->offColors);
    // Set pattern bits show colour 1 and clear bits colour 0. A brush with fewer entries falls
    // back to black for colour 0 and white for colour 1.
    ULONG c0 = prb->cColors > 0 ? pul[0] & 0xFFFFFFu : 0, c1 = prb->cColors > 1 ? pul[1] & 0xFFFFFFu : 0xFFFFFFu;
    f->fore = c1;
    f->back = c0;
    if (prb->iHatch < BRUSH_PATTERN_HATCH) {
        ULONG style = prb->iHatch;
        // Both the fore colour and the style are passed by address, so the fore colour is reduced
        // to black or white and tested for rejection after this call, not before.
        const BYTE* pat = SetHatchBrushStyle(pdev, &f->fore, &style);
        std::memcpy(f->bits, pat, AREA_HATCH_SIZE * AREA_HATCH_SIZE / 8);
        f->pBits = f->bits;
        f->cx = f->cy = AREA_HATCH_SIZE;
        if (Monochrome(pdev)) {
            f->fore = BlackOrWhite(f->fore);
            f->back = 0xFFFFFFu;
        }
    } else {
        const BYTE* src = (const BYTE*)prb + BRUSH_HEADER_SIZE;
        LONG s = prb->cx;
        if (prb->iBitmapFormat == BMF_1BPP && prb->cx == prb->cy && s > 0) {
            if (s > AREA_PATTERN_MAX) s = AREA_PATTERN_MAX;
            // Source rows are padded to 4 bytes and the copy is packed: a width of 8 gives 4
            // source bytes and 1 copied byte. The source step comes from the full width, not from
            // the cut size s, or a brush larger than the maximum would be read askew.
            LONG cbSrc = (prb->cx + 31) / 32 * 4, cbDst = (s + 7) / 8;
            for (LONG y = 0; y < s; y++) std::memcpy(f->bits + y * cbDst, src + (LONGLONG)y * cbSrc, cbDst);
            f->pBits = f->bits;
            f->cx = f->cy = s;
        } else if (prb->iBitmapFormat == BMF_24BPP && prb->cx == prb->cy && s > 0) {
            if (s > AREA_COLOR_PATTERN_MAX) s = AREA_COLOR_PATTERN_MAX;
            // A row of 5 dots takes (120 + 31) / 32 * 4 = 16 bytes in the source, 15 of them
            // colour. The copy has no padding, so its entries can be indexed by dot number in
            // StartJob.
            LONG cbSrc = (prb->cx * 24 + 31) / 32 * 4;
            for (LONG y = 0; y < s; y++) std::memcpy(f->bgr + y * s * 3, src + (LONGLONG)y * cbSrc, (size_t)s * 3);
            f->colorPattern = TRUE;
            f->cx = f->cy = s;
        } else {
            // Other formats and patterns that are not square become a solid of colour 1.
            SolidFill(f, c1);
        }
        if (Monochrome(pdev)) {
            BOOL w0 = (f->fore & 0xFFFFFF) == 0xFFFFFF, w1 = (f->back & 0xFFFFFF) == 0xFFFFFF;
            if (!w0 && !w1) {
                // With no white among the two, the lighter one becomes white so the pattern stays
                // visible: fore 0x808080 (384) over back 0x404040 (192) gives white on black.
                // Equal sums give black on white.
                BOOL foreLighter = Sum(f->fore) > Sum(f->back);
                f->fore = foreLighter ? 0xFFFFFFu : 0;
                f->back = foreLighter ? 0 : 0xFFFFFFu;
            } else {
                f->fore = w0 ? 0xFFFFFFu : 0;
                f->back = w1 ? 0xFFFFFFu : 0;
            }
        }
    }
    // Each colour is tested after the monochrome reduction, and a rejection blanks just its own
    // half. Unlike the solid case, the function still returns TRUE when both are rejected; FillOp
    // then turns both halves into no-ops.
    ULONG fc = f->fore, bc = f->back;
    f->foreNop = !ps_setrgbcolor(pdev, &fc);
    f->backNop = !ps_setrgbcolor(pdev, &bc);
    return TRUE;
}

// The operation pair with rejected colours left transparent.
static ULONG FillOp(const AREAFILL* f, ULONG op)
{
    // These codes stand alone for fore and back together. They are spread over both bytes before
    // one half can be replaced: BOP_BLACK with the back rejected becomes BOP_BLACK | (BOP_NOP <<
    // 8). The low byte is the fore operation, the high byte the back one.
    if (op == BOP_BLACK || op == BOP_WHITE || op == BOP_ADDINK || op == BOP_LIGHTEN || op == BOP_INVERT) {
        if (!f->foreNop && !f->backNop) return op;
        op = op | (op << 8);
    }
    if (f->foreNop) op = (op & 0xFF00u) | BOP_NOP;
    if (f->backNop) op = (op & 0x00FFu) | (BOP_NOP << 8);
    return op;
}

// The job points at the caller's AREAFILL, which must outlive it, and owns pColor, which the
// caller frees after FillClip.
struct AREAJOB {
    PDEV* pdev;
    BANDTARGET t;
    AREAFILL* f;
    // Three bytes in blue, green, red order when the target has an RGB band, otherwise one ink
    // value a plane.
    BYTE fore[MAP_PLANES], back[MAP_PLANES];
    BYTE* pColor;  // colour pattern entries as the target takes them
    POINTL origin;
    ULONG op;
    const RECTL* pDest;  // cut to this (page raster dots), or null
};

static void Colour(PDEV* pdev, const BANDTARGET* t, ULONG rgb, BYTE* out)
{
    BYTE bgr[3] = {(BYTE)rgb, (BYTE)(rgb >> 8), (BYTE)(rgb >> 16)};
    if (t->pulRgb)
        std::memcpy(out, bgr, 3);
    else
        MapRGB(pdev, bgr, out);
}

// Moves a page rectangle by the origin offset and scales it by RasterScale; an
// enumerated one that becomes empty keeps one pixel.
static RECTL MoveScale(PDEV* pdev, const RECTL* r, BOOL keepOne)
{
    LONG ox, oy;
    GetOriginOffset(pdev, &ox, &oy);
    LONGLONG l = (LONGLONG)r->left + ox, t = (LONGLONG)r->top - oy, rr = (LONGLONG)r->right + ox,
             b = (LONGLONG)r->bottom - oy;
    if (pdev->RasterScale != 100) {
        LONG s = pdev->RasterScale;
        // Division cuts toward zero, so thin rectangles can vanish: at 50 percent, 100 to 101
        // becomes 50 to 50, and keepOne widens it to 50 to 51. At 100 percent nothing collapses,
        // so nothing is widened.
        l = l * s / 100, t = t * s / 100, rr = rr * s / 100, b = b * s / 100;
        if (keepOne) {
            if (rr <= l) rr = l + 1;
            if (b <= t) b = t + 1;
        }
    }
    // Limiting to 2^30 either way leaves headroom in a LONG for the band offset that FillPageRect
    // subtracts.
    auto clamp = [](LONGLONG v) {
        return (LONG)(v < -0x40000000LL ? -0x40000000LL : v > 0x40000000LL ? 0x40000000LL : v);
    };
    return RECTL{clamp(l), clamp(t), clamp(rr), clamp(b)};
}

static void FillPageRect(AREAJOB* j, RECTL r)
{
    if (j->pDest) {
        if (r.left < j->pDest->left) r.left = j->pDest->left;
        if (r.top < j->pDest->top) r.top = j->pDest->top;
        if (r.right > j->pDest->right) r.right = j->pDest->right;
        if (r.bottom > j->pDest->bottom) r.bottom = j->pDest->bottom;
    }
    const RECTL& band = j->pdev->rclBand;
    // From page to band dots. The pattern origin was already moved by the same offset in StartJob,
    // so rectangle and pattern stay in step.
    RECTL br = {r.left - band.left, r.top - band.top, r.right - band.left, r.bottom - band.top};
    RECTL clip = {0, 0, j->t.cx, j->t.cy};
    const BYTE* pat = j->f->colorPattern ? j->pColor : j->f->pBits;
    doRectWH(&j->t, &br, j->fore, j->back, j->f->colorPattern, &clip, &j->origin, pat, j->f->cx, j->f->cy, j->op);
}

// Fills every rectangle of the clip (or rect0 without one).
static BOOL FillClip(AREAJOB* j, CLIPOBJ* pco, const RECTL* rect0)
{
    // Without a clip rect0 is used as it stands, with no MoveScale, so it must already be in page
    // raster dots. A null rect0 draws nothing and still succeeds.
    if (!pco) {
        if (rect0) FillPageRect(j, *rect0);
        return TRUE;
    }
    // One rectangle describes the whole clip, so its bounds are filled directly. An empty one
    // stays empty here, unlike the enumerated ones below.
    if (pco->iFComplexity == FC_RECT || pco->iDComplexity == DC_TRIVIAL || pco->iDComplexity == DC_RECT) {
        FillPageRect(j, MoveScale(j->pdev, &pco->rclBounds, FALSE));
        return TRUE;
    }
    struct {
        ULONG c;
        RECTL arcl[PAINT_ENUM_RECTS];
    } buf;
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
    BOOL more;
    do {
        more = CLIPOBJ_bEnum(pco, sizeof buf, (ULONG*)&buf);
        // The count is also held to the buffer size. An empty batch does no harm, as the loop goes
        // on by the return value of the enumeration, not by the count.
        for (ULONG i = 0; i < buf.c && i < PAINT_ENUM_RECTS; i++)
            FillPageRect(j, MoveScale(j->pdev, &buf.arcl[i], TRUE));
    } while (more);
    return TRUE;
}

// Sets up the colours and patterns of a job for the band target.
static BOOL StartJob(AREAJOB* j, PDEV* pdev, AREAFILL* f, const POINTL* origin, ULONG op)
{
    j->pdev = pdev;
    BandTargetOf(pdev, &j->t);
    j->f = f;
    j->op = FillOp(f, op);
    Colour(pdev, &j->t, f->fore, j->fore);
    Colour(pdev, &j->t, f->back, j->back);
    // Cleared before the allocation, so PatRasterrize can free the pointer whether or not this
    // function succeeds.
    j->pColor = nullptr;
    if (f->colorPattern) {
        LONG stride = j->t.pulRgb ? 3 : j->t.cPlanes;
        // Room for at least 4 bytes an entry, though entries are packed at stride bytes: 3 for an
        // RGB band, otherwise one a plane.
        j->pColor = (BYTE*)KvAllocMem((ULONG)(f->cx * f->cy * (stride > 3 ? stride : 4)));
        if (!j->pColor) return FALSE;
        for (LONG i = 0; i < f->cx * f->cy; i++) {
            if (j->t.pulRgb) {
                std::memcpy(j->pColor + i * 3, f->bgr + i * 3, 3);
            } else {
                BYTE inks[MAP_PLANES];
                MapRGB(pdev, f->bgr + i * 3, inks);
                std::memcpy(j->pColor + i * stride, inks, stride);
            }
        }
    }
    // The origin is made relative to the band so that a pattern runs on from band to band: with a
    // band top of 256 and a brush origin of 0 the origin lies 256 rows above this band.
    j->origin.x = (origin ? origin->x : 0) - pdev->rclBand.left;
    j->origin.y = (origin ? origin->y : 0) - pdev->rclBand.top;
    j->pDest = nullptr;
    return TRUE;
}

BOOL PaintRasterrize(PDEV* pdev, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrush, MIX mix)
{
    if (pco && pco->iMode == TC_PATHOBJ) return FALSE;
    if (!pbo) return FALSE;
    AREAFILL f;
    // A rejected colour counts as done, not as a failure.
    if (!BrushFill(pdev, pbo, &f)) return TRUE;
    AREAJOB j;
    if (!StartJob(&j, pdev, &f, pptlBrush, mix & 0xFFFF)) return FALSE;
    BOOL ok = FillClip(&j, pco, &pdev->rclBand);
    KvFreeMem(j.pColor);
    return ok;
}

// The low byte is the operation where the mask is set and the high byte where it is clear. 0xAAF0
// therefore copies the fore colour and leaves the rest of the band (AA keeps the destination), and
// 0xF0AA is the reverse. Codes not listed, such as 0xF0F0, copy both colours.
ULONG PatRop(ROP4 rop4)
{
    switch (rop4 & 0xFFFF) {
    case 0x0000:
    case 0x00AA:
        return BOP_BLACK;
    case 0xFFFF:
    case 0xFFAA:
        return BOP_WHITE;
    case 0x8888:
    case 0xA0A0:
        return BOP_ADDINK;
    case 0xEEEE:
    case 0xFAFA:
        return BOP_LIGHTEN;
    case 0x5A5A:
        return BOP_INVERT;
    case 0xAAF0:
        return BOP_COPY | (BOP_NOP << 8);
    case 0xF0AA:
        return BOP_NOP | (BOP_COPY << 8);
    default:
        return BOP_COPY | (BOP_COPY << 8);
    }
}

// A colour of a translation table as 0x00RRGGBB.
static ULONG TableColor(const XLATEOBJ* pxlo, ULONG i)
{
    ULONG c = i < pxlo->cEntries ? pxlo->pulXlate[i] : 0xFFFFFFu;
    // These entries carry red in the low byte, so red and blue change places: 0x0000FF becomes
    // 0xFF0000.
    if (pxlo->iSrcType & PAL_RGB) c = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return c & 0xFFFFFFu;
}

BOOL PatRasterrize(PDEV* pdev, SURFOBJ* psoMask, CLIPOBJ* pco, RECTL* prclDest, BRUSHOBJ* pbo, XLATEOBJ* pxlo,
                   POINTL* pptlBrush, ROP4 rop4)
{
    if (pco && pco->iMode == TC_PATHOBJ) return FALSE;
    ULONG op = PatRop(rop4);
    AREAFILL f;
    BYTE* mask = nullptr;
    POINTL origin = pptlBrush ? *pptlBrush : POINTL{0, 0};
    // A usable mask takes precedence over the brush: its two colours come from the translation
    // table, entry 1 for set bits and entry 0 for clear ones.
    if (psoMask && psoMask->iBitmapFormat == BMF_1BPP && psoMask->pvScan0) {
        if (!pxlo || !(pxlo->flXlate & XO_TABLE) || !pxlo->pulXlate || (pxlo->iSrcType & (PAL_INDEXED | PAL_BITFIELDS)))
            return FALSE;
        std::memset(&f, 0, sizeof f);
        f.fore = TableColor(pxlo, 1);
        f.back = TableColor(pxlo, 0);
        ULONG fc = f.fore, bc = f.back;
        f.foreNop = !ps_setrgbcolor(pdev, &fc);
        f.backNop = !ps_setrgbcolor(pdev, &bc);
        // The mask's own rows, ceil(width / 8) bytes each, repeated by its height.
        LONG cx = psoMask->sizlBitmap.cx, cy = psoMask->sizlBitmap.cy;
        if (cx <= 0 || cy <= 0) return TRUE;
        LONG cb = (cx + 7) / 8;
        mask = (BYTE*)KvAllocMem((ULONG)(cb * cy));
        if (!mask) return FALSE;
        for (LONG y = 0; y < cy; y++)
            std::memcpy(mask + (LONGLONG)y * cb, (const BYTE*)psoMask->pvScan0 + (LONGLONG)y * psoMask->lDelta, cb);
        f.pBits = mask;
        f.cx = cx, f.cy = cy;
        // The mask is anchored at the corner of the destination, replacing the brush origin.
        if (prclDest) origin = POINTL{prclDest->left, prclDest->top};
    } else if (!pbo) {
        std::memset(&f, 0, sizeof f);
        // Without a brush the operation decides the colour: white for BOP_WHITE, black for the
        // others.
        SolidFill(&f, (op == BOP_WHITE) ? 0xFFFFFFu : 0);
    } else if (!BrushFill(pdev, pbo, &f)) {
        return TRUE;
    }
    AREAJOB j;
    BOOL ok = StartJob(&j, pdev, &f, &origin, op);
    if (ok) {
        // Must follow StartJob, which resets pDest to null.
        j.pDest = prclDest;
        ok = FillClip(&j, pco, prclDest);
    }
    KvFreeMem(j.pColor);
    KvFreeMem(mask);
    return ok;
}
