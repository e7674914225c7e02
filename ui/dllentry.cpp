// Start-up of the interface driver and the one-entry model cache shared by
// every sheet and query of the process: DllInitialize pins the DLL by loading
// its own file once more, makes the lock and empties the cache; the cache
// keeps one model object, reused for the same data file (ignoring case) and
// model name (exact).
#include "lib/kvsys.h"
#include "lib/printerprops.h"
#include "platform/nt/spooler.h"
#include "platform/nt/ui_modules.h"
#include "platform/nt/ui_strings.h"
#include "ui/exports.h"
#include "ui/resources.h"
#include "ui/uidll.h"

HINSTANCE ghInstance = nullptr;
CRITICAL_SECTION psuiSemaphore;

namespace {

PPDDATA* cachedPpdData = nullptr;
ULONG cacheRefCount = 0;

// The resource directory lives in an object of its own; this reference keeps it in every image of the DLL.
__attribute__((used)) const KVRES_DIRECTORY* const kKeepResources = &UiResourceDirectory;

BOOL SameObject(const PPDDATA* pPpd, PCWSTR pwstrDataFile, PCWSTR pwstrModelName)
{
    PCWSTR file = PpdDataFile(pPpd), model = PpdModelName(pPpd);
    return file && model && pwstrDataFile && pwstrModelName && lstrcmpiW(file, pwstrDataFile) == 0 &&
           lstrcmpW(model, pwstrModelName) == 0;
}

}  // namespace

BOOL DllInitialize(HINSTANCE hModule, ULONG ulReason, PVOID pReserved)
{
    (void)pReserved;
    switch (ulReason) {
    case DLL_PROCESS_ATTACH: {
        ghInstance = hModule;
        WCHAR path[MAX_PATH];
        if (GetModuleFileNameW(hModule, path, MAX_PATH)) LoadLibraryW(path);  // stays loaded until the process ends
        InitializeCriticalSection(&psuiSemaphore);
        InitPpdCache();
        break;
    }
    case DLL_PROCESS_DETACH:
        FlushPpdCache();
        DeleteCriticalSection(&psuiSemaphore);
        break;
    default:
        break;
    }
    return TRUE;
}

void InitPpdCache()
{
    cacheRefCount = 0;
    cachedPpdData = nullptr;
}

void FlushPpdCache()
{
    EnterCriticalSection(&psuiSemaphore);
    if (cachedPpdData) {
        cacheRefCount = 0;
        PpdDelete(cachedPpdData);
        cachedPpdData = nullptr;
    }
    LeaveCriticalSection(&psuiSemaphore);
}

PPDDATA* LoadPpdFile(HANDLE hPrinter, BOOL bUseCache)
{
    DRIVER_INFO_2* pInfo = (DRIVER_INFO_2*)MyGetPrinterDriver(hPrinter, 2);
    if (!pInfo) return nullptr;
    PPDDATA* pPpd = nullptr;
    EnterCriticalSection(&psuiSemaphore);
    if (bUseCache && cachedPpdData && SameObject(cachedPpdData, pInfo->pDataFile, pInfo->pName)) {
        cacheRefCount++;
        pPpd = cachedPpdData;
    } else {
        pPpd = PpdCreate(pInfo->pDataFile, pInfo->pName);
        if (pPpd && cacheRefCount == 0) {
            if (cachedPpdData) PpdDelete(cachedPpdData);
            cachedPpdData = pPpd;
            cacheRefCount = 1;
        }
    }
    LeaveCriticalSection(&psuiSemaphore);
    KvFreeMem(pInfo);
    return pPpd;
}

void UnloadPpdFile(PPDDATA* pPpd)
{
    if (!pPpd) return;
    EnterCriticalSection(&psuiSemaphore);
    if (pPpd == cachedPpdData) {
        if (cacheRefCount > 0) cacheRefCount--;
    } else {
        PpdDelete(pPpd);
    }
    LeaveCriticalSection(&psuiSemaphore);
}

const PPDDATA* CachedPpdData()
{
    EnterCriticalSection(&psuiSemaphore);
    const PPDDATA* p = cachedPpdData;
    LeaveCriticalSection(&psuiSemaphore);
    return p;
}

ULONG CachedPpdRefCount()
{
    EnterCriticalSection(&psuiSemaphore);
    ULONG n = cacheRefCount;
    LeaveCriticalSection(&psuiSemaphore);
    return n;
}
