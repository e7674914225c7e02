// Colour table files of the pages: the default name of a model's table, the
// check of the chosen table's header, and the header texts that the colour
// page shows for a colour table or print setting file.
#include "ui/colortable.h"

#include <cstring>

#include "lib/kvstring.h"
#include "lib/kvsys.h"
#include "lib/printerprops.h"
#include "platform/nt/codepage.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_strings.h"
#include "ui/datafile.h"
#include "ui/layout.h"
#include "ui/resource_ids.h"
#include "ui/validmsg.h"

namespace {

// Default table names are put together from the driver's folder and the settings, and chosen files
// are judged or read through their header. The header carries a maker word at its start and a
// model word at offset 16, which ValidateColorTableFile compares through IsMakerWord and
// IsModelWord. The display texts are read separately, at an offset the caller gives. The routines
// share no state but the page context, where the file name is stored, so a name has to be set
// there before a check or a read.
constexpr char16_t kWM63Table[] = u"WM63AXST.TBC";
constexpr char16_t kModel30[] = u"Korvanta WM2663-75/2663-93";
constexpr DWORD kMakerChars = 16;  // room of the maker word in a header

char Upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// The folder of the printer driver's file, its last backslash included; empty when it cannot be had.
void DriverFolder(HANDLE hPrinter, PWSTR out, DWORD cch)
{
    // Set first, so that every early way out leaves an empty string.
    out[0] = 0;
    DRIVER_INFO_2* pInfo = (DRIVER_INFO_2*)MyGetPrinterDriver(hPrinter, 2);
    if (!pInfo) return;
    PCWSTR path = pInfo->pDriverPath;
    DWORD n = path ? (DWORD)lstrlenW(path) : 0;
    while (n > 0 && path[n - 1] != u'\\') n--;
    // The count n includes the backslash: C:\drv\a.dll gives the 7 characters C:\drv\. A folder
    // that does not fit with its ending zero is left empty, not cut.
    if (n > 0 && n < cch) {
        std::memcpy(out, path, n * sizeof(WCHAR));
        out[n] = 0;
    }
    KvFreeMem(pInfo);
}

}  // namespace

BOOL IsMakerWord(const KV_PAGECTX* ctx, const BYTE* bytes, DWORD cb)
{
    WCHAR maker[kMakerChars + 1];
    INT n = LoadStringW(ctx->hInstance, KvStr(ctx, IDS_MAKER), maker, kMakerChars + 1);
    // A missing string must fail here, because a word of no characters would match any header. The
    // second test keeps the loop inside the given bytes.
    if (n <= 0 || (DWORD)n > cb) return FALSE;
    for (INT i = 0; i < n; i++) {
        if (maker[i] >= 0x80 || Upper((char)bytes[i]) != Upper((char)maker[i])) return FALSE;
    }
    return TRUE;
}

BOOL IsModelWord(const BYTE* modelWord, const char* word)
{
    for (DWORD i = 0; i < KV_TABLE_MODEL_CHARS; i++) {
        if (Upper((char)modelWord[i]) != Upper(word[i])) return FALSE;
        // A word shorter than six characters matches only if the header has a zero at the same
        // place, since the terminator is compared first. Bytes after the sixth are never looked
        // at.
        if (!word[i]) return TRUE;
    }
    return TRUE;
}

void MakeColorTableFileName(KV_PAGECTX* ctx) { ctx->pLayout->MakeColorTableFileName(ctx); }

void NtMakeColorTableFileName(KV_PAGECTX* ctx)
{
    WCHAR name[MAX_PATH];
    DriverFolder(ctx->hPrinter, name, MAX_PATH);
    WCHAR file[16];
    DWORD family = (DWORD)KvGet(ctx, KS_DeviceFamily);
    if (family == FAMILY_PJL10 || family == FAMILY_PJL16) {
        std::memcpy(file, kWM63Table, sizeof kWM63Table);
    } else {
        WCHAR model[CCHDEVICENAME];
        KvGetText(ctx, KT_DeviceName, model, CCHDEVICENAME);
        LONG media = KvGet(ctx, KS_MediaType);
        // Media 1 with ink 0 on a model other than kModel30 gives PGL_GS20.TBL. Any media value
        // but 0 and 1 takes the PSG_ prefix. The 12 characters and their zero fit into file.
        wsprintfW(file, u"%s%s%s.TBL",
                  media == 0   ? u"PMM_"
                  : media == 1 ? u"PGL_"
                               : u"PSG_",
                  KvGet(ctx, KS_InkType) == 0 ? u"GS" : u"GA", lstrcmpW(model, kModel30) == 0 ? u"30" : u"20");
    }
    DWORD dir = (DWORD)lstrlenW(name), add = (DWORD)lstrlenW(file);
    if (dir + add >= MAX_PATH) {  // a cut name would name another file: no name at all
        KvClearText(ctx, KT_ColorTableFileName);
        return;
    }
    // The extra character is the ending zero. A folder of 247 characters plus a name of 12 just
    // fits into MAX_PATH; 248 is refused above.
    std::memcpy(name + dir, file, (add + 1) * sizeof(WCHAR));
    if (!KvSetText(ctx, KT_ColorTableFileName, name)) KvClearText(ctx, KT_ColorTableFileName);
}

BOOL ValidateColorTableFile(HWND hDlg, KV_PAGECTX* ctx)
{
    DWORD family = (DWORD)KvGet(ctx, KS_DeviceFamily);
    if (family == FAMILY_SOLVANE || family == FAMILY_PRINTCUT19) return TRUE;
    // The file matters only under this combination of settings; under others a missing or foreign
    // table does not stop the user.
    if (!KvFlag(ctx, OF_RASTER_MODES) || KvGet(ctx, KS_DriverUses) != 0 || KvGet(ctx, KS_ColorAdjustMode) != 1)
        return TRUE;
    if (KvGet(ctx, KS_PrintMethod) != 0 && family != FAMILY_PJL16) return TRUE;
    WCHAR name[MAX_PATH];
    KvGetText(ctx, KT_ColorTableFileName, name, MAX_PATH);
    BYTE header[KV_TABLE_HEADER_BYTES];
    KV_DATAFILE f;
    BOOL ok = DataFileOpen(&f, name);
    ok = ok && DataFileRead(&f, 0, header, sizeof header);
    DataFileClose(&f);
    // The && chain keeps the header from being examined unless it was read in full. The maker test
    // is limited to 16 bytes, so it cannot run into the model word behind it.
    ok = ok && IsMakerWord(ctx, header, kMakerChars) && !IsModelWord(header + KV_TABLE_MODEL_OFFSET, "WM1064");
    if (!ok) ValidationMessage(hDlg, ctx, IDS_COLOR_TABLE, IDS_BAD_COLOR_TABLE, 0);
    return ok;
}

BOOL GetTypeFromColorTableFile(const KV_PAGECTX* ctx, DWORD offset, PWSTR text, DWORD cch)
{
    if (!text || cch == 0) return FALSE;
    text[0] = 0;
    DWORD family = (DWORD)KvGet(ctx, KS_DeviceFamily);
    WCHAR name[MAX_PATH];
    KvGetText(ctx, family == FAMILY_SOLVANE || family == FAMILY_PRINTCUT19 ? KT_IccProfileName : KT_ColorTableFileName,
              name, MAX_PATH);
    DWORD cb = ctx->pLayout->colorTableReadSize;
    BYTE bytes[KV_COLOR_TABLE_TEXT_READ];
    // The read size comes from the layout. It must cover the 32 bytes scanned below and still fit
    // into the buffer.
    if (cb < KV_TABLE_TEXT_BYTES || cb > sizeof bytes) return FALSE;
    KV_DATAFILE f;
    BOOL ok = DataFileOpen(&f, name) && DataFileRead(&f, offset, bytes, cb);
    DataFileClose(&f);
    if (!ok) return FALSE;
    // The first 32 bytes, ended at a whole character: a lead byte without its trail is dropped.
    char ansi[KV_TABLE_TEXT_BYTES + 1];
    UINT cp = GetACP();
    DWORD n = 0;
    while (n < KV_TABLE_TEXT_BYTES && bytes[n]) {
        DWORD step = IsDBCSLeadByteEx(cp, bytes[n]) ? 2 : 1;
        // With 31 single bytes followed by a lead byte, n + step would be 33, so the text ends at
        // 31.
        if (n + step > KV_TABLE_TEXT_BYTES) break;
        n += step;
    }
    std::memcpy(ansi, bytes, n);
    ansi[n] = 0;
    CopyStr2WideChar(0, text, ansi, (INT)cch);
    // Ends the text within cch characters even if the conversion filled the whole buffer.
    text[cch - 1] = 0;
    return TRUE;
}
