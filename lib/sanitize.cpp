// The repair of settings records taken from outside: only what could make
// later code read out of bounds, divide by zero or open a file elsewhere is
// changed; everything else is kept.
#include "lib/sanitize.h"

#include "lib/defaults.h"
#include "lib/kvstring.h"
#include "lib/modeldb.h"
#include "lib/pathpolicy.h"

namespace {

// Valid codes of the settings that select a table row or a branch.
const WORD kSources[] = {SOURCE_AUTO,  SOURCE_ROLL,  SOURCE_CUT,   SOURCE_PLOTTER,
                         SOURCE_AROLL, SOURCE_BROLL, SOURCE_TAKEUP};
const WORD kMargins[] = {0, 1, 2};
const WORD kMethods[] = {0, 1, 2};
const WORD kCompressions[] = {1, 2, 3, 4, 5, 6, 7};
const WORD kRotations[] = {0, 90, 180, 270};
const WORD kMirrors[] = {0, 1, 2};
const WORD kDriverUses[] = {0, 1};
const WORD kRasterUseMem[] = {1, 2, 3, 4, 5, 6};
const WORD kMediaTypes[] = {0, 1, 2};
const WORD kInkTypes[] = {0, 1};
const WORD kDitherings[] = {1, 2, 3, 257};
const WORD kOutputModes[] = {0, 1, 2};
const WORD kMedia_Types[] = {0, 1, 2, 3};
const WORD kDryingTimes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const WORD kColorAdjustModes[] = {1, 2, 3, 4};
const WORD kCutUsers[] = {1, 2, 3, 4};
const WORD kDottedLines[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

#define KV_COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

constexpr WORD kRasterUseMemDefault = 2;
#define KV_CONTRAST_MAX 100  // highest Contrast of the colour pages

// Keeps a user paper's size inside the page and its name inside its field.
void SanitizeUserPaper(USERPAPER* up, LONG limit)
{
    TerminateStringW(up->Name, KV_USERPAPER_NAME_CHARS);
    up->Width = SanitizeExtent(up->Width, KV_DEFAULT_PAPER_WIDTH, limit);
    up->Length = SanitizeExtent(up->Length, KV_DEFAULT_PAPER_LENGTH, limit);
}

LONG ClampLong(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Keeps the printable area on the sheet; an inverted one becomes the whole sheet.
void SanitizePrintableArea(DRIVEREXTRA* pdx)
{
    LONG* pa = pdx->PrintableArea;
    const LONG W = pdx->PaperWidth, L = pdx->PaperLength;
    pa[0] = ClampLong(pa[0], 0, W);
    pa[2] = ClampLong(pa[2], 0, W);
    pa[1] = ClampLong(pa[1], 0, L);
    pa[3] = ClampLong(pa[3], 0, L);
    if (pa[0] > pa[2] || pa[3] > pa[1]) {
        pa[0] = 0;
        pa[1] = L;
        pa[2] = W;
        pa[3] = 0;
    }
}

}  // namespace

void TerminateStringW(WCHAR* pwstr, size_t n)
{
    if (!pwstr || n == 0) return;
    for (size_t i = 0; i < n; i++)
        if (pwstr[i] == 0) return;
    pwstr[n - 1] = 0;
}

void TerminateStringA(char* pstr, size_t n)
{
    if (!pstr || n == 0) return;
    for (size_t i = 0; i < n; i++)
        if (pstr[i] == 0) return;
    pstr[n - 1] = 0;
}

WORD SanitizeCode(WORD value, const WORD* pValid, int n, WORD wDefault)
{
    for (int i = 0; i < n; i++)
        if (pValid[i] == value) return value;
    return wDefault;
}

LONG PageLimit(DWORD optionFlags) { return (optionFlags & OF_LongFeed) ? KV_PAGE_LIMIT_LONGFEED : KV_PAGE_LIMIT; }

LONG SanitizeExtent(LONG value, LONG lDefault, LONG limit)
{
    if (value <= 0) return lDefault;
    return value > limit ? limit : value;
}

BOOL SanitizeFileNameW(WCHAR* pwstr, size_t n)
{
    TerminateStringW(pwstr, n);
    if (!pwstr || pwstr[0] == 0 || IsAllowedDataFile(pwstr, n)) return TRUE;
    for (size_t i = 0; i < n; i++) pwstr[i] = 0;
    return FALSE;
}

void SanitizeDriverExtra(DRIVEREXTRA* pdx, DWORD modelIndex)
{
    // The model row decides family and name.
    if (modelIndex < KV_MODEL_COUNT) {
        pdx->DeviceFamily = DeviceInfo[modelIndex].DeviceFamily;
        CopyStringW(pdx->DeviceName, DeviceName_Info[modelIndex].ModelName, CCHDEVICENAME);
    } else {
        TerminateStringW(pdx->DeviceName, CCHDEVICENAME);
    }
    const DWORD family = pdx->DeviceFamily;
    const DWORD flags = pdx->OptionFlags;

    // Counts and divisors.
    if (pdx->PenCount > KV_MAX_PENS) pdx->PenCount = KV_MAX_PENS;
    if (pdx->Scale == 0) pdx->Scale = KV_DEFAULT_SCALE;
    if (pdx->TTResolution == 0) pdx->TTResolution = KV_DEFAULT_TTRESOLUTION;
    // The contrast formula divides by 100 - (Contrast / 2 + 25): the pages' range keeps it above 0.
    if (pdx->Contrast > KV_CONTRAST_MAX) pdx->Contrast = KV_CONTRAST_MAX;

    // Codes that select a table row or a branch.
    pdx->PaperSource = SanitizeCode(pdx->PaperSource, kSources, KV_COUNT(kSources), DefaultPaperSource(family));
    pdx->OutputSource = SanitizeCode(pdx->OutputSource, kSources, KV_COUNT(kSources), SOURCE_PLOTTER);
    pdx->PaperMargin = SanitizeCode(pdx->PaperMargin, kMargins, KV_COUNT(kMargins), DefaultPaperMargin(family));
    pdx->PrintMethod = SanitizeCode(pdx->PrintMethod, kMethods, KV_COUNT(kMethods), DefaultPrintMethod(family));
    pdx->Compression =
        SanitizeCode(pdx->Compression, kCompressions, KV_COUNT(kCompressions), DefaultCompression(family, flags));
    pdx->Rotate = SanitizeCode(pdx->Rotate, kRotations, KV_COUNT(kRotations), 0);
    pdx->Mirror = SanitizeCode(pdx->Mirror, kMirrors, KV_COUNT(kMirrors), 0);
    pdx->DriverUses = SanitizeCode(pdx->DriverUses, kDriverUses, KV_COUNT(kDriverUses), DefaultDriverUses(family));
    pdx->RasterUseMem = SanitizeCode(pdx->RasterUseMem, kRasterUseMem, KV_COUNT(kRasterUseMem), kRasterUseMemDefault);
    pdx->MediaType = SanitizeCode(pdx->MediaType, kMediaTypes, KV_COUNT(kMediaTypes), 0);
    // Family 19: InkType indexes the print setting file's ink list, bounded where the file is read.
    if (family != FAMILY_PRINTCUT19)
        pdx->InkType = SanitizeCode(pdx->InkType, kInkTypes, KV_COUNT(kInkTypes), DefaultInkType(pdx->DeviceName));
    pdx->Dithering = SanitizeCode(pdx->Dithering, kDitherings, KV_COUNT(kDitherings), DefaultDithering(family));
    pdx->OutputMode = SanitizeCode(pdx->OutputMode, kOutputModes, KV_COUNT(kOutputModes), 0);
    pdx->Media_Type = SanitizeCode(pdx->Media_Type, kMedia_Types, KV_COUNT(kMedia_Types), 0);
    pdx->DryingTime = SanitizeCode(pdx->DryingTime, kDryingTimes, KV_COUNT(kDryingTimes), 0);
    pdx->ColorAdjustMode = SanitizeCode(pdx->ColorAdjustMode, kColorAdjustModes, KV_COUNT(kColorAdjustModes),
                                        DefaultColorAdjustMode(family));
    pdx->CutUser = SanitizeCode(pdx->CutUser, kCutUsers, KV_COUNT(kCutUsers), 1);
    pdx->DottedLine = SanitizeCode(pdx->DottedLine, kDottedLines, KV_COUNT(kDottedLines), 0);

    // Sizes inside the page.
    const LONG limit = PageLimit(flags);
    pdx->ImageableArea[0] = SanitizeExtent(pdx->ImageableArea[0], KV_DEFAULT_PAPER_WIDTH, limit);
    pdx->ImageableArea[1] = SanitizeExtent(pdx->ImageableArea[1], KV_DEFAULT_PAPER_LENGTH, limit);
    for (int k = 0; k < KV_USER_PAPERS; k++) SanitizeUserPaper(&pdx->UserPaperSize[k], limit);
    SanitizeUserPaper(&pdx->AppPaperSize, limit);
    pdx->PaperWidth = SanitizeExtent(pdx->PaperWidth, KV_DEFAULT_PAPER_WIDTH, limit);
    pdx->PaperLength = SanitizeExtent(pdx->PaperLength, KV_DEFAULT_PAPER_LENGTH, limit);
    SanitizePrintableArea(pdx);
    pdx->FeedLength = ClampLong(pdx->FeedLength, 0, limit);

    // Strings, and the data-file names through the path policy.
    TerminateStringW(pdx->SolvaneQuality, KV_SOLVANE_QUALITY_CHARS);
    TerminateStringW(pdx->InkTypeName, KV_INK_NAME_CHARS);
    SanitizeFileNameW(pdx->ColorTableFileName, MAX_PATH);
    SanitizeFileNameW(pdx->IccProfileName, MAX_PATH);
}

void SanitizeDevmode(DRIVERDEVMODE* pdm, DWORD modelIndex)
{
    TerminateStringW(pdm->dmPublic.dmDeviceName, CCHDEVICENAME);
    TerminateStringW(pdm->dmPublic.dmFormName, CCHFORMNAME);
    SanitizeDriverExtra(&pdm->dmExtra, modelIndex);
}
