// Raster text: the glyph bitmaps of one batch drawn into the band by the
// band renderers of the job's use (bit planes with ordered dithering, byte
// planes with error diffusion, or the colour band with its glyph mark), in
// the colours of the foreground and opaque brushes, clipped to the text's
// rectangle or the band.
#include "lib/devmode.h"
#include "render/brushes.h"
#include "render/cmdform.h"
#include "render/pdev.h"
#include "render/pens.h"
#include "render/raster/bandrop.h"
#include "render/raster/bmpsrc.h"
#include "render/raster/halftone.h"
#include "render/raster/stretch.h"
#include "render/text.h"

#define PERCENT 100
#define GLYPH_PALETTE 2  // entries of a glyph's palette: background, foreground

typedef LONG (*GLYPHRENDERER)(PDEV*, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, const void*, const void*, ULONG,
                              LONG, LONG, const RECTL*, const XLATEOBJ*, ULONG, ULONG, const BYTE*, const BMPEXTENT*);

// v x S / 100 of the raster scale.
static LONG Scaled(const PDEV* pdev, LONG v) { return (LONG)((int64_t)v * pdev->RasterScale / PERCENT); }

// TRUE when the band memory of the job's use is there to draw into.
static BOOL bBandReady(const PDEV* pdev)
{
    if (pdev->dm.dmExtra.DriverUses != 1) return pdev->pulRgbBand != nullptr;
    for (SHORT p = 0; p < pdev->cPlanes && p < RASTER_PLANES; p++)
        if (!pdev->pjPlane[p]) return FALSE;
    return pdev->cPlanes >= 1;
}

// Monochrome output without halftoning draws white as white and every other colour black.
static ULONG MonoColour(const PDEV* pdev, ULONG rgb)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (px->PrintMethod == 0 || (px->OptionFlags & OF_Halftone)) return rgb;
    return (rgb & COLOR_WHITE) == COLOR_WHITE ? COLOR_WHITE : COLOR_BLACK;
}

// The clip of the glyphs in page raster dots: a rectangular clip moved by the origin offset and
// scaled, or the band.
static RECTL GlyphClip(const PDEV* pdev, CLIPOBJ* pco)
{
    if (!pco || pco->iDComplexity != DC_RECT) return pdev->rclBand;
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    RECTL r = pco->rclBounds;
    r.left += dx;
    r.right += dx;
    r.top -= dy;
    r.bottom -= dy;
    if (pdev->RasterScale != PERCENT) {
        r.left = Scaled(pdev, r.left);
        r.top = Scaled(pdev, r.top);
        r.right = Scaled(pdev, r.right);
        r.bottom = Scaled(pdev, r.bottom);
    }
    return r;
}

BOOL DrawGlyphBits(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, CLIPOBJ* pco, BRUSHOBJ* pboFore,
                   BRUSHOBJ* pboOpaque, MIX mix)
{
    ULONG fore, back = COLOR_WHITE;
    if (!bBrushStrokeColor(pboFore, &fore)) return TRUE;
    // without an opaque colour the background is left as it is
    if (!bBrushStrokeColor(pboOpaque, &back)) mix = R2_NOP;
    if (!bBandReady(pdev)) return TRUE;

    ULONG aulPalette[GLYPH_PALETTE] = {MonoColour(pdev, back), MonoColour(pdev, fore)};
    XLATEOBJ xlo = {};
    xlo.flXlate = XO_TABLE;
    xlo.iSrcType = PAL_RGB;
    xlo.cEntries = GLYPH_PALETTE;
    xlo.pulXlate = aulPalette;
    ULONG rop = (mix & 0xFF) == R2_MASKPEN ? ROP_ADDINK_SRC : ROP_SRCBIT1;
    RECTL clip = GlyphClip(pdev, pco);
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    GLYPHRENDERER renderer = px->DriverUses != 1                 ? StretchRgbData
                             : px->Dithering == DITHER_DIFFUSION ? StretchData
                                                                 : HalfToneToDevice;
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);

    BOOL ok = TRUE;
    pdev->cgs.flDraw |= CGS_FLDRAW_GLYPH;
    for (ULONG i = 0; i < count && ok; i++) {
        HGLYPH hg = pgp[i].hg;
        GLYPHDATA* pgd = nullptr;
        if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID*)&pgd) != 1 || !pgd || !pgd->gdf.pgb) {
            ok = FALSE;
            break;
        }
        const GLYPHBITS* pgb = pgd->gdf.pgb;
        LONG cxSrc = pgb->sizlBitmap.cx, cySrc = pgb->sizlBitmap.cy;
        if (cxSrc < 1 || cySrc < 1) continue;
        LONG cjRow = (cxSrc + 7) / 8;
        LONG x = Scaled(pdev, pgp[i].ptl.x + pgb->ptlOrigin.x + dx);
        LONG y = Scaled(pdev, pgp[i].ptl.y + pgb->ptlOrigin.y - dy);
        LONG cx = Scaled(pdev, cxSrc), cy = Scaled(pdev, cySrc);
        if (cx < 1) cx = 1;
        if (cy < 1) cy = 1;
        BMPEXTENT ext = {};
        ext.sizlSrc = SIZEL{cxSrc, cySrc};
        ext.pjSrcFirst = pgb->aj;
        ext.cjSrc = (ULONG)(cjRow * cySrc);
        // glyph rows run from the top down
        pdev->flState |= FS_SRCROWORDER;
        LONG r = renderer(pdev, x, y, cx, cy, 0, 0, cxSrc, cySrc, pgb->aj, nullptr, BMF_1BPP, cjRow, 0, &clip, &xlo,
                          rop, rop, nullptr, &ext);
        pdev->flState &= ~FS_SRCROWORDER;
        if (r < 0) ok = FALSE;
    }
    pdev->cgs.flDraw &= ~CGS_FLDRAW_GLYPH;
    return ok;
}
