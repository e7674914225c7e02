// Capability filters: which paper class, resolution class and copy support a
// settings record has, whether its paper may be turned, and default pen
// colours. The filters read a context record that each layout fills; the NT
// entry points fill it from the NT record.
#include "lib/filters.h"

#include "lib/family.h"
#include "lib/modeldb.h"
#include "lib/solvane.h"

// Reduces a settings record to a FILTERCTX and classifies it with switches on the device family.
// The NT entry points at the end build the context on their stack, look up the model row and call
// the matching Ctx function, so the rules themselves never touch a record layout. Only the
// resolution filter changes its context, and those changes reach the record only when
// StoreFilterResults runs afterwards. GetDefaultColor stands apart as a plain table lookup.
void FillFilterContext(FILTERCTX* c, const DEVMODEW* pub, const DRIVEREXTRA* pdx, const DEVICE_INFO* row)
{
    const DWORD f = pdx->OptionFlags;
    c->Family = pdx->DeviceFamily;
    c->Row = row;
    c->RasterModes = (f & OF_RASTER_MODES) != 0;
    c->Binary = (f & OF_Binary) != 0;
    c->Hpgl2 = (f & OF_HPGL2) != 0;
    c->LongPlot = (f & OF_LongPlot) != 0;
    c->RasterCopies = (f & OF_RasterCopies) != 0;
    c->PaperMarginSelect = (f & OF_PaperMarginSelect) != 0;
    c->Flat = (f & OF_Flat) != 0;
    c->CutPaper = pdx->PaperSource == SOURCE_CUT;
    c->PaperMargin = pdx->PaperMargin;
    c->PrintMethod = pdx->PrintMethod;
    c->PrintQuality = pdx->PrintQuality;
    c->OutputMode = pdx->OutputMode;
    c->CutterMode = pdx->CutterMode;
    c->PaperCode = pub->dmPaperSize;
    c->Resolution = pub->dmPrintQuality;
    c->RasterResolution = pdx->RasterResolution;
    // Both flags have to start false, because the context comes uninitialised from the caller's
    // stack and StoreFilterResults trusts them.
    c->ResolutionSet = FALSE;
    c->RasterResolutionSet = FALSE;
    // No characters are copied: the context borrows the name from the record, so the record must
    // outlive it.
    c->SolvaneFile = pdx->IccProfileName;
    c->cchSolvaneFile = MAX_PATH;
}

// Run this after GetValidResolutionFlagCtx on the same context. Fields the filter did not flag
// stay as they are in the record.
void StoreFilterResults(const FILTERCTX* c, DEVMODEW* pub, DRIVEREXTRA* pdx)
{
    if (c->ResolutionSet) pub->dmPrintQuality = c->Resolution;
    if (c->RasterResolutionSet) pdx->RasterResolution = c->RasterResolution;
}

// Builds a 16-bit class and shifts it into the upper half, where paper table keys carry theirs.
// Any PaperMargin other than 0 counts the same here, so 1 and 2 give one class.
DWORD GetValidFormFlagCtx(const FILTERCTX* c)
{
    DWORD family = c->Family;
    BOOL noMargin = c->PaperMargin == 0;  // "Normal" margins
    BOOL cut = c->CutPaper;
    DWORD cls;

    switch (family) {
    // This family goes by PrintMethod and ignores the paper source.
    case FAMILY_PJL7:
        if (noMargin)
            cls = c->PrintMethod == 0 ? 0x5400 : 0x9400;
        else
            cls = c->PrintMethod == 0 ? 0x6400 : 0xA400;
        break;
    case FAMILY_PJL10:
    case FAMILY_PJL16:
        if (noMargin)
            cls = cut ? 0x5800 : 0x9800;
        else
            cls = cut ? 0x6800 : 0xA800;
        break;
    case FAMILY_INKJET:
    case FAMILY_INKJET9:
    case FAMILY_RTL:
        if (noMargin)
            cls = cut ? 0x5000 : 0x9000;
        else
            cls = cut ? 0x6000 : 0xA000;
        break;
    case FAMILY_TIFF:
        cls = 0x0040;
        break;
    case FAMILY_SOLVANE:
        if (noMargin)
            cls = cut ? 0x5001 : 0x9001;
        else
            cls = cut ? 0x6001 : 0xA001;
        break;
    // OutputMode 2 lands in different groups by paper source: with margin 0 and CutterMode 1 it
    // gives 0x5102 on cut paper but 0x9082 otherwise. Without cut paper, both modes must be 1 or 2
    // to reach the 0x9082 pair.
    case FAMILY_PRINTCUT19:
        if (cut) {
            if (c->OutputMode != 2)
                cls = noMargin ? 0x5082 : 0x6082;
            else
                cls = noMargin ? 0x5102 : 0x6102;
        } else if ((c->OutputMode == 1 || c->OutputMode == 2) && (c->CutterMode == 1 || c->CutterMode == 2)) {
            cls = noMargin ? 0x9082 : 0xA082;
        } else {
            cls = noMargin ? 0x9102 : 0xA102;
        }
        break;
    // OutputMode counts only when PaperMargin is not 0.
    case FAMILY_PRINTCUT20:
        if (noMargin)
            cls = cut ? 0x4014 : 0x8014;
        else if (c->OutputMode != 1)
            cls = cut ? 0x4024 : 0x8024;
        else
            cls = cut ? 0x4044 : 0x8044;
        break;
    // CutterMode counts only when PaperMargin is 0.
    case FAMILY_PENLESS21:
    case FAMILY_PENLESS22:
        if (!noMargin)
            cls = 0x0048;
        else
            cls = c->CutterMode != 2 ? 0x0018 : 0x0028;
        break;
    case FAMILY_PENLESS:
    case FAMILY_PENLESS_SO:
        cls = (!c->PaperMarginSelect || !noMargin) ? 0x0200 : 0x0210;
        break;
    // The remaining families go by the Flat option, not by the paper source.
    default: {
        BOOL flat = c->Flat;
        if (noMargin)
            cls = flat ? 0x0110 : 0x0090;
        else
            cls = flat ? 0x0040 : 0x0020;
        break;
    }
    }
    // For example, 0x5082 becomes 0x50820000, leaving the low half free for a paper code.
    return cls << 16;
}

// Vector settings return early and change nothing. In raster modes FAMILY_SOLVANE and
// FAMILY_PRINTCUT19 also leave a RasterResolution in the context for the caller to store.
DWORD GetValidResolutionFlagCtx(FILTERCTX* c)
{
    DWORD family = c->Family;
    WORD pm = c->PrintMethod;
    WORD pq = c->PrintQuality;

    if (!c->RasterModes) {
        switch (family) {
        case FAMILY_PJL7:
        case FAMILY_PJL10:
        case FAMILY_PJL16:
            return RESO_CLASS_PJL_VECTOR;
        case FAMILY_PRINTCUT19:
            return RESO_CLASS_1200;
        case FAMILY_PRINTCUT20:
            return RESO_CLASS_300;
        case FAMILY_INKJET:
        case FAMILY_INKJET9:
            return RESO_CLASS_INKJET_VECTOR;
        case FAMILY_COORD5080:
            return RESO_CLASS_5080;
        default:
            // Binary is tested first, so it wins when Hpgl2 is set as well.
            if (c->Binary) return RESO_CLASS_BINARY;
            if (c->Hpgl2) return RESO_CLASS_HPGL2;
            return RESO_CLASS_NATIVE;
        }
    }

    switch (family) {
    case FAMILY_PJL7:
    case FAMILY_PJL10:
        return RESO_CLASS_PJL_RASTER;
    case FAMILY_PJL16:
        // PrintQuality 3 alone is not enough; with PrintMethod 0 the ordinary raster class
        // applies.
        return (pm != 0 && pq == 3) ? RESO_CLASS_PJL_720 : RESO_CLASS_PJL_RASTER;
    case FAMILY_INKJET:
    case FAMILY_INKJET9:
    case FAMILY_RTL:
    case FAMILY_PRINTCUT20:
        return RESO_CLASS_300;
    case FAMILY_TIFF:
        return RESO_CLASS_TIFF;
    case FAMILY_SOLVANE: {
        DWORD r = 300;
        // PrintQuality 0 means 300 without consulting the file, and Resolution stays untouched.
        if (pq != 0) {
            r = c->SolvaneFile ? (DWORD)GetResolutionFromSolvane(c->SolvaneFile, c->cchSolvaneFile, pq) : 0;
            // A null file name and a lookup that yields 0 end here alike; both resolutions are
            // then set to 300 so that they agree.
            if (r == 0) {  // no file
                r = 300;
                c->Resolution = 300;
                c->ResolutionSet = TRUE;
            }
        }
        c->RasterResolution = (WORD)r;
        c->RasterResolutionSet = TRUE;
        // Only 600 has a class of its own here. A lookup result of 400 would be stored as
        // RasterResolution 400 yet classed with 300.
        return r == 600 ? RESO_CLASS_600 : RESO_CLASS_300;
    }
    case FAMILY_PRINTCUT19: {
        // PrintQuality 3 gives 1200 only with a nonzero PrintMethod; with PrintMethod 0 it gives
        // 600, like other nonzero qualities.
        WORD r = (pm != 0 && pq == 3) ? 1200 : (pq != 0 ? 600 : 300);
        c->RasterResolution = r;
        c->RasterResolutionSet = TRUE;
        if (r == 1200) return RESO_CLASS_1200;
        if (r == 300) return RESO_CLASS_300;
        return RESO_CLASS_600;
    }
    default:
        return c->Hpgl2 ? RESO_CLASS_HPGL2_RASTER : RESO_CLASS_RASTER;
    }
}

// Row must not be null for the penless, inkjet and PJL families, whose answers read it. The other
// cases never look at it.
LONG GetValidCopyFlagCtx(const FILTERCTX* c)
{
    const DEVICE_INFO* row = c->Row;
    if (IsPenless(c->Family)) {
        // The model's limit comes before the options, so no option setting can override
        // COPY_NEVER.
        if (row->BinaryClass == 0) return COPY_NEVER;
        if (!c->Binary) return COPY_NOT_SETTABLE;
        // Raster output needs RasterCopies on top of Binary; vector output needs Binary alone.
        if (c->RasterModes) return c->RasterCopies ? COPY_SETTABLE : COPY_NOT_SETTABLE;
        return COPY_SETTABLE;
    }
    switch (c->Family) {
    case FAMILY_INKJET:
    case FAMILY_INKJET9:
    case FAMILY_PJL7:
    case FAMILY_PJL10:
    case FAMILY_PJL16:
        if (row->PaperFeedClass == 4) return COPY_NEVER;
        return (c->RasterModes || c->LongPlot) ? COPY_NOT_SETTABLE : COPY_SETTABLE;
    case FAMILY_RTL:
    case FAMILY_SOLVANE:
    case FAMILY_PRINTCUT19:
    case FAMILY_PRINTCUT20:
        return COPY_NEVER;
    default:
        return COPY_UNDECIDED;
    }
}

BOOL IsNotRotatePaperSizeCtx(const FILTERCTX* c)
{
    SHORT code = c->PaperCode;
    // These three sheets are the common set; each family below widens, narrows or ignores it.
    BOOL fixedSheet = code == PAPER_ISO_A4 || code == PAPER_DIN_A4 || code == PAPER_ANSI_A;

    if (!c->CutPaper) return FALSE;
    switch (c->Family) {
    case FAMILY_PJL7:
        return fixedSheet || code == PAPER_ISO_B4;
    case FAMILY_PJL10:
    case FAMILY_PJL16:
        return fixedSheet;
    case FAMILY_CUTTER:
    case FAMILY_PENLESS:
    case FAMILY_PENLESS_SO:
    case FAMILY_INKJET:
    case FAMILY_RTL:
    case FAMILY_INKJET9:
    case FAMILY_TIFF:
    case FAMILY_SOLVANE:
    case FAMILY_PRINTCUT19:
    case FAMILY_PRINTCUT20:
    case FAMILY_PENLESS21:
    case FAMILY_PENLESS22:
        return FALSE;
    default:
        // Other families hold the three sheets fixed only while Flat is off.
        return fixedSheet && !c->Flat;
    }
}

DWORD GetValidFormFlag(const DRIVERDEVMODE* pdm)
{
    const DRIVEREXTRA* pdx = DevmodeExtra(pdm);
    FILTERCTX c;
    FillFilterContext(&c, &pdm->dmPublic, pdx, GetDeviceInfo(pdx->ModelIndex));
    return GetValidFormFlagCtx(&c);
}

// Not a pure query: the store after the filter may change the record, so settings read before this
// call can be stale after it.
DWORD GetValidResolutionFlag(DRIVERDEVMODE* pdm)
{
    DRIVEREXTRA* pdx = DevmodeExtra(pdm);
    FILTERCTX c;
    FillFilterContext(&c, &pdm->dmPublic, pdx, GetDeviceInfo(pdx->ModelIndex));
    const DWORD cls = GetValidResolutionFlagCtx(&c);
    StoreFilterResults(&c, &pdm->dmPublic, pdx);
    return cls;
}

// Lets a caller that already holds the model row pass it in, without the ModelIndex lookup.
LONG GetValidCopyFlagRow(const DRIVERDEVMODE* pdm, const DEVICE_INFO* row)
{
    FILTERCTX c;
    FillFilterContext(&c, &pdm->dmPublic, DevmodeExtra(pdm), row);
    return GetValidCopyFlagCtx(&c);
}

LONG GetValidCopyFlag(const DRIVERDEVMODE* pdm)
{
    return GetValidCopyFlagRow(pdm, GetDeviceInfo(DevmodeExtra(pdm)->ModelIndex));
}

BOOL IsNotRotatePaperSize(const DRIVERDEVMODE* pdm)
{
    // fixed NT offsets, whatever dmSize says
    FILTERCTX c;
    FillFilterContext(&c, &pdm->dmPublic, &pdm->dmExtra, GetDeviceInfo(pdm->dmExtra.ModelIndex));
    return IsNotRotatePaperSizeCtx(&c);
}

COLORREF GetDefaultColor(ULONG pen)
{
    // Pens count from 1, so pen 1 reads ColorTable[0]. Pen 0 must be rejected first, since the
    // unsigned pen - 1 would wrap to a huge index.
    if (pen < 1 || pen > KV_COLOR_TABLE_PENS) return 0;
    return ColorTable[pen - 1];
}
