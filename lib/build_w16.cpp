// The 16-bit driver's side of the library's seam (kvsys.h): locked global
// memory and the code page of the 16-bit stand-in, a last error of its own,
// the system directory as the home of data files (the default print setting
// files under its COLOR folder), and the 16-bit build's rules.
#include "lib/kvsys.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/memory16.h"

namespace {

constexpr char kColorFolder[] = "\\COLOR\\";  // the default files' folder below the system directory
constexpr int kMaxCharBytes = 2;              // longest ANSI character of the pages carried

DWORD g_lastError = 0;

// The system directory as wide characters into cch characters; its length, 0 when it does not fit.
int SystemDirectory(WCHAR* pwsz, int cch)
{
    char dir[MAX_PATH];
    const UINT16 n = GetSystemDirectory(dir, sizeof dir);
    if (n == 0 || n >= sizeof dir) return 0;
    const INT16 w = AnsiToWide16(dir, (INT16)n, pwsz, (INT16)cch);
    return w == (INT16)n ? w : 0;  // a short conversion is no directory
}

// Shift-JIS lead bytes, for a page other than the ANSI one.
BOOL ShiftJisLead(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

const KVBUILDRULES kvBuildRules = {
    FALSE,  // bToneKnotFractions: the pages' rule, as the interface build
    TRUE,   // bPublicPaperAlwaysStored
    TRUE,   // bQuality600From1200Only
    TRUE,   // bWZ2275AlwaysChecked
    TRUE,   // bSolvaneLowersToFileDpi
};

PVOID KvAllocMem(ULONG cb)
{
    HGLOBAL16 h = GlobalAlloc(GHND16, cb);
    if (!h) return nullptr;
    PVOID p = GlobalLock(h);
    if (!p) GlobalFree(h);
    return p;
}

void KvFreeMem(PVOID pv)
{
    if (!pv) return;
    HGLOBAL16 h = GlobalHandle(pv);
    if (!h) return;
    GlobalUnlock(h);
    GlobalFree(h);
}

void KvSetLastError(DWORD dwError) { g_lastError = dwError; }

DWORD KvGetLastError() { return g_lastError; }

BOOL KvDefaultFileDirectory(PCWSTR, WCHAR (&dirBuf)[MAX_PATH + 1], PCWSTR* ppwstrDir)
{
    *ppwstrDir = nullptr;
    int n = SystemDirectory(dirBuf, MAX_PATH);
    if (n == 0) return TRUE;  // a default file is named, but without a directory none can be
    for (size_t i = 0; kColorFolder[i]; i++) {
        if (n >= MAX_PATH) return TRUE;
        dirBuf[n++] = (WCHAR)kColorFolder[i];
    }
    dirBuf[n] = 0;
    *ppwstrDir = dirBuf;
    return TRUE;
}

BOOL KvDataFileDirectory(INT i, WCHAR (&dirBuf)[MAX_PATH]) { return i == 0 && SystemDirectory(dirBuf, MAX_PATH) > 0; }

UINT KvAnsiCodePage() { return GetKBCodePage(); }

BOOL KvIsLeadByte(UINT CodePage, BYTE b)
{
    if (CodePage == 0 || CodePage == GetKBCodePage()) return IsDBCSLeadByte(b);
    return CodePage == 932 ? ShiftJisLead(b) : FALSE;
}

void KvWideToAnsiString(PSTR pstrDst, INT n, PCWSTR pwstrSrc)
{
    if (!pstrDst || n < 1) return;
    WideToAnsi16(pwstrSrc, -1, pstrDst, (INT16)(n > 0x7FFF ? 0x7FFF : n));
}

INT KvWideToMultiByte(PSTR pstrDst, ULONG cbDst, ULONG* pcbOut, PCWSTR pwstrSrc, ULONG cbSrc)
{
    const ULONG cch = cbSrc / sizeof(WCHAR);
    ULONG used = 0;
    for (ULONG i = 0; i < cch;) {
        const ULONG units = (pwstrSrc[i] >= 0xD800 && pwstrSrc[i] <= 0xDBFF && i + 1 < cch) ? 2 : 1;
        char bytes[kMaxCharBytes * 2 + 1];
        const INT16 n = WideToAnsi16(pwstrSrc + i, (INT16)units, bytes, sizeof bytes);
        if (n <= 0 || used + (ULONG)n > cbDst) break;
        for (INT16 k = 0; k < n; k++) pstrDst[used++] = bytes[k];
        i += units;
    }
    if (pcbOut) *pcbOut = used;
    return (INT)used;
}

INT KvMultiByteToWide(UINT CodePage, PWSTR pwstrDst, INT cchMax, LPCSTR pstrSrc, INT cb)
{
    INT out = 0;
    for (INT i = 0; i < cb && out < cchMax;) {
        const INT width = (i + 1 < cb && KvIsLeadByte(CodePage, (BYTE)pstrSrc[i])) ? 2 : 1;
        WCHAR w[3];
        const INT16 n = AnsiToWide16(pstrSrc + i, (INT16)width, w, 3);
        if (n <= 0 || out + n > cchMax) break;
        for (INT16 k = 0; k < n; k++) pwstrDst[out++] = w[k];
        i += width;
    }
    return out;
}
