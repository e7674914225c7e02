// The minimal EXTDEVICEMODE that ENABLE obtains the job's settings with: the
// printer's stored record (valid by the 16-bit layout's rules, then
// repaired) or the model's defaults (then stored), and the public fields of
// the application's record. The application record's private part is not
// read yet.
#include <cstring>

#include "lib/convert16.h"
#include "lib/defaults16.h"
#include "lib/filters16.h"
#include "lib/forms.h"
#include "lib/kvstring.h"
#include "lib/modeldb.h"
#include "lib/modeldb16.h"
#include "lib/sanitize16.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/printerdata16.h"
#include "win16/driver/entry16.h"

namespace {

constexpr LONG kFreeSizeDots = 8319008;  // 32752 dots x 254: the page limit in 0.1 mm x dpi
constexpr LONG kPageDotsMax = 32752;
constexpr SHORT kMinCopies = 1;
constexpr SHORT kMaxCopies = 99;
constexpr size_t kOffFields = 40;  // public offsets of the fields the merge reads
constexpr size_t kEndFields = 44;

// Standard paper codes and the driver's.
const SHORT kPaperMap[][2] = {{DMPAPER_A2, PAPER_ISO_A2},     {DMPAPER_A3, PAPER_ISO_A3},
                              {DMPAPER_A4, PAPER_ISO_A4},     {DMPAPER_B4, PAPER_ISO_B4},
                              {DMPAPER_B5, PAPER_ISO_B5},     {DMPAPER_CSHEET, PAPER_ANSI_C},
                              {DMPAPER_DSHEET, PAPER_ANSI_D}, {DMPAPER_ESHEET, PAPER_ANSI_E}};

// Where each public field bit's field ends, for a record shorter than 148 bytes.
const struct {
    DWORD bit;
    size_t end;
} kFieldEnds[] = {
    {DM_ORIENTATION, 46}, {DM_PAPERSIZE, 48},    {DM_PAPERLENGTH, 50}, {DM_PAPERWIDTH, 52},
    {DM_COPIES, 56},      {DM_PRINTQUALITY, 60}, {DM_COLOR, 62},
};

SHORT MapPaperCode16(SHORT code)
{
    for (const auto& m : kPaperMap)
        if (m[0] == code) return m[1];
    return code;
}

void CopyName(char* dst, const char* src, size_t n)
{
    std::memset(dst, 0, CCHDEVICENAME);
    for (size_t i = 0; i < n && i + 1 < CCHDEVICENAME && src[i]; i++) dst[i] = src[i];
}

// The first row whose string-table name equals the model name without regard to case, else 0.
DWORD RowOfModel(const char* model)
{
    for (UINT16 r = 0; r < KV16_MODEL_COUNT; r++) {
        char name[CCHDEVICENAME + 1];
        if (LoadString(DriverInstance(), (UINT16)(IDS16_MODEL_FIRST + r), name, sizeof name) <= 0) continue;
        if (SameNameNoCase16(name, model, CCHDEVICENAME)) return r;
    }
    return 0;
}

BOOL IsResolutionOffered(SHORT dpi, DWORD cls)
{
    for (const RESOENTRY* r = ResoTable; r->Dpi; r++)
        if (r->Class == cls && (SHORT)r->Dpi == dpi) return TRUE;
    return FALSE;
}

// Takes a form by name through SetFormSize (the 16-bit rule: sizes always stored).
void TakeForm16(DRIVERDEVMODE16* pdm, const char* name)
{
    CopyName(pdm->dmExtra.FormName, name, CCHFORMNAME);
    pdm->dmPublic.dmFields |= DM_PAPERSIZE;
    DRIVERDEVMODE nt;
    Dm16ToNt(pdm, &nt);
    SetFormSizeRule(&nt, nt.dmPublic.dmFormName, TRUE);
    const DEVMODE16 header = pdm->dmPublic;
    DmNtTo16(&nt, pdm);
    pdm->dmPublic.dmSpecVersion = header.dmSpecVersion;
    pdm->dmPublic.dmDriverVersion = header.dmDriverVersion;
}

// The paper of the application's record.
void MergePaper16(DRIVERDEVMODE16* cur, const DRIVERDEVMODE16* in, DWORD fields)
{
    DRIVEREXTRA16& x = cur->dmExtra;
    const SHORT code = MapPaperCode16(in->dmPublic.dmPaperSize);
    const SHORT dpi = cur->dmPublic.dmPrintQuality;
    LONG limit = dpi > 0 ? kFreeSizeDots / dpi : kPageDotsMax;
    if (limit > kPageDotsMax) limit = kPageDotsMax;
    const LONG w = in->dmPublic.dmPaperWidth, l = in->dmPublic.dmPaperLength;
    // a size counts when both fields are given and positive; it is kept inside the page
    const BOOL given = (fields & DM_PAPERWIDTH) && (fields & DM_PAPERLENGTH) && w > 0 && l > 0;
    const LONG gw = w > limit ? limit : w, gl = l > limit ? limit : l;

    char name[CCHFORMNAME + 1] = {};
    if (code >= PAPER_ISO_A0 && code <= PAPER_FREE_SIZE) {
        if (given) {
            x.ImageableArea[0] = gw;
            x.ImageableArea[1] = gl;
        }
        const PAPERENTRY* row = FindPaperByKey(GetValidFormFlag16(cur) + (DWORD)code);
        if (!row) return;
        WCHAR wide[CCHFORMNAME + 1];
        CopyStringW(wide, row->FormName, CCHFORMNAME);
        CopyUnicode2Str(name, wide, CCHFORMNAME);
    } else if (code >= PAPER_USER_FIRST && code <= PAPER_USER_LAST) {
        USERPAPER16& up = x.UserPaperSize[code - PAPER_USER_FIRST];
        if (given) {
            up.Width = gw;
            up.Length = gl;
        }
        std::memcpy(name, up.Name, CCHFORMNAME);
    } else {
        if (!given) return;
        x.AppPaperSize.Width = gw;
        x.AppPaperSize.Length = gl;
        std::memcpy(name, x.AppPaperSize.Name, CCHFORMNAME);
    }
    name[CCHFORMNAME - 1] = 0;
    TakeForm16(cur, name);
}

}  // namespace

INT16 LoadDevModeFromPrinterData(DRIVERDEVMODE16* pdm, const char* port, const char* device, const char* profile)
{
    (void)port;
    // 1. the model name: the printer-model value, else the device name
    char model[CCHDEVICENAME];
    BYTE value[CCHDEVICENAME];
    DWORD type = 0, needed = 0;
    if (DRVGETPRINTERDATA(device, INT_PD_PRINTER_MODEL16, &type, value, sizeof value, &needed) == PD16_SUCCESS &&
        needed > 0 && value[0])
        CopyName(model, (const char*)value, needed);
    else
        CopyName(model, device, CCHDEVICENAME);

    // 2. the stored record, when it is one of this layout and model
    const char* valueName = profile ? profile : INT_PD_DEFAULT_DEVMODE16;
    if (DRVGETPRINTERDATA(device, valueName, &type, (BYTE*)pdm, sizeof *pdm, &needed) == PD16_SUCCESS &&
        IsValidStoredDevmode16(pdm, needed, model)) {
        SanitizeDevmode16(pdm);
        return 1;
    }

    // 3. the defaults, stored
    SetDefaultDevMode16(pdm, device, model, RowOfModel(model));
    DRVSETPRINTERDATA(device, valueName, REG16_BINARY, (const BYTE*)pdm, sizeof *pdm);
    return 1;
}

INT16 MergePublicFields16(DRIVERDEVMODE16* cur, const void* pdmIn)
{
    // The public part as far as the record's own size says, repaired like every record taken.
    WORD size = 0;
    std::memcpy(&size, (const BYTE*)pdmIn + 36, sizeof size);
    if (size < kEndFields) return 1;
    if (size > KV16_DEVMODE_SIZE) size = KV16_DEVMODE_SIZE;
    DRIVERDEVMODE16 in;
    std::memset(&in, 0, sizeof in);
    std::memcpy(&in, pdmIn, size);
    DWORD inFields = 0;
    std::memcpy(&inFields, (const BYTE*)pdmIn + kOffFields, sizeof inFields);
    for (const auto& f : kFieldEnds)
        if (f.end > size) inFields &= ~f.bit;
    SanitizeDevmode16(&in);
    const DWORD fields = inFields & cur->dmPublic.dmFields;
    DEVMODE16& p = cur->dmPublic;

    if (fields & DM_PRINTQUALITY) {
        const DWORD cls = GetValidResolutionFlag16(cur);
        if (IsResolutionOffered(in.dmPublic.dmPrintQuality, cls)) p.dmPrintQuality = in.dmPublic.dmPrintQuality;
    } else if (cur->dmExtra.RasterResolution > 0 && p.dmPrintQuality > (SHORT)cur->dmExtra.RasterResolution) {
        p.dmPrintQuality = (SHORT)cur->dmExtra.RasterResolution;
    }

    if (fields & DM_ORIENTATION) {
        const SHORT o = in.dmPublic.dmOrientation;
        const SHORT was = p.dmOrientation;
        p.dmOrientation = (o == DMORIENT_PORTRAIT || o == DMORIENT_LANDSCAPE) ? o : DMORIENT_PORTRAIT;
        // a new orientation turns the current form even when no paper is given
        if (p.dmOrientation != was && !(fields & DM_PAPERSIZE)) {
            char name[CCHFORMNAME];
            std::memcpy(name, cur->dmExtra.FormName, CCHFORMNAME);
            name[CCHFORMNAME - 1] = 0;
            TakeForm16(cur, name);
        }
    }

    if (fields & DM_PAPERSIZE) MergePaper16(cur, &in, fields);

    if (fields & DM_COPIES) {
        if (GetValidCopyFlag16(cur) == COPY_SETTABLE) {
            const SHORT n = in.dmPublic.dmCopies;
            p.dmCopies = n < kMinCopies ? kMinCopies : n > kMaxCopies ? kMaxCopies : n;
        } else {
            p.dmCopies = 1;
        }
    }

    if (fields & DM_COLOR) {
        const SHORT c = in.dmPublic.dmColor;
        if (c == DMCOLOR_MONOCHROME || c == DMCOLOR_COLOR) p.dmColor = c;
    }
    return 1;
}

INT16 ExtDeviceModeMinimal(DRIVERDEVMODE16* pdmOut, const char* device, const char* port, const void* pdmIn,
                           const char* profile, UINT16 wMode)
{
    if (!device) return -1;
    DRIVERDEVMODE16 merged;
    LoadDevModeFromPrinterData(&merged, port, device, profile);
    if ((wMode & DM16_MODIFY) && pdmIn) MergePublicFields16(&merged, pdmIn);
    if ((wMode & DM16_COPY) && pdmOut) std::memcpy(pdmOut, &merged, sizeof merged);
    return 1;
}
