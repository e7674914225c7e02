// Windows version query of the stand-in platform; the host can pretend to be
// an older system so that the drivers' version branches can be exercised.
#pragma once
#include "platform/nt/windef.h"

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

#define VER_PLATFORM_WIN32_NT 2

// Fills the record when its size field is right; FALSE with error 87 otherwise.
KV_PLATFORM_API BOOL GetVersionExW(OSVERSIONINFOW* pInfo);

// Host switch: the version GetVersionExW reports (5.0 by default; a ledger reset restores it).
KV_PLATFORM_API void KvSetWindowsVersion(DWORD dwMajor, DWORD dwMinor);
