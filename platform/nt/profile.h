// Profile API of the stand-in user-mode system: private profile (INI) files
// read and written key by key, in wide and ANSI forms over one engine that
// works in the ANSI code page; the 16-bit stand-in reuses the engine.
#pragma once
#include "platform/nt/ui_defs.h"

// Folder of a profile file named without one.
#define KV_PROFILE_DEFAULT_DIRECTORY u"C:\\WINDOWS"
// Longest line the engine keeps whole, in bytes.
#define KV_PROFILE_MAX_LINE 4096

// Writes, replaces or (null value) removes a key, or (null key) removes a
// section; creates the file when missing. TRUE, or FALSE with the file as it was.
KV_PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                                LPCWSTR lpFileName);
KV_PLATFORM_API BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// Reads a key's value (or the default) into nSize characters, terminated; the
// characters copied. A null section or key answers 0 with error 87.
KV_PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                               LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
KV_PLATFORM_API DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                               LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);

// The engine, for the stand-ins: section, key and value in ANSI bytes, the file by its wide name.
KV_PLATFORM_API BOOL KvProfileWrite(LPCSTR section, LPCSTR key, LPCSTR value, LPCWSTR path);
// The value or the default (null: ""), in ANSI bytes, at most cb - 1 of them; the bytes copied.
KV_PLATFORM_API DWORD KvProfileRead(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD cb, LPCWSTR path);

// ---- host side ----
// Switch: every profile write fails (FALSE, file unchanged) while on.
KV_PLATFORM_API void KvProfileFailWrites(BOOL on);
// Profile writes and reads since the last reset.
KV_PLATFORM_API ULONG KvProfileWriteCount();
KV_PLATFORM_API ULONG KvProfileReadCount();
// Disarms the switch and zeroes the counters.
KV_PLATFORM_API void KvProfileReset();
