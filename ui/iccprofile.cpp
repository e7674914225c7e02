// The check of the chosen print setting file or ICC profile: the maker and
// model words of a print setting file and, for family 19, its ink list; then
// the monochrome tone table or the ICC header (device class 'prtr', colour
// space 'RGB ', connection space 'Lab ') behind the slot of the chosen ink
// and quality. Slot offsets are computed in 64 bits and every read must lie
// inside the file.
#include "ui/iccprofile.h"

#include "lib/devmode.h"
#include "ui/colortable.h"
#include "ui/datafile.h"
#include "ui/layout.h"
#include "ui/resource_ids.h"
#include "ui/validmsg.h"

namespace {

constexpr DWORD kClassPrinter = 0x70727472;  // 'prtr'
constexpr DWORD kSpaceRgb = 0x52474220;      // 'RGB '
constexpr DWORD kSpaceLab = 0x4C616220;      // 'Lab '
constexpr WORD kQualityPlotter19 = 4;        // family 19: "Plotter setting"
constexpr WORD kAdjustNone = 3;
constexpr DWORD kTextBytes = 32;

DWORD BigEndianAt(const BYTE* p)
{
    return LongToCharLong((DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24);
}

// The header words of a print setting file and, for family 19, its ink count (0: no proper list).
BOOL CheckHeader(KV_DATAFILE* f, const KV_PAGECTX* ctx, DWORD family, DWORD* inks)
{
    BYTE header[kTextBytes];
    if (!DataFileRead(f, 0, header, sizeof header) || !IsMakerWord(ctx, header, KV_TABLE_MODEL_OFFSET)) return FALSE;
    const char* model = family == FAMILY_SOLVANE ? "WM1064" : "WZ2275";
    if (!IsModelWord(header + KV_TABLE_MODEL_OFFSET, model)) return FALSE;
    if (family != FAMILY_PRINTCUT19) return TRUE;
    *inks = 0;
    for (ULONGLONG at = KV_PSF_INK_FIRST;; at += KV_PSF_INK_SIZE) {
        DWORD word;
        if (!DataFileU32(f, at, &word)) return FALSE;  // the list must end with a zero word
        if (word == 0) break;
        BYTE entry[KV_PSF_INK_SIZE];
        if (!DataFileRead(f, at, entry, sizeof entry)) return FALSE;
        (*inks)++;
    }
    return *inks > 0;
}

// The u32 pointer of family 19 for the record's ink and quality at a base.
BOOL Slot19(KV_DATAFILE* f, const KV_PAGECTX* ctx, DWORD base, DWORD* out)
{
    ULONGLONG slot = ((ULONGLONG)(DWORD)KvGet(ctx, KS_InkType) * KV_PSF_QUALITY_SLOTS +
                      (ULONGLONG)(DWORD)KvGet(ctx, KS_PrintQuality)) *
                         4 +
                     base;
    return DataFileU32(f, slot, out);
}

BOOL CheckProfile(KV_DATAFILE* f, const KV_PAGECTX* ctx, DWORD family)
{
    if (family == FAMILY_PRINTCUT19 && KvGet(ctx, KS_PrintMethod) != 0) {
        DWORD tone;
        BYTE table[KV_PSF_TONE_BYTES];
        return Slot19(f, ctx, KV_PSF_TONE, &tone) && DataFileRead(f, tone, table, sizeof table);
    }
    DWORD at = 0;
    if (family == FAMILY_SOLVANE) {
        ULONGLONG slot = (ULONGLONG)(DWORD)KvGet(ctx, KS_PrintQuality) * KV_PSF_SOLVANE_STEP + KV_PSF_SOLVANE_ICC;
        if (!DataFileU32(f, slot, &at)) return FALSE;
    } else if (family == FAMILY_PRINTCUT19) {
        if (!Slot19(f, ctx, KV_PSF_ICC, &at)) return FALSE;
    }
    BYTE header[KV_ICC_HEADER_BYTES];
    if (!DataFileRead(f, at, header, sizeof header)) return FALSE;
    return BigEndianAt(header + 12) == kClassPrinter && BigEndianAt(header + 16) == kSpaceRgb &&
           BigEndianAt(header + 20) == kSpaceLab;
}

// The checks in order; FALSE at the first failure.
BOOL Check(KV_PAGECTX* ctx, DWORD family, BOOL bBrowsing)
{
    LONG quality = KvGet(ctx, KS_PrintQuality);
    LONG mode = KvGet(ctx, KS_ColorAdjustMode);
    WCHAR name[MAX_PATH];
    KvGetText(ctx, KT_IccProfileName, name, MAX_PATH);
    KV_DATAFILE f;
    bool open = false;
    BOOL ok = TRUE;
    bool header = (family == FAMILY_SOLVANE && (quality != 0 || bBrowsing)) ||
                  (family == FAMILY_PRINTCUT19 && (bBrowsing || (quality != kQualityPlotter19 && mode != kAdjustNone)));
    if (header) {
        open = DataFileOpen(&f, name);
        DWORD inks = 0;
        ok = open && CheckHeader(&f, ctx, family, &inks);
        if (ok && family == FAMILY_PRINTCUT19 && (DWORD)KvGet(ctx, KS_InkType) >= inks) KvSet(ctx, KS_InkType, 0);
    }
    bool plotterQuality =
        (family == FAMILY_SOLVANE && quality == 0) || (family == FAMILY_PRINTCUT19 && quality == kQualityPlotter19);
    bool profile = (mode == 2 && KvGet(ctx, KS_DriverUses) == 0) ||
                   (mode == 4 && (family == FAMILY_PJL16 || family == FAMILY_PRINTCUT19));
    if (ok && !plotterQuality && profile) {
        if (!open) open = DataFileOpen(&f, name);
        ok = open && CheckProfile(&f, ctx, family);
    }
    if (open) DataFileClose(&f);
    return ok;
}

}  // namespace

DWORD LongToCharLong(DWORD value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

BOOL ValidateICCProfile(HWND hDlg, KV_PAGECTX* ctx, BOOL bBrowsing)
{
    if (!KvFlag(ctx, OF_RASTER_MODES) || KvDeviceInfo(ctx)->ColorClass != 2) return TRUE;
    DWORD family = (DWORD)KvGet(ctx, KS_DeviceFamily);
    if (Check(ctx, family, bBrowsing)) return TRUE;
    bool settingFile = family == FAMILY_SOLVANE || family == FAMILY_PRINTCUT19;
    ValidationMessage(hDlg, ctx, settingFile ? IDS_PRINT_SETTING_FILE : IDS_ICC_PROFILE,
                      settingFile ? IDS_BAD_PRINT_SETTING_FILE : IDS_BAD_ICC_PROFILE, 0);
    return FALSE;
}
