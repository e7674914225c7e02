// Printer properties in the printer data, and the two-step fetches of the
// printer's and its driver's information, through the build's printer calls
// (the spooler's in the interface build, the engine's in the rendering build).
// A stored size is believed only up to PRINTERDATA_MAX_SIZE, and what counts
// is the number of bytes the second read actually returned.
#include "lib/printerprops.h"

#include <cstring>

#include "lib/kvstring.h"
#include "lib/kvsys.h"
#include "platform/nt/spooler.h"

const PRINTERREGINFO printerRegInfo[] = {
    {u"PrinterDataSize", u"PrinterData"},
};
const int cPrinterRegInfo = (int)(sizeof printerRegInfo / sizeof printerRegInfo[0]);

namespace {

BOOL GetInfo(HANDLE hPrinter, bool driver, DWORD level, BYTE* pBuf, DWORD cb, DWORD* pcbNeeded)
{
    return driver ? KvGetPrinterDriverInfo(hPrinter, level, pBuf, cb, pcbNeeded)
                  : KvGetPrinterInfo(hPrinter, level, pBuf, cb, pcbNeeded);
}

// Asks for the size (the call must fail with ERROR_INSUFFICIENT_BUFFER),
// allocates it and asks again; the block or null.
PVOID FetchInfo(HANDLE hPrinter, bool driver, DWORD level, DWORD* pcbBlock)
{
    DWORD cbNeeded = 0;
    if (pcbBlock) *pcbBlock = 0;
    if (GetInfo(hPrinter, driver, level, nullptr, 0, &cbNeeded) || KvGetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        cbNeeded == 0)
        return nullptr;
    BYTE* pBlock = (BYTE*)KvAllocMem(cbNeeded);
    if (!pBlock) return nullptr;
    const DWORD cbBlock = cbNeeded;
    if (!GetInfo(hPrinter, driver, level, pBlock, cbBlock, &cbNeeded)) {
        KvFreeMem(pBlock);
        return nullptr;
    }
    if (pcbBlock) *pcbBlock = cbBlock;
    return pBlock;
}

}  // namespace

PVOID GetPrinterDataFromRegistry(HANDLE hPrinter, DWORD* pcbSize, int iPair)
{
    if (pcbSize) *pcbSize = 0;
    if (iPair < 0 || iPair >= cPrinterRegInfo) return nullptr;
    const PRINTERREGINFO& names = printerRegInfo[iPair];
    DWORD cbStored = 0, type = 0, cbNeeded = 0;
    if (KvGetPrinterData(hPrinter, names.pwszSizeName, &type, (BYTE*)&cbStored, sizeof cbStored, &cbNeeded) !=
            ERROR_SUCCESS ||
        cbNeeded != sizeof cbStored)
        return nullptr;
    if (cbStored == 0 || cbStored > PRINTERDATA_MAX_SIZE) return nullptr;
    BYTE* pBlock = (BYTE*)KvAllocMem(cbStored);
    if (!pBlock) return nullptr;
    cbNeeded = 0;
    if (KvGetPrinterData(hPrinter, names.pwszDataName, &type, pBlock, cbStored, &cbNeeded) != ERROR_SUCCESS ||
        cbNeeded > cbStored) {
        KvFreeMem(pBlock);
        return nullptr;
    }
    if (pcbSize) *pcbSize = cbNeeded;
    return pBlock;
}

PrinterProperties* GetPrinterProperties(HANDLE hPrinter, const PPDDATA* pPpd)
{
    DWORD cbRead = 0;
    PrinterProperties* pStored = (PrinterProperties*)GetPrinterDataFromRegistry(hPrinter, &cbRead, 0);
    if (pStored && cbRead >= PRINTERPROPERTIES_SIZE && pStored->Version >= PRINTERPROPERTIES_VERSION) {
        pStored->ModelName[PRINTERPROPERTIES_NAME_SIZE - 1] = 0;
        return pStored;
    }
    KvFreeMem(pStored);
    return DefaultPrinterProperties(hPrinter, pPpd);
}

PrinterProperties* DefaultPrinterProperties(HANDLE, const PPDDATA* pPpd)
{
    PrinterProperties* pProps = (PrinterProperties*)KvAllocMem(PRINTERPROPERTIES_SIZE);
    if (!pProps) return nullptr;
    pProps->Version = PRINTERPROPERTIES_VERSION;
    pProps->Size = PRINTERPROPERTIES_SIZE;
    PCWSTR pwszModel = pPpd ? PpdModelName(pPpd) : nullptr;
    if (pwszModel) CopyUnicode2Str(pProps->ModelName, pwszModel, PRINTERPROPERTIES_NAME_SIZE);
    pProps->ModelName[PRINTERPROPERTIES_NAME_SIZE - 1] = 0;
    return pProps;
}

BOOL SavePrinterDataToRegistry(HANDLE hPrinter, const void* pBlock, DWORD cbSize, int iPair)
{
    if (iPair < 0 || iPair >= cPrinterRegInfo || (!pBlock && cbSize)) return FALSE;
    const PRINTERREGINFO& names = printerRegInfo[iPair];
    DWORD cbValue = cbSize;
    if (KvSetPrinterData(hPrinter, names.pwszSizeName, REG_DWORD, &cbValue, sizeof cbValue) != ERROR_SUCCESS)
        return FALSE;
    return KvSetPrinterData(hPrinter, names.pwszDataName, REG_BINARY, pBlock, cbSize) == ERROR_SUCCESS;
}

BOOL SavePrinterProperties(HANDLE hPrinter, const void* pBlock, DWORD cbSize)
{
    return SavePrinterDataToRegistry(hPrinter, pBlock, cbSize, 0);
}

PVOID MyGetPrinter(HANDLE hPrinter, DWORD dwLevel, DWORD* pcbBlock)
{
    return FetchInfo(hPrinter, false, dwLevel, pcbBlock);
}

PVOID MyGetPrinterDriver(HANDLE hPrinter, DWORD dwLevel) { return FetchInfo(hPrinter, true, dwLevel, nullptr); }
