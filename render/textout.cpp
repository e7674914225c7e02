// The text entry DrvTextOut: which pass draws text, the page header, raster
// text as glyph bitmaps in the band, and vector text with its plot window, colour,
// pen and line width before the glyphs go out as device characters or
// TrueType outlines; DrvGetGlyphMode asks the engine for glyph handles only.
#include "lib/family.h"
#include "platform/nt/lasterror.h"
#include "render/areas.h"
#include "render/brushes.h"
#include "render/cmdform.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/header.h"
#include "render/lineattrs.h"
#include "render/lines.h"
#include "render/paths.h"
#include "render/pdev.h"
#include "render/pens.h"
#include "render/text.h"

#define PERCENT 100
#define OF_TRUETYPE_BITS (OF_TrueTypeRaster | OF_TrueTypeOutline | OF_TrueTypeFilled)
#define WIDTH_OUTLINE_FILLED 8  // pen width of filled outlines, 0.01 mm
#define WIDTH_TEXT 10           // pen width of outlines and device characters
#define WIDTH_TEXT_BOLD 20      // pen width of a simulated bold font

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_HGLYPHS; }

BOOL DrawGlyphs(PDEV* pdev, ULONG count, GLYPHPOS* pgp, FONTOBJ* pfo, STROBJ* /*pstro*/, const WCHAR* pwsz, MIX mix)
{
    if (!(pdev->cgs.flDraw & FLDRAW_TRUETYPE)) return DrawDeviceGlyphs(pdev, count, pgp, pfo, pwsz);
    BOOL merged = bMergeControl(pdev, (LONG)(mix & 0xFF), TRUE);
    XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
    BOOL ok = TRUE;
    for (ULONG i = 0; i < count; i++) {
        // a glyph without an outline goes out in the device's font
        if (!DrawTrueTypeGlyphs(pdev, pfo, &pgp[i], pxo))
            ok = DrawDeviceGlyphs(pdev, 1, &pgp[i], pfo, pwsz ? pwsz + i : nullptr) && ok;
    }
    if (merged) bMergeControl(pdev, 0, FALSE);
    return ok;
}

// Hands the string's glyphs to pfnDraw: all at once when the string carries its positions, else
// batch by batch as the engine enumerates them, each with its characters. FALSE when a batch failed.
template <typename DRAW> static BOOL bGlyphBatches(PDEV* /*pdev*/, STROBJ* pstro, DRAW pfnDraw)
{
    const WCHAR* pwsz = pstro->pwszOrg;
    if (pstro->pgp) return pfnDraw(pstro->cGlyphs, pstro->pgp, pwsz);
    BOOL ok = TRUE, more;
    ULONG done = 0;
    STROBJ_vEnumStart(pstro);
    do {
        ULONG c = 0;
        GLYPHPOS* pgp = nullptr;
        more = STROBJ_bEnum(pstro, &c, &pgp);
        if (c && pgp) ok = pfnDraw(c, pgp, pwsz ? pwsz + done : nullptr) && ok;
        done += c;
    } while (more);
    return ok;
}

// TRUE when this pass skips the text; marks raster output where the text belongs to the raster pass.
static BOOL bSkipText(PDEV* pdev)
{
    ULONG fl = Flags(pdev);
    BOOL ttRaster = (fl & OF_TrueTypeRaster) != 0;
    if (fl & OF_VectorRaster) {
        if (!ttRaster) return (pdev->flState & FS_RASTERPASS) != 0;
        if (pdev->flState & FS_VECTORPASS) {
            pdev->flState |= FS_RASTERMET;
            return TRUE;
        }
        return FALSE;
    }
    if (fl & OF_RasterVector) return !((pdev->flState & FS_RASTERPASS) && ttRaster);
    return IsPrintCut(Family(pdev)) && pdev->dm.dmExtra.OutputMode == 2;
}

// The plot window of a rectangular clip for text, widened for italics and
// lowered on families 7, 10, 16; TRUE when it was written and must be reset.
static BOOL bTextClip(PDEV* pdev, CLIPOBJ* pco, FONTOBJ* pfo)
{
    if (!pco || pco->iDComplexity != DC_RECT) return FALSE;
    ULONG fl = Flags(pdev);
    if (!(fl & OF_Clipping) || (CommandForm(pdev) == CMDFORM_HPGL2 && !(fl & OF_TRUETYPE_BITS))) return FALSE;
    RECTL r = pco->rclBounds;
    int64_t h = (int64_t)r.bottom - r.top;
    if (pfo->flFontType & FO_SIM_ITALIC) {
        int64_t right = r.right + h * TEXT_ITALIC_WIDEN_PCT / PERCENT;
        r.right = (LONG)(right > pdev->cxSurface ? pdev->cxSurface : right);
    }
    if (IsPjlFamily(Family(pdev))) {
        int64_t bottom = r.bottom + h * TEXT_PJL_DROP_PCT / PERCENT;
        r.bottom = (LONG)(bottom > pdev->cySurface ? pdev->cySurface : bottom);
    }
    LONG dx, dy;
    GetOriginOffset(pdev, &dx, &dy);
    r.left += dx;
    r.right += dx;
    r.top -= dy;
    r.bottom -= dy;
    ps_clip(pdev, &r);
    return TRUE;
}

// Colour, line attributes, hatching, the width of the font's kind and the pen; FALSE when refused.
static BOOL bTextPen(PDEV* pdev, FONTOBJ* pfo, BRUSHOBJ* pboFore)
{
    CGS* pcgs = &pdev->cgs;
    pcgs->flDraw &= ~CGS_FLDRAW_PATTERN;
    ULONG color;
    if (!bBrushStrokeColor(pboFore, &color) || !ps_setrgbcolor(pdev, &color)) return FALSE;
    ps_setlineattrs(pdev, nullptr, nullptr, nullptr);
    ps_sethatching(pdev, nullptr, nullptr, FALSE);
    ULONG fl = Flags(pdev);
    if ((pfo->flFontType & FO_TYPE_TRUETYPE) && (fl & OF_TRUETYPE_BITS)) {
        pcgs->flDraw |= FLDRAW_TRUETYPE;
        pcgs->lWidth = (fl & OF_TrueTypeFilled) ? WIDTH_OUTLINE_FILLED : WIDTH_TEXT;
    } else {
        pcgs->flDraw &= ~FLDRAW_TRUETYPE;
        pcgs->lWidth = (pfo->flFontType & FO_SIM_BOLD) ? WIDTH_TEXT_BOLD : WIDTH_TEXT;
    }
    return ps_setnewpen(pdev);
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* /*prclExtra*/, RECTL* /*prclOpaque*/,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* /*pptlOrg*/, MIX mix)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev) return FALSE;
    if (!pstro || !pfo) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->flState & FS_OUTPUTFAILED) return FALSE;
    if (bSkipText(pdev)) return TRUE;
    if (!(pdev->flState & FS_HEADERSENT)) {
        bOutputHeader(pdev);
        pdev->flState |= FS_HEADERSENT;
    }
    ULONG fl = Flags(pdev);
    if ((fl & OF_Raster) || ((fl & OF_TrueTypeRaster) && (fl & (OF_VectorRaster | OF_RasterVector)))) {
        // Raster text: the glyph bitmaps go into the band.
        pdev->flState |= FS_RASTERMET;
        return bGlyphBatches(pdev, pstro, [&](ULONG c, GLYPHPOS* pgp, const WCHAR*) {
            return DrawGlyphBits(pdev, c, pgp, pfo, pco, pboFore, pboOpaque, mix);
        });
    }

    BOOL bWindow = bTextClip(pdev, pco, pfo);
    BOOL ok = TRUE;
    if (bTextPen(pdev, pfo, pboFore)) {
        ok = bGlyphBatches(pdev, pstro, [&](ULONG c, GLYPHPOS* pgp, const WCHAR* pwsz) {
            return DrawGlyphs(pdev, c, pgp, pfo, pstro, pwsz, mix);
        });
        pdev->cgs.flDraw &= ~FLDRAW_TRUETYPE;
        pdev->cgs.ptlCur.x = pdev->cgs.ptlCur.y = CGS_UNKNOWN_POS;
    }
    if (bWindow) ps_clip(pdev, nullptr);
    return ok;
}
