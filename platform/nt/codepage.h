// Code pages of the stand-in NT platform: 1252 and 932, converted through
// iconv, behind the user-mode conversion calls (WideCharToMultiByte ...) and
// the engine's (EngMultiByteToUnicodeN ...). The ANSI code page is a host
// switch: 1252 unless a test asks for 932.
#pragma once
#include "platform/nt/windef.h"

#define CP_ACP 0
#define KV_CP_LATIN1 1252
#define KV_CP_SHIFTJIS 932

// MultiByteToWideChar flag (accepted, no effect: the pages have no composed forms).
#define MB_PRECOMPOSED 0x00000001

// Win32 conversions: a length of -1 means a terminated string, counted with
// its terminator; an output size of 0 asks for the size needed. 0 on failure
// (last error 87, 122 or 1004).
KV_PLATFORM_API INT WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, INT cchWideChar,
                                        LPSTR lpMultiByteStr, INT cbMultiByte, LPCSTR lpDefaultChar,
                                        BOOL* lpUsedDefaultChar);
KV_PLATFORM_API INT MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, INT cbMultiByte,
                                        LPWSTR lpWideCharStr, INT cchWideChar);
// TRUE when the byte opens a double-byte character of the code page.
KV_PLATFORM_API BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
KV_PLATFORM_API UINT GetACP();

// Engine conversions in the ANSI code page: as many whole characters as fit,
// no terminator added; the byte count written goes to the optional out value.
KV_PLATFORM_API void EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                            ULONG* BytesInUnicodeString, const CHAR* MultiByteString,
                                            ULONG BytesInMultiByteString);
KV_PLATFORM_API void EngUnicodeToMultiByteN(CHAR* MultiByteString, ULONG MaxBytesInMultiByteString,
                                            ULONG* BytesInMultiByteString, const WCHAR* UnicodeString,
                                            ULONG BytesInUnicodeString);
KV_PLATFORM_API void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage);

// ---- host side ----

// Sets the ANSI code page (1252 or 932); FALSE for any other page.
KV_PLATFORM_API BOOL KvSetAnsiCodePage(UINT cp);
