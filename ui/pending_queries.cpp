// The four spooler queries until their own work: each answers that it is
// not offered (FALSE or -1 with ERROR_CALL_NOT_IMPLEMENTED).
#include "platform/nt/lasterror.h"
#include "ui/exports.h"

BOOL DrvConvertDevMode(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

DWORD DrvDeviceCapabilities(HANDLE, LPWSTR, WORD, PVOID, DEVMODEW*)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return (DWORD)-1;
}

BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL DrvUpgradePrinter(DWORD, LPBYTE)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}
