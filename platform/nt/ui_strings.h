// String calls of the stand-in user-mode system (lengths, comparisons, upper
// case, the wide formatter wsprintfW) and its directories: the system
// directory and the per-process current directory.
#pragma once
#include <cstdarg>

#include "platform/nt/ui_defs.h"

// Longest output of wsprintfW, terminator included, in characters.
#define KV_WSPRINTF_MAX 1024

// Characters before the terminator; 0 for null.
KV_PLATFORM_API INT lstrlenW(LPCWSTR lpString);
// Ordinal comparison by character code: negative, 0 or positive; null sorts first.
KV_PLATFORM_API INT lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
// The same with ASCII letters folded to upper case.
KV_PLATFORM_API INT lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
// Upper-cases ASCII letters in place and returns the string; a value below
// 0x10000 is one character, returned upper-cased in the same form.
KV_PLATFORM_API LPWSTR CharUpperW(LPWSTR lpsz);

// Formats %d %i %u %x %X %c %s %ws %% with the size letters l and h, a width
// and the flags 0 and -; at most KV_WSPRINTF_MAX - 1 characters, always
// terminated. Returns the characters written.
KV_PLATFORM_API INT wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
KV_PLATFORM_API INT wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);

// "C:\WINDOWS\system32": its length, or the size needed (terminator included) when uSize is too small.
KV_PLATFORM_API UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
// The current directory, first the system directory; length, or the size needed.
KV_PLATFORM_API DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
// Sets the current directory to an existing folder given by an absolute path.
KV_PLATFORM_API BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);
