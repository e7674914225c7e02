// The interface DLL's side of the library's seam (kvsys.h): global memory,
// the thread's last error, the spooler's printer calls, the file calls, the
// version query, and the user-mode code-page conversions.
#include <cstring>

#include "lib/kvsys.h"
#include "platform/nt/codepage.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "platform/nt/spooler.h"
#include "platform/nt/version.h"

namespace {

constexpr int kMaxCharBytes = 2;            // longest ANSI character of the pages carried
constexpr DWORD kPathDirectoryVersion = 5;  // from this major version on, the caller's path gives the directory

// Converts as many whole characters as fit in cbMax bytes, one at a time; the bytes written.
int EncodeWholeCharacters(PSTR pstrDst, int cbMax, PCWSTR pwstrSrc)
{
    int used = 0;
    for (int i = 0; pwstrSrc[i];) {
        int units =
            (pwstrSrc[i] >= 0xD800 && pwstrSrc[i] <= 0xDBFF && pwstrSrc[i + 1] >= 0xDC00 && pwstrSrc[i + 1] <= 0xDFFF)
                ? 2
                : 1;
        char bytes[kMaxCharBytes * 2];
        int n = WideCharToMultiByte(CP_ACP, 0, pwstrSrc + i, units, bytes, sizeof bytes, nullptr, nullptr);
        if (n <= 0 || used + n > cbMax) break;
        for (int k = 0; k < n; k++) pstrDst[used++] = bytes[k];
        i += units;
    }
    return used;
}

}  // namespace

const KVBUILDRULES kvBuildRules = {
    FALSE,  // bToneKnotFractions
    FALSE,  // bPublicPaperAlwaysStored
    FALSE,  // bQuality600From1200Only
    FALSE,  // bWZ2275AlwaysChecked
    FALSE,  // bSolvaneLowersToFileDpi
};

PVOID KvAllocMem(ULONG cb) { return (PVOID)GlobalAlloc(GPTR, cb); }

void KvFreeMem(PVOID pv)
{
    if (pv) GlobalFree((HGLOBAL)pv);
}

void KvSetLastError(DWORD dwError) { SetLastError(dwError); }

DWORD KvGetLastError() { return GetLastError(); }

DWORD KvGetPrinterData(HANDLE hPrinter, PCWSTR pwszName, DWORD* pType, BYTE* pData, DWORD cb, DWORD* pcbNeeded)
{
    return GetPrinterDataW(hPrinter, const_cast<LPWSTR>(pwszName), pType, pData, cb, pcbNeeded);
}

DWORD KvSetPrinterData(HANDLE hPrinter, PCWSTR pwszName, DWORD dwType, const void* pData, DWORD cb)
{
    return SetPrinterDataW(hPrinter, const_cast<LPWSTR>(pwszName), dwType, (PBYTE)pData, cb);
}

BOOL KvGetPrinterInfo(HANDLE hPrinter, DWORD dwLevel, BYTE* pBuf, DWORD cb, DWORD* pcbNeeded)
{
    return GetPrinterW(hPrinter, dwLevel, pBuf, cb, pcbNeeded);
}

BOOL KvGetPrinterDriverInfo(HANDLE hPrinter, DWORD dwLevel, BYTE* pBuf, DWORD cb, DWORD* pcbNeeded)
{
    return GetPrinterDriverW(hPrinter, nullptr, dwLevel, pBuf, cb, pcbNeeded);
}

BOOL KvDataFileUsable(PCWSTR pwstrDataFile)
{
    if (!pwstrDataFile) return FALSE;
    HANDLE h = CreateFileW(pwstrDataFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    CloseHandle(h);
    return TRUE;
}

// Before version 5 the directory is the printer-driver directory of the "Windows NT x86" environment.
BOOL KvDefaultFileDirectory(PCWSTR pwstrPath, WCHAR (&dirBuf)[MAX_PATH + 1], PCWSTR* ppwstrDir)
{
    *ppwstrDir = pwstrPath;
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info) || info.dwMajorVersion >= kPathDirectoryVersion) return TRUE;
    WCHAR env[] = u"Windows NT x86";
    DWORD needed = 0;
    *ppwstrDir = nullptr;
    std::memset(dirBuf, 0, sizeof dirBuf);
    if (!GetPrinterDriverDirectoryW(nullptr, env, 1, (PBYTE)dirBuf, (DWORD)(MAX_PATH * sizeof(WCHAR)), &needed))
        return TRUE;
    size_t len = 0;
    while (len < MAX_PATH && dirBuf[len]) len++;
    if (len + 1 >= MAX_PATH) return TRUE;
    dirBuf[len] = u'\\';  // the directory is kept whole
    dirBuf[len + 1] = 0;
    *ppwstrDir = dirBuf;
    return TRUE;
}

UINT KvAnsiCodePage() { return GetACP(); }

BOOL KvIsLeadByte(UINT CodePage, BYTE b) { return IsDBCSLeadByteEx(CodePage, b); }

void KvWideToAnsiString(PSTR pstrDst, INT n, PCWSTR pwstrSrc)
{
    if (WideCharToMultiByte(CP_ACP, 0, pwstrSrc, -1, pstrDst, n, nullptr, nullptr) <= 0) {
        // Too long: keep the whole characters that fit before the terminator.
        pstrDst[EncodeWholeCharacters(pstrDst, n - 1, pwstrSrc)] = 0;
    }
}

INT KvWideToMultiByte(PSTR pstrDst, ULONG cbDst, ULONG* pcbOut, PCWSTR pwstrSrc, ULONG cbSrc)
{
    // The source size is in bytes; the converter counts characters.
    ULONG cch = cbSrc / sizeof(WCHAR);
    INT r = WideCharToMultiByte(CP_ACP, 0, pwstrSrc, cch > 0x7FFFFFFFu ? 0x7FFFFFFF : (INT)cch, pstrDst,
                                cbDst > 0x7FFFFFFFu ? 0x7FFFFFFF : (INT)cbDst, nullptr, nullptr);
    if (pcbOut) *pcbOut = (ULONG)r;
    return r;
}

INT KvMultiByteToWide(UINT CodePage, PWSTR pwstrDst, INT cchMax, LPCSTR pstrSrc, INT cb)
{
    INT cch = MultiByteToWideChar(CodePage, 0, pstrSrc, cb, pwstrDst, cchMax);
    return cch < 0 ? 0 : cch;
}

BOOL KvDataFileDirectory(INT i, WCHAR (&dirBuf)[MAX_PATH])
{
    DWORD cb = sizeof dirBuf;
    if (i == 0) return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, (PBYTE)dirBuf, cb, &cb);
    if (i == 1) return GetColorDirectoryW(nullptr, dirBuf, &cb);
    return FALSE;
}
