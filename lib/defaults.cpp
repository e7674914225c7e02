// Default settings of a model: the whole record (SetDefaultDevMode), the eight
// setting groups (get_defaults) and the fallback for an unusable print setting
// file (bNotIccFileSetDefault). Whether the colour group names a default
// print setting file is the build's choice (kvsys.h): the rendering build names none.
#include "lib/defaults.h"

#include <cstring>

#include "lib/family.h"
#include "lib/filters.h"
#include "lib/forms.h"
#include "lib/kvstring.h"
#include "lib/kvsys.h"
#include "lib/modeldb.h"
#include "lib/solvane.h"

namespace {

// Writes default values into a caller's settings record, one setting group per call. Control
// enters through get_defaults or get_defaults_row, which find the private part through dmSize and
// hand it to the function of that group. The groups communicate only through the record: some
// clear and set their own OptionFlags bits, and later ones read bits and fields that earlier ones
// left, so the result can depend on the order of calls. DeviceFamily and OptionFlags must
// therefore be filled in before any group runs. The small functions that return a single default
// code work from their arguments and never touch the record.
const WCHAR kInkGaModel[] = u"Korvanta WM4634/9523";
const WCHAR kPlotterSetting[] = u"Plotter setting";
const WCHAR kDefaultSolvaneFile[] = u"\\STM.TBU";
const WCHAR kDefaultWz3File[] = u"\\PRG.WZ3";
const WCHAR* const kUserPaperNames[KV_USER_PAPERS + 1] = {u"User Size 1",
                                                          u"User Size 2",
                                                          u"User Size 3",
                                                          u"User Size 4",
                                                          u"User Size 5",
                                                          u"User Size 6",
                                                          u"User Size 7",
                                                          u"User Size 8",
                                                          u"User Size 9",
                                                          u"User Size 10",
                                                          u"Specify within application"};

// Bits each group clears before it sets its own.
constexpr DWORD kGroup0Clear = OF_OriginOffset | OF_FreeSizeForm | OF_LongPlot;
// A group drops these bits even when they came from the model's row, so afterwards they hold only
// what the group decided. The asserts below tie the written number to the named bits; giving a
// group another bit means changing both.
constexpr DWORD kGroup1Clear = 0x053F9001u;  // TrueType, cut line, priority, feeds, clipping, binary, cut, layout
constexpr DWORD kGroup2Clear = OF_DefaultPenSet | OF_AdjustWidth | OF_CutterPenSet;
constexpr DWORD kGroup4Clear = 0x10004C88u;  // shading, raster modes, halftone, wide lines
static_assert(kGroup1Clear ==
              (OF_TrueTypeRaster | OF_CutLine | OF_Priority | OF_Feed | OF_FreeFeed | OF_TrueTypeOutline |
               OF_TrueTypeFilled | OF_Clipping | OF_Binary | OF_PaperCut | OF_Layout));
static_assert(kGroup4Clear ==
              (OF_LineShading | OF_RasterVector | OF_Raster | OF_VectorRaster | OF_Halftone | OF_WideLine));

// At 254 dots per inch one dot is exactly 0.1 mm, the unit of the paper sizes.
constexpr SHORT kDpiPen = 254;
constexpr SHORT kDpi300 = 300;
constexpr SHORT kDpi360 = 360;
constexpr SHORT kDpi400 = 400;
constexpr SHORT kDpi600 = 600;
constexpr SHORT kDpi720 = 720;
constexpr SHORT kDpi1200 = 1200;

constexpr WORD kDefaultCutterPen = 8;
constexpr WORD kDefaultFontCode = 60;
constexpr WORD kQualityPlotter = 4;
constexpr WORD kToneTop = 100;
constexpr WORD kRasterUseMemDefault = 2;
constexpr COLORREF kWhite = 0xFFFFFF;

// Groups 3 and 7 both copy these pitches, so a change here moves the line types and the cut lines
// together.
const SHORT kLinePitches[KV_LINE_STYLES] = {1, 4, 12, 12};
const SHORT kLineTypes[KV_LINE_STYLES] = {2, 4, 6, 8};

// The ink-jet and print-and-cut families: roll paper and PackBits raster
// compression by default.
const DWORD kRollFamilies[] = {FAMILY_INKJET,  FAMILY_RTL,   FAMILY_PJL7,       FAMILY_INKJET9,   FAMILY_PJL10,
                               FAMILY_SOLVANE, FAMILY_PJL16, FAMILY_PRINTCUT19, FAMILY_PRINTCUT20};

// DefaultPaperSource and DefaultCompression both ask this, so adding a family changes both
// answers. DefaultsGraphics writes its compression codes itself and has to be kept in step by
// hand.
BOOL IsRollFamily(DWORD family)
{
    for (DWORD f : kRollFamilies)
        if (f == family) return TRUE;
    return FALSE;
}

// The copy bit of dmFields follows the model's copy support.
void SetCopyField(DRIVERDEVMODE* pdm, const DEVICE_INFO* row)
{
    // The bit is cleared as well as set, so running a group again on a used record leaves no stale
    // copy bit. The rest of dmFields stays as it was.
    if (GetValidCopyFlagRow(pdm, row) == COPY_SETTABLE)
        pdm->dmPublic.dmFields |= DM_COPIES;
    else
        pdm->dmPublic.dmFields &= ~(DWORD)DM_COPIES;
}

void ClearString(WCHAR* pwstr, size_t n) { std::memset(pwstr, 0, n * sizeof(WCHAR)); }

// Group 0: paper, user sizes, source, and the class's ISO A4 form.
void DefaultsPaper(DRIVERDEVMODE* pdm, DRIVEREXTRA* pdx)
{
    const DWORD family = pdx->DeviceFamily;
    pdx->OptionFlags &= ~kGroup0Clear;
    pdx->ImageableArea[0] = KV_DEFAULT_PAPER_WIDTH;
    pdx->ImageableArea[1] = KV_DEFAULT_PAPER_LENGTH;
    // The loop runs one past the named sizes: k 0 to 9 fill UserPaperSize, and k 10 fills
    // AppPaperSize with the eleventh name.
    for (int k = 0; k <= KV_USER_PAPERS; k++) {
        USERPAPER* up = k < KV_USER_PAPERS ? &pdx->UserPaperSize[k] : &pdx->AppPaperSize;
        CopyStringW(up->Name, kUserPaperNames[k], KV_USERPAPER_NAME_CHARS);
        up->Width = KV_DEFAULT_PAPER_WIDTH;
        up->Length = KV_DEFAULT_PAPER_LENGTH;
    }
    pdx->OffsetPoint[0] = 0;
    pdx->OffsetPoint[1] = 0;
    pdm->dmPublic.dmPaperSize = PAPER_ISO_A4;
    pdm->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    pdx->PaperMargin = DefaultPaperMargin(family);
    pdx->Rotate = 0;
    pdx->PaperSource = DefaultPaperSource(family);

    // The key is the model's form class plus the paper code in the low word, here 262, so the same
    // A4 code can lead to a different form name per class. Without a matching row the form name
    // and the sizes that follow from it are left alone.
    const PAPERENTRY* row = FindPaperByKey(GetValidFormFlag(pdm) + PAPER_ISO_A4);
    if (row) {
        CopyStringW(pdm->dmPublic.dmFormName, row->FormName, CCHFORMNAME);
        SetFormSizeRule(pdm, pdm->dmPublic.dmFormName, kvBuildRules.bPublicPaperAlwaysStored);
    }
    pdm->dmPublic.dmCopies = 1;
}

// Group 1 on the penless families 2, 3, 21 and 22.
void DefaultsOptionsPenless(DRIVERDEVMODE* pdm, DRIVEREXTRA* pdx, const DEVICE_INFO* row, DWORD oldFlags, DWORD* pFlags)
{
    const DWORD family = pdx->DeviceFamily;
    DWORD f = *pFlags | OF_PaperCut;
    const BOOL is2122 = family == FAMILY_PENLESS21 || family == FAMILY_PENLESS22;
    pdx->PrintQuality = is2122 ? 0 : kQualityPlotter;
    pdx->PrintMethod = 1;
    if (is2122) pdx->CutterMode = 0;
    // Tested on the old flags because OF_LongPlot belongs to group 0, which clears it. Run after
    // group 0 this is normally false; it counts when group 1 alone is reset on a record where long
    // plot is switched on.
    const BOOL longPlot1 = row->LongPlotClass == 1 && (oldFlags & OF_LongPlot);
    if (family != FAMILY_PENLESS_SO && (!(oldFlags & OF_RASTER_MODES) || (oldFlags & OF_RasterCopies)) && !longPlot1)
        f |= OF_Layout;
    if (longPlot1) f |= OF_Feed;
    // Other raster classes keep the resolution already in the record, normally the one group 4
    // chose. A binary model replaces either value with 400 just below.
    if (row->RasterClass == 0) pdm->dmPublic.dmPrintQuality = kDpiPen;
    if (row->BinaryClass == 1) {
        f |= OF_Binary;
        pdm->dmPublic.dmPrintQuality = kDpi400;
    } else {
        pdm->dmPublic.dmCopies = 1;
    }
    if (f & OF_HPGL2) {
        pdx->PrintMethod = 1;
        f |= OF_TrueTypeFilled | OF_Clipping;
    }
    *pFlags = f;
}

// Group 1: device options by family.
void DefaultsOptions(DRIVERDEVMODE* pdm, DRIVEREXTRA* pdx, const DEVICE_INFO* row)
{
    DEVMODEW* pub = &pdm->dmPublic;
    pdx->Scale = KV_DEFAULT_SCALE;
    pdx->DryTime = 0;
    pdx->FontCode = kDefaultFontCode;
    pdx->FeedLength = 0;
    pdx->TTResolution = KV_DEFAULT_TTRESOLUTION;
    pdx->OutputSource = SOURCE_PLOTTER;

    // The family branches need both versions: oldFlags shows what the record held on entry, while
    // f starts without this group's bits. Bits of other groups, such as the raster modes and
    // OF_HPGL2, pass through f unchanged.
    const DWORD oldFlags = pdx->OptionFlags;
    DWORD f = oldFlags & ~kGroup1Clear;
    switch (pdx->DeviceFamily) {
    case FAMILY_PEN:
    case FAMILY_COORD5080:
    case FAMILY_PEN17:
        pdx->PrintQuality = kQualityPlotter;
        pdx->PrintMethod = 0;
        pub->dmPrintQuality = kDpiPen;
        break;
    case FAMILY_CUTTER:
        pdx->PrintQuality = kQualityPlotter;
        pdx->PrintMethod = 0;
        f |= OF_TrueTypeOutline;
        pub->dmPrintQuality = kDpiPen;
        break;
    case FAMILY_RTL:
        pdx->PrintQuality = 3;
        pdx->PrintMethod = 0;
        f |= OF_TrueTypeFilled | OF_Clipping;
        break;
    case FAMILY_PJL7:
        pdx->PrintQuality = 1;
        pdx->PrintMethod = 0;
        f |= OF_Feed | OF_TrueTypeFilled | OF_Clipping;
        break;
    case FAMILY_PJL10:
    case FAMILY_PJL16:
        pdx->PrintQuality = 1;
        pdx->PrintMethod = 0;
        f |= OF_PaperCut | OF_TrueTypeFilled | OF_Clipping;
        if (pdx->DeviceFamily == FAMILY_PJL10) f |= OF_Feed;
        pdx->Media_Type = 0;
        pdx->DryingTime = 0;
        // Group 4 gives family 16 720 dpi only for a nonzero print method with quality 3. Method 0
        // and quality 1 were just set, so a 720 left from before no longer fits and drops to 360.
        if ((f & OF_RASTER_MODES) && pub->dmPrintQuality == kDpi720) pub->dmPrintQuality = kDpi360;
        break;
    case FAMILY_TIFF:
        pdx->PrintQuality = kQualityPlotter;
        pdx->PrintMethod = 1;
        f |= OF_Clipping;
        break;
    case FAMILY_SOLVANE:
        pdx->PrintMethod = 0;
        // PrintQuality is deliberately absent from this branch: for this family it selects an
        // entry of the print setting file, and group 5 sets it together with the file.
        f |= OF_TrueTypeFilled | OF_Clipping;
        if (row->LongPlotClass == 3 && (oldFlags & OF_LongPlot)) f |= OF_Feed;
        break;
    case FAMILY_PRINTCUT19:
        // Quality 3 with a nonzero method is what makes group 4 choose 1200 dpi. As the method
        // returns to 0, 3 is lowered to 2; the other qualities are kept.
        if (pdx->PrintQuality == 3) pdx->PrintQuality = 2;
        pdx->PrintMethod = 0;
        f |= OF_TrueTypeRaster | OF_Clipping;
        pdx->SaveMedia = 0;
        pdx->DryingTime = 0;
        pdx->CutterMode = 0;
        // The public resolution is only capped, not raised: 1200 becomes 600, but 300 stays 300
        // while RasterResolution is 600.
        if (pdx->OutputMode != 2) {
            pdx->RasterResolution = kDpi600;
            if (pub->dmPrintQuality > kDpi600) pub->dmPrintQuality = kDpi600;
        }
        break;
    case FAMILY_PRINTCUT20:
        pdx->PrintQuality = 3;
        pdx->PrintMethod = 0;
        f |= OF_TrueTypeRaster | OF_Clipping;
        pdx->SaveMedia = 0;
        break;
    case FAMILY_PENLESS:
    case FAMILY_PENLESS_SO:
    case FAMILY_PENLESS21:
    case FAMILY_PENLESS22:
        DefaultsOptionsPenless(pdm, pdx, row, oldFlags, &f);
        break;
    default:  // 4, 9
        pdx->PrintQuality = kQualityPlotter;
        pdx->PrintMethod = 0;
        f |= OF_TrueTypeFilled | OF_Clipping;
        if (row->RasterClass == 0) pub->dmPrintQuality = kDpiPen;
        break;
    }
    pdx->OptionFlags = f;
    SetCopyField(pdm, row);
    pdx->Mirror = 0;
}

// Group 2: the pen table.
void DefaultsPens(DRIVEREXTRA* pdx)
{
    pdx->DefaultPen = 1;
    pdx->DefaultPenWidth = KV_DEFAULT_PEN_WIDTH;
    pdx->CutterPen = kDefaultCutterPen;
    pdx->OptionFlags &= ~kGroup2Clear;
    // No group clears OF_HPGL2 or OF_TiffOutput, so here and in group 3 they still say what the
    // model's row put there.
    pdx->ColorRange = (pdx->OptionFlags & OF_HPGL2) ? 0 : KV_DEFAULT_COLOR_RANGE;
    std::memset(pdx->Pens, 0, sizeof pdx->Pens);
    // All 64 pens get a width, but only the first eight are numbered and coloured below. Pen
    // numbers start at 1, so pen 1 sits in slot 0. For HP-GL/2 and TIFF models the count stays 0
    // and the slots keep number 0.
    for (int i = 0; i < KV_MAX_PENS; i++) pdx->Pens[i].Width = KV_DEFAULT_PEN_WIDTH;
    pdx->PenCount = 0;
    if (!(pdx->OptionFlags & (OF_HPGL2 | OF_TiffOutput))) {
        pdx->PenCount = KV_DEFAULT_PENS;
        for (int i = 1; i <= KV_DEFAULT_PENS; i++) {
            pdx->Pens[i - 1].PenNumber = (DWORD)i;
            pdx->Pens[i - 1].Color = GetDefaultColor((ULONG)i);
        }
    }
}

// Group 3: line types and pitches.
void DefaultsLineTypes(DRIVEREXTRA* pdx)
{
    for (int i = 0; i < KV_LINE_STYLES; i++) {
        pdx->LineScale[i] = kLinePitches[i];
        pdx->LineType[i] = kLineTypes[i];
    }
    pdx->LineScaleAuto = (pdx->OptionFlags & (OF_HPGL2 | OF_TiffOutput)) ? 1 : 0;
}

// Group 4: graphics, by family.
void DefaultsGraphics(DRIVERDEVMODE* pdm, DRIVEREXTRA* pdx, const DEVICE_INFO* row)
{
    DEVMODEW* pub = &pdm->dmPublic;
    const DWORD family = pdx->DeviceFamily;
    DWORD f = pdx->OptionFlags & ~kGroup4Clear;
    pdx->Dithering = DefaultDithering(family);
    pdx->DriverUses = DefaultDriverUses(family);
    pdx->UserHatching = 0;

    switch (family) {
    case FAMILY_INKJET:
    case FAMILY_RTL:
    case FAMILY_PJL7:
    case FAMILY_INKJET9:
    case FAMILY_PJL10:
    case FAMILY_SOLVANE:
    case FAMILY_PJL16:
        if (row->RasterClass == 2) {
            f |= OF_Raster;
            if (family == FAMILY_PJL7 || family == FAMILY_PJL10)
                pub->dmPrintQuality = kDpi360;
            else if (family == FAMILY_PJL16)
                pub->dmPrintQuality = (pdx->PrintMethod != 0 && pdx->PrintQuality == 3) ? kDpi720 : kDpi360;
            else
                pub->dmPrintQuality = kDpi300;
        } else {
            pub->dmPrintQuality = kDpiPen;
        }
        pdx->Compression = 3;
        pdx->OptionFlags = f;
        if (family == FAMILY_SOLVANE) {
            // The file is asked only when a quality is chosen; quality 0 means the plotter's own
            // setting and gives 300. A file without a usable resolution also gives 300 here but
            // stays selected, since dropping it is left to bNotIccFileSetDefault. The result
            // overrides the resolution chosen from the raster class above.
            INT r = kDpi300;
            if (pdx->PrintQuality != 0) {
                const INT fileDpi = GetResolutionFromSolvane(pdx->IccProfileName, MAX_PATH, pdx->PrintQuality);
                if (fileDpi != 0) r = fileDpi;
            }
            pdx->RasterResolution = (WORD)r;
            pub->dmPrintQuality = (SHORT)r;
            if (pdx->ColorAdjustMode == 1) pdx->ColorAdjustMode = 2;
        } else if (family == FAMILY_PJL16) {
            if (pdx->ColorAdjustMode == 2 || pdx->ColorAdjustMode == 4) pdx->ColorAdjustMode = 1;
        }
        break;
    case FAMILY_TIFF:
        pub->dmPrintQuality = kDpi400;
        pdx->Compression = 4;
        f |= OF_Raster;
        break;
    case FAMILY_PRINTCUT19: {
        f |= OF_RasterVector;
        // Method 1 with quality 3 gives 1200, quality 0 gives 300, and the rest, such as method 0
        // with quality 3, give 600. A freshly zeroed record therefore gets 300, while the 16-bit
        // build, which sets quality 2 before this group, gets 600.
        const SHORT r = (pdx->PrintMethod != 0 && pdx->PrintQuality == 3) ? kDpi1200
                        : pdx->PrintQuality == 0                          ? kDpi300
                                                                          : kDpi600;
        pdx->RasterResolution = (WORD)r;
        pub->dmPrintQuality = r;
        pdx->Compression = 3;
        pdx->OutputMode = 0;
        pdx->RegistrationMark = 0;
        break;
    }
    case FAMILY_PRINTCUT20:
        pdx->OutputMode = 0;
        f |= OF_RasterVector;
        pdx->RegistrationMark = 0;
        pdx->AlignRegistrationMark = 0;
        pdx->RasterResolution = kDpi300;
        pub->dmPrintQuality = kDpi300;
        pdx->Compression = 3;
        break;
    default:
        if (row->RasterClass == 2) {
            pub->dmPrintQuality = kDpi400;
            f |= OF_Raster;
        } else if (f & OF_Binary) {
            // OF_Binary belongs to group 1. In a whole build group 4 runs first and sees the bit
            // from the model's row; on a later reset it sees what group 1 decided.
            pub->dmPrintQuality = kDpi400;
            pdx->Rotate = 0;
        } else {
            pub->dmPrintQuality = kDpiPen;
        }
        pdx->Compression = (f & OF_HPGL2) ? 3 : 1;
        break;
    }
    pdx->OptionFlags = f;
    SetCopyField(pdm, row);
    pdx->MonoBmpColor.Mode = 0;
    pdx->MonoBmpColor.Color0 = 0;
    pdx->MonoBmpColor.Color1 = kWhite;
    pdx->RasterUseMem = kRasterUseMemDefault;
}

// Group 5: colour adjustment, and the default print setting file of families 15 and 19.
void DefaultsColor(DRIVERDEVMODE* pdm, DRIVEREXTRA* pdx, const DEVICE_INFO* row, PCWSTR pwstrPath)
{
    const DWORD family = pdx->DeviceFamily;
    pdx->MediaType = 0;
    pdx->InkType = DefaultInkType(pdx->DeviceName);
    pdx->ColorTableFileSel = 0;
    pdx->Brightness = pdx->Contrast = pdx->Lightness = KV_DEFAULT_COLOR_VALUE;
    pdx->Saturation = pdx->BlackPrint = pdx->BlackIntensity = KV_DEFAULT_COLOR_VALUE;
    pdx->ColorAdjustMode = DefaultColorAdjustMode(family);
    // Models of another colour class stop here with neutral adjustments, and any print setting
    // file named in the record is left untouched.
    if (row->ColorClass != 2) return;

    if (family == FAMILY_SOLVANE || family == FAMILY_PRINTCUT19) {
        WCHAR dirBuf[MAX_PATH + 1];
        PCWSTR pwstrDir = nullptr;
        // Whether there is a directory is up to the build, which may or may not use the path
        // passed in. On failure the file selection is not rewritten, only checked.
        if (!KvDefaultFileDirectory(pwstrPath, dirBuf, &pwstrDir)) {
            // No default file in this build: only the fallback for the chosen one.
            bNotIccFileSetDefault(pdm);
            return;
        }
        const BOOL is15 = family == FAMILY_SOLVANE;
        const BOOL joined =
            BuildDefaultFilePath(pdx->IccProfileName, pwstrDir, is15 ? kDefaultSolvaneFile : kDefaultWz3File);
        pdx->PrintQuality = is15 ? 3 : 2;
        pdx->ColorAdjustMode = 2;
        // The selection is switched on before the check below, because for family 19
        // bNotIccFileSetDefault may skip a file that is not selected.
        pdx->IccFileSel = 1;
        pdx->RasterResolution = kDpi600;
        // Under the build rule family 19 is only lowered, so 1200 becomes 600 and 300 stays 300.
        // Without the rule, and for family 15 in any build, the value becomes 600.
        if (is15 || !kvBuildRules.bQuality600From1200Only || pdm->dmPublic.dmPrintQuality == kDpi1200)
            pdm->dmPublic.dmPrintQuality = kDpi600;
        if (is15) {
            ClearString(pdx->SolvaneQuality, KV_SOLVANE_QUALITY_CHARS);
        } else {
            pdx->InkType = 0;
            ClearString(pdx->InkTypeName, KV_INK_NAME_CHARS);
            pdx->PrintPass = 0;
        }
        // This must come after the file name, quality and resolutions are set, since it looks the
        // file up by them and may undo them: a 300-dpi file brings the 600 above back to 300.
        bNotIccFileSetDefault(pdm);
        // A directory too long for the name leaves no file chosen.
        if (!joined) pdx->IccFileSel = 0;
        return;
    }
    // Replaces the mode set above, so family 20 ends with 1 on a model of colour class 2 and keeps
    // 3 on the others.
    pdx->ColorAdjustMode = 1;
    ClearString(pdx->IccProfileName, MAX_PATH);
    pdx->IccFileSel = 0;
}

// Group 6: every tone curve from 0 to 100 with no points between.
void DefaultsToneCurves(DRIVEREXTRA* pdx)
{
    for (int c = 0; c < KV_TONE_CURVES; c++) {
        pdx->ColorDetail[c][0] = 0;
        // Of the 21 points only index 0 and index 20 carry values, 0 and 100; indexes 1 to 19 hold
        // 255, the mark for no point.
        for (int i = 1; i < KV_TONE_POINTS - 1; i++) pdx->ColorDetail[c][i] = KV_TONE_NO_POINT;
        pdx->ColorDetail[c][KV_TONE_POINTS - 1] = (BYTE)kToneTop;
    }
}

// Group 7: cut lines.
void DefaultsCutLine(DRIVEREXTRA* pdx)
{
    for (int i = 0; i < KV_LINE_STYLES; i++) pdx->CutLinePitch[i] = kLinePitches[i];
    pdx->CutLineColor = 0;
    pdx->CutLineType = 1;
    pdx->CutLineDraw = 0;
    pdx->CutLineWidth = 1;
    pdx->CutLineRange = 0;
    pdx->StepPass = 1;
    pdx->CutUser = 1;
    pdx->DottedLine = 0;
}

// Drops the print setting file and falls back to no colour adjustment.
void DropSettingFile(DRIVEREXTRA* pdx)
{
    // Quality and resolution are left to the caller, because families 15 and 19 fall back to
    // different values.
    pdx->IccFileSel = 0;
    ClearString(pdx->IccProfileName, MAX_PATH);
    pdx->ColorAdjustMode = 3;
}

}  // namespace

WORD DefaultPaperSource(DWORD family)
{
    // The roll list is tested first; a family that is neither in it nor penless, such as the pen
    // plotters, gets cut sheets.
    if (IsRollFamily(family)) return SOURCE_ROLL;
    if (IsPenless(family)) return SOURCE_PLOTTER;
    return SOURCE_CUT;
}

WORD DefaultPaperMargin(DWORD family) { return (family == FAMILY_PJL10 || family == FAMILY_PJL16) ? 1 : 0; }

WORD DefaultPrintMethod(DWORD family) { return (IsPenless(family) || family == FAMILY_TIFF) ? 1 : 0; }

WORD DefaultCompression(DWORD family, DWORD optionFlags)
{
    if (IsRollFamily(family)) return 3;
    if (family == FAMILY_TIFF) return 4;
    return (optionFlags & OF_HPGL2) ? 3 : 1;
}

WORD DefaultDithering(DWORD family) { return FamilyTraits(family)->bPrintCutDefaults ? DITHER_DIFFUSION : DITHER_FINE; }

WORD DefaultDriverUses(DWORD family) { return FamilyTraits(family)->bPrintCutDefaults ? 0 : 1; }

WORD DefaultColorAdjustMode(DWORD family) { return family == FAMILY_PRINTCUT20 ? 3 : 1; }

WORD DefaultInkType(PCWSTR pwstrModelName)
{
    if (!pwstrModelName) return 0;
    // The name field holds at most 32 characters.
    for (size_t i = 0; i < CCHDEVICENAME; i++) {
        // The match is exact and case-sensitive. The terminator is compared too, so a longer name
        // that merely begins with the constant fails at the constant's end, and the loop never
        // reads past it.
        if (pwstrModelName[i] != kInkGaModel[i]) return 0;
        if (kInkGaModel[i] == 0) return 1;
    }
    return 0;
}

BOOL BuildDefaultFilePath(PWSTR pwstrOut, PCWSTR pwstrPath, PCWSTR pwstrFile)
{
    // Clearing first leaves the field empty on every FALSE return and supplies the terminator on
    // success. The path must not lie inside the output field, as it would be wiped before it is
    // read. The field must hold MAX_PATH characters.
    std::memset(pwstrOut, 0, MAX_PATH * sizeof(WCHAR));
    if (!pwstrPath || !pwstrFile) return FALSE;
    size_t len = 0, dir = 0;
    BOOL slash = FALSE;
    for (; pwstrPath[len]; len++) {
        if (len >= MAX_PATH) return FALSE;
        if (pwstrPath[len] == u'\\') {
            // The backslash itself is left out because the file name brings its own. For
            // C:\drv\model.ppd dir is 6, and C:\drv joined with \STM.TBU gives C:\drv\STM.TBU.
            dir = len;
            slash = TRUE;
        }
    }
    if (!slash) dir = len;
    size_t fileLen = 0;
    while (pwstrFile[fileLen]) fileLen++;
    // One character is kept for the terminator: with an eight-character file name the directory
    // may have 251 characters, as 251 + 8 + 1 is exactly 260.
    if (dir + fileLen + 1 > MAX_PATH) return FALSE;
    std::memcpy(pwstrOut, pwstrPath, dir * sizeof(WCHAR));
    std::memcpy(pwstrOut + dir, pwstrFile, fileLen * sizeof(WCHAR));
    return TRUE;
}

BOOL bNotIccFileSetDefault(DRIVERDEVMODE* pdm)
{
    DRIVEREXTRA* pdx = DevmodeExtra(pdm);
    DEVMODEW* pub = &pdm->dmPublic;
    if (pdx->DeviceFamily == FAMILY_PRINTCUT19) {
        // An unselected file is checked only where the build rule demands it. The print method
        // goes into the check, so a file accepted under one method may be refused under another.
        if ((pdx->IccFileSel || kvBuildRules.bWZ2275AlwaysChecked) &&
            !CheckWZ2275File(pdx->IccProfileName, MAX_PATH, pdx->PrintMethod)) {
            DropSettingFile(pdx);
            pdx->RasterResolution = kDpi600;
            pub->dmPrintQuality = kDpi600;
        }
        // TRUE means that the family uses setting files, not that a fallback took place.
        return TRUE;
    }
    if (pdx->DeviceFamily != FAMILY_SOLVANE) return FALSE;

    INT r = kDpi300;
    // Quality 0 needs no file and keeps 300. For any other quality a lookup result of 0 means the
    // file is unusable, and the record then moves to quality 0 with its matching name, so the next
    // call takes the short path.
    if (pdx->PrintQuality != 0) {
        r = GetResolutionFromSolvane(pdx->IccProfileName, MAX_PATH, pdx->PrintQuality);
        if (r == 0) {
            r = kDpi300;
            DropSettingFile(pdx);
            pdx->PrintQuality = 0;
            CopyStringW(pdx->SolvaneQuality, kPlotterSetting, KV_SOLVANE_QUALITY_CHARS);
            pub->dmPrintQuality = kDpi300;
        }
    }
    // A 300-dpi file (or the plotter's own setting) never keeps a higher
    // resolution; the 16-bit build lowers to a 600-dpi file's resolution too.
    if ((r == kDpi300 || kvBuildRules.bSolvaneLowersToFileDpi) && pub->dmPrintQuality > r)
        pub->dmPrintQuality = (SHORT)r;
    // RasterResolution always takes the resolution found, while the public one is at most lowered.
    // With a 600-dpi file and a public 1200, the public value stays 1200 unless the build rule
    // lowers it to 600.
    pdx->RasterResolution = (WORD)r;
    return TRUE;
}

void get_defaults(DRIVERDEVMODE* pdm, INT group, PCWSTR pwstrPath)
{
    if (!pdm) return;
    // dmSize and ModelIndex must already be valid, since the first locates the private part and
    // the second picks the row.
    get_defaults_row(pdm, group, pwstrPath, GetDeviceInfo(DevmodeExtra(pdm)->ModelIndex));
}

void get_defaults_row(DRIVERDEVMODE* pdm, INT group, PCWSTR pwstrPath, const DEVICE_INFO* row)
{
    // The row supplies only the class columns; family and flags are read from the record, so a
    // caller passing its own row must copy them in first, as the 16-bit build does.
    if (!pdm || !row || group < 0 || group > DEFGROUP_LAST) return;
    DRIVEREXTRA* pdx = DevmodeExtra(pdm);
    switch (group) {
    case DEFGROUP_PAPER:
        DefaultsPaper(pdm, pdx);
        break;
    case DEFGROUP_OPTIONS:
        DefaultsOptions(pdm, pdx, row);
        break;
    case DEFGROUP_PENS:
        DefaultsPens(pdx);
        break;
    case DEFGROUP_LINETYPES:
        DefaultsLineTypes(pdx);
        break;
    case DEFGROUP_GRAPHICS:
        DefaultsGraphics(pdm, pdx, row);
        break;
    case DEFGROUP_COLOR:
        DefaultsColor(pdm, pdx, row, pwstrPath);
        break;
    case DEFGROUP_TONECURVE:
        DefaultsToneCurves(pdx);
        break;
    // Only group 7 can arrive here, because the range check above has turned away everything else.
    default:
        DefaultsCutLine(pdx);
        break;
    }
}
