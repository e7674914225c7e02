// String calls and directories of the stand-in user-mode system: lengths,
// ordinal comparisons, ASCII upper case, the system directory and the
// per-process current directory (first the system directory).
#include "platform/nt/ui_strings.h"

#include <cstring>
#include <mutex>
#include <string>

#include "platform/ledger.h"
#include "platform/nt/files.h"
#include "platform/nt/lasterror.h"

namespace {

constexpr DWORD kErrorNameTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE

std::mutex g_lock;
std::u16string& CurrentDirectory()
{
    static std::u16string* d = new std::u16string(KV_SYSTEM_DIRECTORY);  // outlives static users
    return *d;
}

WCHAR Upper(WCHAR c) { return c >= u'a' && c <= u'z' ? (WCHAR)(c - u'a' + u'A') : c; }

// Copies text into a buffer of cch characters: its length, or the size needed with the terminator.
DWORD CopyOut(const std::u16string& text, LPWSTR buf, DWORD cch)
{
    DWORD n = (DWORD)text.size();
    if (!buf || cch <= n) return n + 1;
    std::memcpy(buf, text.data(), n * sizeof(WCHAR));
    buf[n] = 0;
    return n;
}

long LedgerLive(char*, size_t) { return 0; }
void LedgerReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    CurrentDirectory() = KV_SYSTEM_DIRECTORY;
}

KvLedgerAutoRegister g_ledger("ui current directory", LedgerLive, LedgerReset);

}  // namespace

INT lstrlenW(LPCWSTR lpString)
{
    if (!lpString) return 0;
    INT n = 0;
    while (lpString[n]) n++;
    return n;
}

INT lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (;; a++, b++) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
}

INT lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (;; a++, b++) {
        WCHAR x = Upper(*a), y = Upper(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

LPWSTR CharUpperW(LPWSTR lpsz)
{
    if ((ULONG_PTR)lpsz < 0x10000) return (LPWSTR)(ULONG_PTR)Upper((WCHAR)(ULONG_PTR)lpsz);
    for (LPWSTR p = lpsz; *p; p++) *p = Upper(*p);
    return lpsz;
}

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) { return (UINT)CopyOut(KV_SYSTEM_DIRECTORY, lpBuffer, uSize); }

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return CopyOut(CurrentDirectory(), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName)
{
    if (!lpPathName || !lpPathName[0]) return (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    size_t n = (size_t)lstrlenW(lpPathName);
    if (n >= MAX_PATH) return (SetLastError(kErrorNameTooLong), FALSE);
    bool absolute = n >= 3 && lpPathName[1] == u':' && lpPathName[2] == u'\\';
    if (!absolute) return (SetLastError(ERROR_PATH_NOT_FOUND), FALSE);
    DWORD attributes = GetFileAttributesW(lpPathName);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return (SetLastError(ERROR_PATH_NOT_FOUND), FALSE);
    std::u16string path(lpPathName, n);
    while (path.size() > 3 && path.back() == u'\\') path.pop_back();
    std::lock_guard<std::mutex> hold(g_lock);
    CurrentDirectory() = path;
    return TRUE;
}
