// DrvUpgradePrinter: after the driver is installed over an older one, the
// printer's stored properties are brought to the current version.
#include "lib/kvsys.h"
#include "lib/printerprops.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "platform/nt/sync.h"
#include "ui/exports.h"
#include "ui/queries.h"
#include "ui/uidll.h"

namespace {

PRINTER_DEFAULTSW PrinterDefault = {nullptr, nullptr, KV_PRINTER_ALL_ACCESS};

}  // namespace

BOOL UpgradePrinterProperties(HANDLE hPrinter, const PPDDATA* pPpd)
{
    PrinterProperties* pProps = GetPrinterProperties(hPrinter, pPpd);
    if (!pProps) return FALSE;
    BOOL ok = SavePrinterProperties(hPrinter, pProps, PRINTERPROPERTIES_SIZE);
    KvFreeMem(pProps);
    return ok;
}

BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo)
{
    const DRIVER_UPGRADE_INFO_1* pInfo = (const DRIVER_UPGRADE_INFO_1*)pDriverUpgradeInfo;
    HANDLE hPrinter = nullptr;
    if (Level != 1 || !pInfo || !OpenPrinterW(pInfo->pPrinterName, &hPrinter, &PrinterDefault)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL ok = FALSE;
    const DWORD dwError = GetLastError();  // a missing model object sets no error of its own
    PPDDATA* pPpd = LoadPpdFile(hPrinter, FALSE);
    if (pPpd) {
        EnterCriticalSection(&psuiSemaphore);
        ok = UpgradePrinterProperties(hPrinter, pPpd);
        LeaveCriticalSection(&psuiSemaphore);
        UnloadPpdFile(pPpd);
    } else {
        SetLastError(dwError);
    }
    ClosePrinter(hPrinter);
    return ok;
}
