// DrvConvertDevMode: conversions between record versions through the
// library's common routine, and the driver default, which this driver makes
// itself from the printer's model.
#include "lib/defaults.h"
#include "lib/kvsys.h"
#include "lib/printerprops.h"
#include "lib/validate.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "ui/exports.h"
#include "ui/uidll.h"

namespace {

// The default record of the printer's model in the output; TRUE when made.
BOOL DriverDefault(LPWSTR pPrinterName, DEVMODEW* pdmOut)
{
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterW(pPrinterName, &hPrinter, nullptr)) return FALSE;
    BOOL ok = FALSE;
    DRIVER_INFO_2* pInfo = (DRIVER_INFO_2*)MyGetPrinterDriver(hPrinter, 2);
    if (pInfo) {
        PPDDATA* pPpd = PpdCreate(pInfo->pDataFile, pInfo->pName);
        if (pPpd) {
            ok = SetDefaultDevMode((DRIVERDEVMODE*)pdmOut, pInfo->pName, pPpd);
            PpdDelete(pPpd);
        } else {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        KvFreeMem(pInfo);
    }
    ClosePrinter(hPrinter);
    return ok;
}

}  // namespace

BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded, DWORD fMode)
{
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG r = CommonDrvConvertDevmode(pPrinterName, pdmIn, CallerRecordSize(pdmIn), pdmOut, (DWORD*)pcbNeeded, fMode,
                                     psDriverVersions);
    if (r == CDM_RESULT_NOT_HANDLED) {
        if (fMode != CDM_DRIVER_DEFAULT) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return DriverDefault(pPrinterName, pdmOut);
    }
    return r == CDM_RESULT_DONE;
}
