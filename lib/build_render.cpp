// The rendering DLL's side of the library's seam (kvsys.h): engine memory,
// the engine's last error, printer data through the engine, no look at files,
// and the engine's code-page calls with the driver's own lead-byte rule.
#include "lib/kvstring.h"
#include "lib/kvsys.h"
#include "platform/nt/codepage.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "platform/nt/spooler.h"

namespace {

// Shift-JIS bytes 0xA1-0xDF are single-byte half-width katakana.
constexpr BYTE kKatakanaFirst = 0xA1;
constexpr BYTE kKatakanaLast = 0xDF;

// Counts UTF-16 units up to the terminator, so a surrogate pair counts as two. The string must be
// terminated and not null.
int WideLength(PCWSTR pwsz)
{
    int n = 0;
    while (pwsz[n]) n++;
    return n;
}

}  // namespace

// The entries are positional, so their order must follow the fields of KVBUILDRULES. The interface
// build leaves all five rules off, and the 16-bit build turns on just the four that are off here.
const KVBUILDRULES kvBuildRules = {
    TRUE,   // bToneKnotFractions
    FALSE,  // bPublicPaperAlwaysStored
    FALSE,  // bQuality600From1200Only
    FALSE,  // bWZ2275AlwaysChecked
    FALSE,  // bSolvaneLowersToFileDpi
};

// The block comes back zero-filled, as it does from the other two builds' allocators, so shared
// code sees the same starting contents everywhere.
PVOID KvAllocMem(ULONG cb) { return EngAllocMem(FL_ZERO_MEMORY, cb, KV_MEM_TAG); }

void KvFreeMem(PVOID pv) { EngFreeMem(pv); }

void KvSetLastError(DWORD dwError) { EngSetLastError(dwError); }

DWORD KvGetLastError() { return EngGetLastError(); }

DWORD KvGetPrinterData(HANDLE hPrinter, PCWSTR pwszName, DWORD* pType, BYTE* pData, DWORD cb, DWORD* pcbNeeded)
{
    return EngGetPrinterData(hPrinter, const_cast<LPWSTR>(pwszName), pType, pData, cb, pcbNeeded);
}

DWORD KvSetPrinterData(HANDLE hPrinter, PCWSTR pwszName, DWORD dwType, const void* pData, DWORD cb)
{
    return EngSetPrinterData(hPrinter, const_cast<LPWSTR>(pwszName), dwType, (PBYTE)pData, cb);
}

BOOL KvGetPrinterInfo(HANDLE hPrinter, DWORD dwLevel, BYTE* pBuf, DWORD cb, DWORD* pcbNeeded)
{
    return EngGetPrinter(hPrinter, dwLevel, pBuf, cb, pcbNeeded);
}

BOOL KvGetPrinterDriverInfo(HANDLE hPrinter, DWORD dwLevel, BYTE* pBuf, DWORD cb, DWORD* pcbNeeded)
{
    return EngGetPrinterDriver(hPrinter, nullptr, dwLevel, pBuf, cb, pcbNeeded);
}

BOOL KvDataFileUsable(PCWSTR) { return TRUE; }

// dirBuf stays unwritten here, so a caller must go by the result or the null pointer before
// reading it.
BOOL KvDefaultFileDirectory(PCWSTR, WCHAR (&)[MAX_PATH + 1], PCWSTR* ppwstrDir)
{
    *ppwstrDir = nullptr;
    return FALSE;
}

UINT MyGetACP()
{
    USHORT oem = 0, ansi = 0;
    EngGetCurrentCodePage(&oem, &ansi);
    return ansi;
}

BOOL IsDBCSCodePage(UINT CodePage)
{
    return (CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950) ? TRUE : FALSE;
}

BOOL MyIsDBCSLeadByteEx(UINT CodePage, BYTE b)
{
    if (!IsDBCSCodePage(CodePage) || b < 0x80) return FALSE;
    // On page 932, 0xB1 is a whole character and gives FALSE, while 0x83 starts a pair and gives
    // TRUE. On the other three pages 0xB1 counts as a lead byte.
    if (CodePage == 932 && b >= kKatakanaFirst && b <= kKatakanaLast) return FALSE;
    return TRUE;
}

UINT KvAnsiCodePage() { return MyGetACP(); }

BOOL KvIsLeadByte(UINT CodePage, BYTE b) { return MyIsDBCSLeadByteEx(CodePage, b); }

void KvWideToAnsiString(PSTR pstrDst, INT n, PCWSTR pwstrSrc)
{
    ULONG cb = 0;
    // n must be at least 1: one byte is held back for the terminator, which the engine does not
    // write. The source size goes in as bytes, without its terminator, and cb receives the bytes
    // written, which is where the terminator then goes.
    EngUnicodeToMultiByteN(pstrDst, (ULONG)(n - 1), &cb, pwstrSrc, (ULONG)WideLength(pwstrSrc) * sizeof(WCHAR));
    pstrDst[cb] = 0;
}

INT KvWideToMultiByte(PSTR pstrDst, ULONG cbDst, ULONG* pcbOut, PCWSTR pwstrSrc, ULONG cbSrc)
{
    ULONG cb = 0;
    EngUnicodeToMultiByteN(pstrDst, cbDst, &cb, pwstrSrc, cbSrc);
    if (pcbOut) *pcbOut = cb;
    return (INT)cb;
}

// The engine converts in the ANSI code page whatever page the caller names.
INT KvMultiByteToWide(UINT, PWSTR pwstrDst, INT cchMax, LPCSTR pstrSrc, INT cb)
{
    ULONG cbOut = 0;
    // The engine measures the wide side in bytes, so cchMax is doubled going in and cbOut is
    // halved coming out: 10 bytes written means 5 characters returned.
    EngMultiByteToUnicodeN(pwstrDst, (ULONG)cchMax * sizeof(WCHAR), &cbOut, pstrSrc, (ULONG)cb);
    return (INT)(cbOut / sizeof(WCHAR));
}

BOOL KvDataFileDirectory(INT i, WCHAR (&dirBuf)[MAX_PATH])
{
    // cb is both the buffer size in bytes going in and the variable that receives the size coming
    // out.
    DWORD cb = sizeof dirBuf;
    if (i == 0) return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, (PBYTE)dirBuf, cb, &cb);
    if (i == 1) return GetColorDirectoryW(nullptr, dirBuf, &cb);
    return FALSE;
}
