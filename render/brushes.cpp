// Brushes: DrvRealizeBrush copies an engine brush's pattern and colour table
// into the driver's realization; a fill reads its colours and hatch slot,
// sends its HP-GL/2 fill pattern and puts the background back; the rules the
// fill entries share about opaque hatch backgrounds, merging and the colour a
// stroke takes from a brush.
#include "render/brushes.h"

#include <cstring>

#include "render/areas.h"
#include "render/cgs.h"
#include "render/cmdform.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/hatchfile.h"
#include "render/pdev.h"
#include "render/pens.h"

// Packs an engine brush into one block (header, top-down pattern rows, colour table) and later
// reads that block back to send the colours and pattern of a fill. A fill starts with
// bSetFillBrush, which fills the FILLBRUSH that the later calls read and stores the resolved hatch
// slot in the realization. The merge and opaque background tests read that slot, so they depend on
// this call having run. SendFillPattern follows it, and ResetFillBackground comes after the fill.
// bBrushStrokeColor needs only the brush and sends nothing.
#define BRUSH_COLORS_MAX 256  // colour table entries a realization keeps

// Bits per pixel of a pattern format, 0 for a format a brush cannot have.
static LONG BitsPerPixel(ULONG iFormat)
{
    switch (iFormat) {
    case BMF_1BPP:
        return 1;
    case BMF_4BPP:
        return 4;
    case BMF_8BPP:
        return 8;
    case BMF_16BPP:
        return 16;
    case BMF_24BPP:
        return 24;
    case BMF_32BPP:
        return 32;
    default:
        // Zero makes DrvRealizeBrush refuse the pattern, run-length formats included.
        return 0;
    }
}

// Bytes of one pattern row, padded to whole 32-bit words.
static inline uint64_t RowBytes(LONG cx, LONG bpp) { return ((uint64_t)cx * (uint64_t)bpp + 31) / 32 * 4; }

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch)
{
    if (!PdevFromSurface(psoTarget)) return FALSE;
    LONG cx = psoPattern ? psoPattern->sizlBitmap.cx : 0, cy = psoPattern ? psoPattern->sizlBitmap.cy : 0;
    ULONG iFormat = psoPattern ? psoPattern->iBitmapFormat : BMF_1BPP;
    uint64_t cbRow = 0, cbBits = 0;
    // Only pattern brushes store bits; for a hatch, cbBits stays 0 and the block is just the
    // header and colours.
    if (iHatch >= BRUSH_PATTERN_HATCH) {
        LONG bpp = BitsPerPixel(iFormat);
        if (!psoPattern || !psoPattern->pvScan0 || bpp == 0 || cx <= 0 || cy <= 0) return FALSE;
        cbRow = RowBytes(cx, bpp);
        // For positive LONG sizes this 64-bit product cannot wrap, so a huge pattern reaches the
        // BRUSH_BYTES_MAX test with its true size.
        cbBits = cbRow * (uint64_t)cy;
        if (psoPattern->lDelta == 0 && cy > 1) return FALSE;
    }
    ULONG cColors = 0;
    if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate)
        cColors = pxlo->cEntries < BRUSH_COLORS_MAX ? pxlo->cEntries : BRUSH_COLORS_MAX;
    uint64_t cb = BRUSH_HEADER_SIZE + cbBits + 4ull * cColors;
    if (cb > BRUSH_BYTES_MAX) return FALSE;
    DEVBRUSH* prb = (DEVBRUSH*)BRUSHOBJ_pvAllocRbrush(pbo, (ULONG)cb);
    if (!prb) return FALSE;
    std::memset(prb, 0, (size_t)cb);
    prb->cx = cx;
    prb->cy = cy;
    prb->iBitmapFormat = iFormat;
    // The copy below stores the rows top first whatever the source order, so the flag is set even
    // for a bottom-up source.
    prb->fjBitmap = psoPattern ? (ULONG)(psoPattern->fjBitmap | BMF_TOPDOWN) : BMF_TOPDOWN;
    prb->cColors = cColors;
    // Rows are whole 32-bit words, so the colour table keeps the alignment the header ends on.
    prb->offColors = (ULONG)(BRUSH_HEADER_SIZE + cbBits);
    prb->iHatch = iHatch;
    prb->iHatchSlot = iHatch;
    if (cbBits) {
        // Rows are copied top first, each only as far as the source row goes.
        LONG lDelta = psoPattern->lDelta;
        // The stride is negative for a bottom-up bitmap, so its magnitude limits the copy. A 1-bit
        // row 10 pixels wide takes 4 bytes here; from a source stride of 2 only 2 are copied and
        // the rest stay zero.
        uint64_t cbCopy = (uint64_t)(lDelta < 0 ? -(int64_t)lDelta : lDelta);
        uint64_t cbDst = RowBytes(cx, BitsPerPixel(iFormat));
        if (cbCopy > cbDst) cbCopy = cbDst;
        BYTE* pjDst = (BYTE*)prb + BRUSH_HEADER_SIZE;
        const BYTE* pjSrc = (const BYTE*)psoPattern->pvScan0;
        for (LONG y = 0; y < cy; y++) {
            std::memcpy(pjDst + (uint64_t)y * cbDst, pjSrc + (int64_t)y * lDelta, (size_t)cbCopy);
        }
    }
    if (cColors) std::memcpy((BYTE*)prb + prb->offColors, pxlo->pulXlate, cColors * sizeof(ULONG));
    return TRUE;
}

// The two colours of a realization: without a colour table (24- and 32-bit patterns) black and white.
static void BrushColors(const DEVBRUSH* prb, ULONG* pc0, ULONG* pc1)
{
    // A table with a single entry gives that entry and white.
    const ULONG* pulColors = (const ULONG*)((const BYTE*)prb + prb->offColors);
    *pc0 = prb->cColors > 0 ? pulColors[0] & 0x00FFFFFF : COLOR_BLACK;
    *pc1 = prb->cColors > 1 ? pulColors[1] & 0x00FFFFFF : COLOR_WHITE;
}

BOOL bSetFillBrush(PDEV* pdev, BRUSHOBJ* pbo, BOOL bBackWhite, FILLBRUSH* pfb)
{
    // A solid brush leaves prb null and both kind flags clear, which makes the pattern, merge and
    // background calls do nothing for it.
    std::memset(pfb, 0, sizeof *pfb);
    if (!pbo) return FALSE;
    if (pbo->iSolidColor != KV_NONSOLID_COLOR) {
        ULONG color = pbo->iSolidColor & 0x00FFFFFF;
        pfb->ulFore = color;
        return ps_setrgbcolor(pdev, &color);
    }
    // The engine calls DrvRealizeBrush from here when the brush has no realization yet.
    DEVBRUSH* prb = (DEVBRUSH*)BRUSHOBJ_pvGetRbrush(pbo);
    if (!prb) return FALSE;
    pfb->prb = prb;
    ULONG c0, c1;
    BrushColors(prb, &c0, &c1);
    if (prb->iHatch >= BRUSH_PATTERN_HATCH) {
        pfb->bPattern = TRUE;
        pfb->ulFore = c0;
        pfb->ulBack = bBackWhite ? COLOR_WHITE : c1;
        prb->iHatchSlot = prb->iHatch;
    } else {
        // A hatch takes its two colours the other way round from a pattern: entry 1 is the
        // foreground, entry 0 the background.
        pfb->bHatch = TRUE;
        pfb->ulFore = c1;
        pfb->ulBack = bBackWhite ? COLOR_WHITE : c0;
        ULONG style = prb->iHatch;
        // The foreground and style go in by address, so the slot is stored and the colours are
        // sent only after this call.
        const BYTE* pat = SetHatchBrushStyle(pdev, &pfb->ulFore, &style);
        prb->iHatchSlot = style;
        if (style >= HATCH_BUILTIN) pfb->pjUserHatch = pat;
    }
    // The setters get copies, so pfb keeps its colours whatever they do with the arguments.
    ULONG fore = pfb->ulFore, back = pfb->ulBack;
    if (!ps_setrgbcolor(pdev, &fore)) return FALSE;
    ps_setbkcolor(pdev, &back);
    return TRUE;
}

// The 8 x 8 fill pattern of a 1-bit brush: a smaller pattern is repeated, a larger one cut.
static void MakePattern8(const DEVBRUSH* prb, BYTE rows[PATTERN_ROWS * PATTERN_ROW_BYTES])
{
    std::memset(rows, 0, PATTERN_ROWS * PATTERN_ROW_BYTES);
    uint64_t cbRow = RowBytes(prb->cx, 1);
    const BYTE* pjBits = (const BYTE*)prb + BRUSH_HEADER_SIZE;
    for (LONG r = 0; r < PATTERN_ROWS; r++) {
        // The remainders repeat a small pattern: with cx 4, column 6 reads source column 2 (bit 5
        // of the byte) and sets 0x02. For a pattern wider than 8, only its first 8 columns are
        // read.
        const BYTE* pjRow = pjBits + (uint64_t)(r % prb->cy) * cbRow;
        BYTE b = 0;
        for (LONG x = 0; x < 8; x++) {
            LONG sx = x % prb->cx;
            if ((pjRow[sx / 8] >> (7 - sx % 8)) & 1) b |= (BYTE)(0x80 >> x);
        }
        // Only the first byte of each output row carries pixels; the others keep the zero from the
        // clearing above.
        rows[r * PATTERN_ROW_BYTES] = b;
    }
}

void SendFillPattern(PDEV* pdev, const FILLBRUSH* pfb, LONG cMax, BOOL bExact)
{
    const DEVBRUSH* prb = pfb->prb;
    if (!prb) return;
    if (pfb->bPattern) {
        // The size test also keeps MakePattern8 from taking a remainder by zero.
        if (CommandForm(pdev) != CMDFORM_HPGL2 || prb->iBitmapFormat != BMF_1BPP || prb->cx < 1 || prb->cy < 1) return;
        // With cMax 32, a 16 x 8 pattern is sent when bExact is FALSE and skipped when it is TRUE.
        if (bExact ? (prb->cx != cMax || prb->cy != cMax) : (prb->cx > cMax || prb->cy > cMax)) return;
        BYTE rows[PATTERN_ROWS * PATTERN_ROW_BYTES];
        MakePattern8(prb, rows);
        pdev->cgs.flDraw |= CGS_FLDRAW_PATTERN;
        ps_setpattern(pdev, rows);
    } else if (pfb->pjUserHatch) {
        pdev->cgs.flDraw |= CGS_FLDRAW_PATTERN;
        ps_setuserhatch(pdev, pfb->pjUserHatch);
    }
}

void ResetFillBackground(PDEV* pdev, const FILLBRUSH* pfb)
{
    // A solid brush never changed the background, so there is nothing to restore.
    if (!pfb->prb) return;
    ULONG white = COLOR_WHITE;
    ps_setbkcolor(pdev, &white);
}

BOOL bOpaqueHatchBackground(const PDEV* pdev, const FILLBRUSH* pfb, BOOL bBackNop)
{
    // prb is read only after bHatch holds, and bSetFillBrush sets bHatch only with a realization
    // in hand.
    return CommandForm(pdev) == CMDFORM_HPGL2 && !IsPenless(Family(pdev)) && pfb->bHatch &&
           pfb->prb->iHatchSlot < HATCH_BUILTIN && !bBackNop;
}

BOOL bMergeFill(const PDEV* pdev, const FILLBRUSH* pfb, BOOL bBackNop)
{
    if (!pfb->bHatch) return FALSE;
    ULONG slot = pfb->prb->iHatchSlot;
    return (slot >= HATCH_BUILTIN && bBackNop) || (Family(pdev) == FAMILY_PJL10 && slot < HATCH_BUILTIN);
}

LONG FillMergeRop(const PDEV* pdev, const FILLBRUSH* pfb, MIX mix)
{
    // The mix holds the background operation in its second byte and the foreground in its lowest.
    // For 0x0B0D the background is 11, no operation: a user hatch gives 9 (mask pen), a solid
    // brush gives 13.
    return bMergeFill(pdev, pfb, ((mix >> 8) & 0xFF) == ROP2_NOP_BACK) ? ROP2_MASKPEN : (LONG)(mix & 0xFF);
}

// Picks the same table entries as bSetFillBrush, but without the hatch style step. On FALSE,
// *pcolor is left untouched.
BOOL bBrushStrokeColor(BRUSHOBJ* pbo, ULONG* pcolor)
{
    if (!pbo) return FALSE;
    if (pbo->iSolidColor != KV_NONSOLID_COLOR) {
        *pcolor = pbo->iSolidColor & 0x00FFFFFF;
        return TRUE;
    }
    const DEVBRUSH* prb = (const DEVBRUSH*)BRUSHOBJ_pvGetRbrush(pbo);
    if (!prb) return FALSE;
    ULONG c0, c1;
    BrushColors(prb, &c0, &c1);
    *pcolor = prb->iHatch >= BRUSH_PATTERN_HATCH ? c0 : c1;
    return TRUE;
}
