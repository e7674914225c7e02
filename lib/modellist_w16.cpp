// The 16-bit model list, made at compile time from the NT rows, and its
// look-ups: rows, names by row and by name, and the user paper names.
#include "lib/modeldb16.h"

#include "lib/modeldb_rows.h"

namespace {

const char* const kUserPaperNames[KV16_USER_PAPER_NAMES] = {"User Size 1",
                                                            "User Size 2",
                                                            "User Size 3",
                                                            "User Size 4",
                                                            "User Size 5",
                                                            "User Size 6",
                                                            "User Size 7",
                                                            "User Size 8",
                                                            "User Size 9",
                                                            "User Size 10",
                                                            "Specify within application"};

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

bool SameNameNoCase(const char* a, const char* b)
{
    for (size_t i = 0;; i++) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
        if (a[i] == 0) return true;
    }
}

}  // namespace

// The 16-bit build's model list, made at compile time from the NT rows:
// rows 0-12 and 14-24 are the NT rows of the same index, row 25 is NT row 13,
// rows 26-62 are NT rows 25-61, row 13 ("Korvanta HV4837") is a row of its
// own; the flags move to the 16-bit positions (NT bits 15 and 31 are not
// carried) and the names are the NT names in ANSI (they are plain ASCII).
namespace {

constexpr char kOwnRowName[] = "Korvanta HV4837";
constexpr DEVICE_INFO kOwnRow = {2, 0x08000002, 6, 1, 3, 1, 1, 1};

constexpr MODELLIST16 MakeModelList16()
{
    MODELLIST16 list = {};
    for (DWORD r = 0; r < KV16_MODEL_COUNT; r++) {
        const LONG nt = NtRowOf16(r);
        DEVICE_INFO info = nt == KV16_NO_NT_ROW ? kOwnRow : kModelRows.Info[nt];
        info.OptionFlags = OptionFlagsNtTo16(info.OptionFlags);
        list.Info[r] = info;
        list.InfoNt[r] = info;
        list.InfoNt[r].OptionFlags = OptionFlags16ToNt(info.OptionFlags);
        const WCHAR* wide = nt == KV16_NO_NT_ROW ? nullptr : kModelRows.Names[nt].ModelName;
        for (size_t i = 0; i + 1 < KV_MODEL_NAME_CHARS; i++) {
            const WCHAR c = wide ? wide[i] : (WCHAR)kOwnRowName[i];
            if (c == 0) break;
            list.Names[r][i] = c < 0x80 ? (char)c : '?';
        }
    }
    return list;
}

}  // namespace

constexpr MODELLIST16 ModelList16 = MakeModelList16();

static_assert(ModelList16.Info[13].DeviceFamily == 2 && ModelList16.Info[13].OptionFlags == 0x08000002);
static_assert(ModelList16.Info[19].OptionFlags == 0x00100000, "NT Binary moves to bit 20");
static_assert(ModelList16.Info[3].OptionFlags == 0x40000100 && ModelList16.Info[41].OptionFlags == 0x40000100);
static_assert(ModelList16.Info[25].OptionFlags == kModelRows.Info[13].OptionFlags &&
              ModelList16.Info[62].ColorClass == 0);
static_assert(ModelList16.Names[32][9] == 'W' && ModelList16.Names[13][14] == '7' && ModelList16.Names[13][15] == 0);

LONG Row16OfNt(DWORD ntRow)
{
    if (ntRow >= KV_MODEL_COUNT) return -1;
    if (ntRow == 13) return 25;
    if (ntRow <= 24) return (LONG)ntRow;
    return (LONG)ntRow + 1;
}

const DEVICE_INFO* GetDeviceInfo16(DWORD row16)
{
    static const DEVICE_INFO kNoRow = {};
    return row16 < KV16_MODEL_COUNT ? &ModelList16.Info[row16] : &kNoRow;
}

const DEVICE_INFO* GetDeviceInfo16Nt(DWORD row16)
{
    static const DEVICE_INFO kNoRow = {};
    return row16 < KV16_MODEL_COUNT ? &ModelList16.InfoNt[row16] : &kNoRow;
}

const char* GetModelName16(DWORD row16) { return row16 < KV16_MODEL_COUNT ? ModelList16.Names[row16] : ""; }

const char* GetUserPaperName16(DWORD k) { return k < KV16_USER_PAPER_NAMES ? kUserPaperNames[k] : ""; }

WORD FindModelIndex16(const char* pszModelName)
{
    if (!pszModelName) return 0;
    for (WORD r = 0; r < KV16_MODEL_COUNT; r++) {
        if (SameNameNoCase(ModelList16.Names[r], pszModelName)) return r;
    }
    return 0;
}
