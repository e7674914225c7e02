// Pens and colours: pen choice by colour and width on pen plotters with the
// select, speed and force commands, the HP-GL/2 pen-1 definition, the HP-GL/2
// background colour and the transparency switch.
#include "render/pens.h"

#include "lib/devmode.h"
#include "render/cmdform.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pdev.h"

#define SPEED_OFFSET 100  // a non-zero pen speed is sent as speed + 100
#define MONO_COLOR 0      // PrintMethod 0 is colour, everything else monochrome

// Channels of a 0x00RRGGBB colour and of a 0x00BBGGRR COLORREF.
static inline LONG RedOf(ULONG rgb) { return (LONG)((rgb >> 16) & 0xFF); }
static inline LONG GreenOf(ULONG rgb) { return (LONG)((rgb >> 8) & 0xFF); }
static inline LONG BlueOf(ULONG rgb) { return (LONG)(rgb & 0xFF); }

static inline ULONG RgbOfColorref(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// One channel against its tolerance: -1 when outside, else the absolute difference.
static inline LONG ChannelDiff(LONG want, LONG have, LONG tol)
{
    if (have < want - tol || have > want + tol) return -1;
    return have > want ? have - want : want - have;
}

SHORT CheckRGBRange(const PDEV* pdev, ULONG rgb, ULONG colorref)
{
    LONG tol = pdev->dm.dmExtra.ColorRange;
    LONG r = ChannelDiff(RedOf(rgb), (LONG)(colorref & 0xFF), tol);
    LONG g = ChannelDiff(GreenOf(rgb), (LONG)((colorref >> 8) & 0xFF), tol);
    LONG b = ChannelDiff(BlueOf(rgb), (LONG)((colorref >> 16) & 0xFF), tol);
    if (r < 0 || g < 0 || b < 0) return -1;
    return (SHORT)(r + g + b);
}

ULONG GreyOf(ULONG rgb)
{
    ULONG grey = (ULONG)(2 * BlueOf(rgb) + 9 * GreenOf(rgb) + 5 * RedOf(rgb)) / 16;
    return (grey << 16) | (grey << 8) | grey;
}

// The first entry of the first count pens with the smallest colour distance, or -1.
static LONG iNearestPen(const PDEV* pdev, ULONG rgb, LONG count, BOOL bSkipUnnumbered)
{
    const PENENTRY* pens = pdev->dm.dmExtra.Pens;
    LONG best = -1;
    LONG bestDiff = 0;
    for (LONG i = 0; i < count; i++) {
        if (bSkipUnnumbered && (pens[i].PenNumber & ~PEN_OFF) == 0) continue;
        LONG d = CheckRGBRange(pdev, rgb, pens[i].Color);
        if (d < 0) continue;
        if (best < 0 || d < bestDiff) {
            best = i;
            bestDiff = d;
        }
    }
    return best;
}

BOOL ps_setrgbcolor(PDEV* pdev, const ULONG* pcolor)
{
    ULONG color = *pcolor;
    LONG penWidth = 0;
    if (CommandForm(pdev) == CMDFORM_HPGL2) {
        const DRIVEREXTRA* px = &pdev->dm.dmExtra;
        LONG count = px->PenCount < KV_MAX_PENS ? px->PenCount : KV_MAX_PENS;
        if ((px->PrintQuality <= 5 || IsPenless(px->DeviceFamily)) && count > 0) {
            LONG i = iNearestPen(pdev, color, count, FALSE);
            if (i >= 0) {
                if (px->Pens[i].PenNumber & PEN_OFF) return FALSE;
                color = RgbOfColorref((COLORREF)px->Pens[i].Speed);
                penWidth = px->Pens[i].Width;
            }
        }
    }
    pdev->cgs.ulColor = color;
    pdev->cgs.lPenWidth = penWidth;
    return TRUE;
}

// The requested width after the AdjustWidth divisor of the resolution.
static LONG AdjustedWidth(const PDEV* pdev)
{
    LONG w = pdev->cgs.lWidth;
    if (w > 10 && (Flags(pdev) & OF_AdjustWidth)) {
        switch (pdev->lResolution) {
        case 400:
        case 508:
            w /= 2;
            break;
        case 1016:
            w /= 4;
            break;
        case 1693:
            w /= 7;
            break;
        case 2540:
            w /= 10;
            break;
        default:
            break;
        }
    }
    return w;
}

// The pen cache slot of a pen number, or -1 for pens without a cache.
static inline LONG PenSlot(ULONG pen) { return (pen >= 1 && pen <= CGS_PEN_CACHE) ? (LONG)pen - 1 : -1; }

// Native pen choice and the select, speed and force commands.
static BOOL bNativeNewPen(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    CGS* pcgs = &pdev->cgs;
    const PENENTRY* pens = px->Pens;

    // Candidates: the numbered entries at the smallest colour distance, in table order.
    LONG bestDiff = -1;
    for (LONG i = 0; i < KV_MAX_PENS; i++) {
        if ((pens[i].PenNumber & ~PEN_OFF) == 0) continue;
        LONG d = CheckRGBRange(pdev, pcgs->ulColor, pens[i].Color);
        if (d >= 0 && (bestDiff < 0 || d < bestDiff)) bestDiff = d;
    }
    LONG chosen = -1;
    if (bestDiff >= 0) {
        LONG w = AdjustedWidth(pdev);
        int64_t nearest = 0;
        for (LONG i = 0; i < KV_MAX_PENS; i++) {
            if ((pens[i].PenNumber & ~PEN_OFF) == 0) continue;
            if (CheckRGBRange(pdev, pcgs->ulColor, pens[i].Color) != bestDiff) continue;
            int64_t dist = (int64_t)pens[i].Width - w;
            if (dist < 0) dist = -dist;
            if (dist == 0) {
                chosen = i;
                break;
            }
            if (chosen < 0 || dist < nearest) {
                chosen = i;
                nearest = dist;
            }
        }
    }

    ULONG pen;
    LONG speed = 0, force = 0, quality = 0;
    if (chosen >= 0) {
        if (pens[chosen].PenNumber & PEN_OFF) return FALSE;
        pen = pens[chosen].PenNumber & ~PEN_OFF;
        speed = pens[chosen].Speed ? pens[chosen].Speed + SPEED_OFFSET : 0;
        force = pens[chosen].Force;
        quality = pens[chosen].Quality;
        pcgs->lWidthSent = pens[chosen].Width;
    } else {
        if (!(px->OptionFlags & OF_DefaultPenSet)) return FALSE;
        pen = px->DefaultPen;
        pcgs->lWidthSent = px->DefaultPenWidth;
        if (pen == 0) return FALSE;
    }

    // Cutter pen: the first play of the page refuses it, the second play every other pen.
    if ((px->OptionFlags & OF_CutterPenAvailable) && (px->OptionFlags & OF_CutterPenSet)) {
        BOOL bCutter = pen == px->CutterPen;
        if (pdev->iBand == 0 ? bCutter : !bCutter) return FALSE;
    }

    BOOL bSelected = FALSE;
    if (pen != pcgs->ulPenSent) {
        if (CommandForm(pdev) == CMDFORM_BINARY) {
            BYTE ab[2] = {OP_PEN_SELECT, (BYTE)pen};
            pswrite(pdev, ab, 2);
        } else {
            psprintf(pdev, "J%d,", (int)pen);
        }
        pcgs->ulPenSent = pen;
        bSelected = TRUE;
    }
    if (IsPenless(px->DeviceFamily)) return TRUE;

    // Pens 1-10 are cached; the others get speed and force whenever they are selected.
    LONG slot = PenSlot(pen);
    if (slot >= 0 ? pcgs->awSpeed[slot] != speed : bSelected) {
        psprintf(pdev, "!%d,%d,\x03", (int)speed, (int)pen);
        if (slot >= 0) pcgs->awSpeed[slot] = (SHORT)speed;
    }
    if (px->DeviceFamily == FAMILY_CUTTER && force != 0 && quality != 0) {
        BOOL bDiffer = slot >= 0 ? (pcgs->awForce[slot] != force || pcgs->awQuality[slot] != quality) : bSelected;
        if (bDiffer) {
            psprintf(pdev, "*%d,%d,%d\x03", (int)quality, (int)force, (int)pen);
            if (slot >= 0) {
                pcgs->awForce[slot] = (SHORT)force;
                pcgs->awQuality[slot] = (SHORT)quality;
            }
        }
    }
    return TRUE;
}

// The colour an HP-GL/2 device of this family and method draws for rgb.
static ULONG Hpgl2Color(const PDEV* pdev, ULONG rgb)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    BOOL mono = px->PrintMethod != MONO_COLOR;
    ULONG family = px->DeviceFamily;
    if (family == FAMILY_PJL7 && mono) rgb = GreyOf(rgb);
    if (IsPjlFamily(family) && mono && !(px->OptionFlags & OF_Halftone)) {
        if (rgb != COLOR_WHITE) rgb = 0;
    }
    return rgb;
}

// HP-GL/2: pen 1 redefined by width (PW) and colour (PC1, SP1).
static BOOL bHpgl2NewPen(PDEV* pdev)
{
    CGS* pcgs = &pdev->cgs;
    BOOL bWidthChanged = FALSE;
    if (pcgs->lWidthSent != pcgs->lWidth) {
        LONG rasterDpi = pdev->RasterDpi > 0 ? pdev->RasterDpi : pdev->lResolution;
        FLOATOBJ f;
        FLOATOBJ_SetLong(&f, pcgs->lWidth);
        FLOATOBJ_MulLong(&f, pdev->RasterScale);
        FLOATOBJ_MulLong(&f, pdev->lResolution);
        if (rasterDpi > 0) FLOATOBJ_DivLong(&f, rasterDpi);
        FLOATOBJ_DivLong(&f, 100);
        LONG w = FLOATOBJ_GetLong(&f);
        LONG wmin = FamilyTraits(Family(pdev))->sMinPenWidth;
        if (w < wmin) w = wmin;
        psputs(pdev, "PW");
        psputfix001(pdev, 1, w);
        psputs(pdev, ",1;");
        pcgs->lWidthSent = pcgs->lWidth;
        bWidthChanged = TRUE;
    }
    ULONG rgb = Hpgl2Color(pdev, pcgs->ulColor);
    if (rgb != pcgs->ulPenSent || bWidthChanged) {
        psprintf(pdev, "PC1,%d,%d,%d;SP1;", (int)RedOf(rgb), (int)GreenOf(rgb), (int)BlueOf(rgb));
        pcgs->ulPenSent = rgb;
    }
    return TRUE;
}

BOOL ps_setnewpen(PDEV* pdev)
{
    if (CommandForm(pdev) == CMDFORM_HPGL2) return bHpgl2NewPen(pdev);
    return bNativeNewPen(pdev);
}

void ps_setbkcolor(PDEV* pdev, const ULONG* pcolor)
{
    if (CommandForm(pdev) != CMDFORM_HPGL2) return;
    ULONG rgb = Hpgl2Color(pdev, *pcolor);
    if (rgb == pdev->cgs.ulBkColor) return;
    psprintf(pdev, "PC0,%d,%d,%d;", (int)RedOf(rgb), (int)GreenOf(rgb), (int)BlueOf(rgb));
    ULONG family = Family(pdev);
    if (!IsPenless(family) && family != FAMILY_PJL16) psputs(pdev, "PW1,0;");
    pdev->cgs.ulBkColor = rgb;
}

void ps_transparencymode(PDEV* pdev, BOOL on) { psputs(pdev, on ? "TR1;" : "TR0;"); }
