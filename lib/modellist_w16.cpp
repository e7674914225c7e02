// The 16-bit model list, made from the NT model rows: rows 0-12 and 14-24 are
// the NT rows of the same index, row 25 is NT row 13, rows 26-62 are NT rows
// 25-61, and row 13 ("Korvanta HV4837") is a row of its own. The flags are
// moved to the 16-bit positions; NT bits 15 and 31 are not carried.
#include "lib/modeldb16.h"

namespace {

constexpr char kOwnRowName[] = "Korvanta HV4837";
constexpr DEVICE_INFO kOwnRow = {2, 0x08000002, 6, 1, 3, 1, 1, 1};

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

constexpr LONG NtRow(DWORD row16)
{
    if (row16 >= KV16_MODEL_COUNT || row16 == KV16_OWN_ROW) return KV16_NO_NT_ROW;
    if (row16 <= 24) return (LONG)row16;
    if (row16 == 25) return 13;
    return (LONG)row16 - 1;
}

static_assert(NtRow(0) == 0 && NtRow(12) == 12 && NtRow(13) == KV16_NO_NT_ROW && NtRow(14) == 14);
static_assert(NtRow(24) == 24 && NtRow(25) == 13 && NtRow(26) == 25 && NtRow(62) == 61);
static_assert(NtRow(63) == KV16_NO_NT_ROW);

// The list, built once from the NT tables (which are constant-initialised, so
// they are complete before any code runs).
struct MODELLIST16 {
    DEVICE_INFO Info[KV16_MODEL_COUNT];    // 16-bit flag positions
    DEVICE_INFO InfoNt[KV16_MODEL_COUNT];  // NT flag positions, bits 15 and 31 dropped
    char Names[KV16_MODEL_COUNT][KV_MODEL_NAME_CHARS];
};

MODELLIST16 Build()
{
    MODELLIST16 list = {};
    for (DWORD r = 0; r < KV16_MODEL_COUNT; r++) {
        const LONG nt = NtRow(r);
        DEVICE_INFO info = nt == KV16_NO_NT_ROW ? kOwnRow : DeviceInfo[nt];
        info.OptionFlags = OptionFlagsNtTo16(info.OptionFlags);
        list.Info[r] = info;
        list.InfoNt[r] = info;
        list.InfoNt[r].OptionFlags = OptionFlags16ToNt(info.OptionFlags);
        char* name = list.Names[r];
        if (nt == KV16_NO_NT_ROW) {
            for (size_t i = 0; i < sizeof kOwnRowName; i++) name[i] = kOwnRowName[i];
            continue;
        }
        // The NT names are plain ASCII; anything else would show as '?'.
        const WCHAR* w = DeviceName_Info[nt].ModelName;
        for (size_t i = 0; i + 1 < KV_MODEL_NAME_CHARS && w[i]; i++) name[i] = w[i] < 0x80 ? (char)w[i] : '?';
    }
    return list;
}

const MODELLIST16& List()
{
    static const MODELLIST16 list = Build();
    return list;
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

bool SameNameNoCase(const char* a, const char* b)
{
    for (size_t i = 0;; i++) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
        if (a[i] == 0) return true;
    }
}

}  // namespace

LONG NtRowOf16(DWORD row16) { return NtRow(row16); }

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
    return row16 < KV16_MODEL_COUNT ? &List().Info[row16] : &kNoRow;
}

const DEVICE_INFO* GetDeviceInfo16Nt(DWORD row16)
{
    static const DEVICE_INFO kNoRow = {};
    return row16 < KV16_MODEL_COUNT ? &List().InfoNt[row16] : &kNoRow;
}

const char* GetModelName16(DWORD row16) { return row16 < KV16_MODEL_COUNT ? List().Names[row16] : ""; }

const char* GetUserPaperName16(DWORD k) { return k < KV16_USER_PAPER_NAMES ? kUserPaperNames[k] : ""; }

WORD FindModelIndex16(const char* pszModelName)
{
    if (!pszModelName) return 0;
    for (WORD r = 0; r < KV16_MODEL_COUNT; r++) {
        if (SameNameNoCase(List().Names[r], pszModelName)) return r;
    }
    return 0;
}
