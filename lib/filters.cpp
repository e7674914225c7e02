// Capability filters: which paper class, resolution class and copy support a
// settings record has, whether its paper may be turned, and default pen colours.
#include "lib/filters.h"

#include "lib/modeldb.h"
#include "lib/solvane.h"

DWORD GetValidFormFlag(const DRIVERDEVMODE* pdm)
{
    const DRIVEREXTRA* pdx = DevmodeExtra(pdm);
    DWORD family = pdx->DeviceFamily;
    BOOL noMargin = pdx->PaperMargin == 0;  // "Normal" margins
    BOOL cut = pdx->PaperSource == SOURCE_CUT;
    DWORD cls;

    switch (family) {
    case 7:
        if (noMargin)
            cls = pdx->PrintMethod == 0 ? 0x5400 : 0x9400;
        else
            cls = pdx->PrintMethod == 0 ? 0x6400 : 0xA400;
        break;
    case 10:
    case 16:
        if (noMargin)
            cls = cut ? 0x5800 : 0x9800;
        else
            cls = cut ? 0x6800 : 0xA800;
        break;
    case 4:
    case 9:
    case 6:
        if (noMargin)
            cls = cut ? 0x5000 : 0x9000;
        else
            cls = cut ? 0x6000 : 0xA000;
        break;
    case 14:
        cls = 0x0040;
        break;
    case 15:
        if (noMargin)
            cls = cut ? 0x5001 : 0x9001;
        else
            cls = cut ? 0x6001 : 0xA001;
        break;
    case 19:
        if (cut) {
            if (pdx->OutputMode != 2)
                cls = noMargin ? 0x5082 : 0x6082;
            else
                cls = noMargin ? 0x5102 : 0x6102;
        } else if ((pdx->OutputMode == 1 || pdx->OutputMode == 2) && (pdx->CutterMode == 1 || pdx->CutterMode == 2)) {
            cls = noMargin ? 0x9082 : 0xA082;
        } else {
            cls = noMargin ? 0x9102 : 0xA102;
        }
        break;
    case 20:
        if (noMargin)
            cls = cut ? 0x4014 : 0x8014;
        else if (pdx->OutputMode != 1)
            cls = cut ? 0x4024 : 0x8024;
        else
            cls = cut ? 0x4044 : 0x8044;
        break;
    case 21:
    case 22:
        if (!noMargin)
            cls = 0x0048;
        else
            cls = pdx->CutterMode != 2 ? 0x0018 : 0x0028;
        break;
    case 2:
    case 3:
        cls = (!(pdx->OptionFlags & OF_PaperMarginSelect) || !noMargin) ? 0x0200 : 0x0210;
        break;
    default: {
        BOOL flat = (pdx->OptionFlags & OF_Flat) != 0;
        if (noMargin)
            cls = flat ? 0x0110 : 0x0090;
        else
            cls = flat ? 0x0040 : 0x0020;
        break;
    }
    }
    return cls << 16;
}

DWORD GetValidResolutionFlag(DRIVERDEVMODE* pdm)
{
    DRIVEREXTRA* pdx = DevmodeExtra(pdm);
    DWORD family = pdx->DeviceFamily;
    DWORD flags = pdx->OptionFlags;
    WORD pm = pdx->PrintMethod;
    WORD pq = pdx->PrintQuality;

    if (!(flags & OF_RASTER_MODES)) {
        switch (family) {
        case 7:
        case 10:
        case 16:
            return RESO_CLASS_PJL_VECTOR;
        case 19:
            return RESO_CLASS_1200;
        case 20:
            return RESO_CLASS_300;
        case 4:
        case 9:
            return RESO_CLASS_INKJET_VECTOR;
        case 5:
            return RESO_CLASS_5080;
        default:
            if (flags & OF_Binary) return RESO_CLASS_BINARY;
            if (flags & OF_HPGL2) return RESO_CLASS_HPGL2;
            return RESO_CLASS_NATIVE;
        }
    }

    switch (family) {
    case 7:
    case 10:
        return RESO_CLASS_PJL_RASTER;
    case 16:
        return (pm != 0 && pq == 3) ? RESO_CLASS_PJL_720 : RESO_CLASS_PJL_RASTER;
    case 4:
    case 9:
    case 6:
    case 20:
        return RESO_CLASS_300;
    case 14:
        return RESO_CLASS_TIFF;
    case 15: {
        DWORD r = 300;
        if (pq != 0) {
            r = (DWORD)GetResolutionFromSolvane(pdx->IccProfileName, MAX_PATH, pdx->PrintQuality);  // 0: no file
            if (r == 0) {
                r = 300;
                pdm->dmPublic.dmPrintQuality = 300;
            }
        }
        pdx->RasterResolution = (WORD)r;
        return r == 600 ? RESO_CLASS_600 : RESO_CLASS_300;
    }
    case 19: {
        WORD r = (pm != 0 && pq == 3) ? 1200 : (pq != 0 ? 600 : 300);
        pdx->RasterResolution = r;
        if (r == 1200) return RESO_CLASS_1200;
        if (r == 300) return RESO_CLASS_300;
        return RESO_CLASS_600;
    }
    default:
        return (flags & OF_HPGL2) ? RESO_CLASS_HPGL2_RASTER : RESO_CLASS_RASTER;
    }
}

LONG GetValidCopyFlag(const DRIVERDEVMODE* pdm)
{
    const DRIVEREXTRA* pdx = DevmodeExtra(pdm);
    const DEVICE_INFO* row = GetDeviceInfo(pdx->ModelIndex);
    DWORD flags = pdx->OptionFlags;

    switch (pdx->DeviceFamily) {
    case 2:
    case 3:
    case 21:
    case 22:
        if (row->BinaryClass == 0) return COPY_NEVER;
        if (!(flags & OF_Binary)) return COPY_NOT_SETTABLE;
        if (flags & OF_RASTER_MODES) return (flags & OF_RasterCopies) ? COPY_SETTABLE : COPY_NOT_SETTABLE;
        return COPY_SETTABLE;
    case 4:
    case 9:
    case 7:
    case 10:
    case 16:
        if (row->PaperFeedClass == 4) return COPY_NEVER;
        return (flags & (OF_RASTER_MODES | OF_LongPlot)) ? COPY_NOT_SETTABLE : COPY_SETTABLE;
    case 6:
    case 15:
    case 19:
    case 20:
        return COPY_NEVER;
    default:
        return COPY_UNDECIDED;
    }
}

BOOL IsNotRotatePaperSize(const DRIVERDEVMODE* pdm)
{
    // fixed NT offsets, whatever dmSize says
    const DRIVEREXTRA* pdx = &pdm->dmExtra;
    SHORT code = pdm->dmPublic.dmPaperSize;
    BOOL fixedSheet = code == PAPER_ISO_A4 || code == PAPER_DIN_A4 || code == PAPER_ANSI_A;

    if (pdx->PaperSource != SOURCE_CUT) return FALSE;
    switch (pdx->DeviceFamily) {
    case 7:
        return fixedSheet || code == PAPER_ISO_B4;
    case 10:
    case 16:
        return fixedSheet;
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 9:
    case 14:
    case 15:
    case 19:
    case 20:
    case 21:
    case 22:
        return FALSE;
    default:
        return fixedSheet && !(pdx->OptionFlags & OF_Flat);
    }
}

COLORREF GetDefaultColor(ULONG pen)
{
    if (pen < 1 || pen > KV_COLOR_TABLE_PENS) return 0;
    return ColorTable[pen - 1];
}
