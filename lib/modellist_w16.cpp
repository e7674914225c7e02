// Look-ups in the 16-bit model list (made at compile time in modeldb.cpp):
// rows, names by row and by name, and the user paper names.
#include "lib/modeldb16.h"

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
