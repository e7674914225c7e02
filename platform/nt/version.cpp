// Windows version query of the stand-in platform.
#include "platform/nt/version.h"

#include <cstring>

#include "platform/ledger.h"
#include "platform/nt/lasterror.h"

namespace {

constexpr DWORD kDefaultMajor = 5;
constexpr DWORD kDefaultMinor = 0;
constexpr DWORD kBuild = 2195;

DWORD g_major = kDefaultMajor;
DWORD g_minor = kDefaultMinor;

long VersionLive(char*, size_t) { return 0; }
void VersionReset()
{
    g_major = kDefaultMajor;
    g_minor = kDefaultMinor;
}
KvLedgerAutoRegister g_register("version", VersionLive, VersionReset);

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* pInfo)
{
    if (!pInfo || pInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pInfo->dwMajorVersion = g_major;
    pInfo->dwMinorVersion = g_minor;
    pInfo->dwBuildNumber = kBuild;
    pInfo->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(pInfo->szCSDVersion, 0, sizeof pInfo->szCSDVersion);
    return TRUE;
}

void KvSetWindowsVersion(DWORD dwMajor, DWORD dwMinor)
{
    g_major = dwMajor;
    g_minor = dwMinor;
}
