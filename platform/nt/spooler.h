// Spooler of the stand-in NT platform: printers by name with their printer
// data (named, typed, sized values), printer and driver information
// (PRINTER_INFO_2 with a configurable DEVMODE, DRIVER_INFO_1-3), the
// printer-driver and colour directories, and the engine's side of the same
// store: EngGetPrinter, EngGetPrinterData, EngWritePrinter into a byte sink
// per printer (kept in memory, or written through to the host as it comes),
// EngGetPrinterDataFileName and EngGetDriverName per device.
#pragma once
#include "platform/nt/windef.h"

struct DEVMODEW;  // the public DEVMODE, declared with the settings record

// Printer data value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_BINARY 3
#define REG_DWORD 4

// The one environment this spooler serves.
#define KV_ENVIRONMENT u"Windows NT x86"

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    DEVMODEW* pDevMode;
    DWORD DesiredAccess;
};

// Level-2 printer information; its strings and DEVMODE follow it in the same block.
struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    DEVMODEW* pDevMode;  // null when the printer has no stored DEVMODE
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PVOID pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
typedef PRINTER_INFO_2W PRINTER_INFO_2;

struct DRIVER_INFO_1W {
    LPWSTR pName;
};
struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};
struct DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;         // null when the driver has no help file
    LPWSTR pDependentFiles;   // null
    LPWSTR pMonitorName;      // null
    LPWSTR pDefaultDataType;  // "RAW"
};
typedef DRIVER_INFO_2W DRIVER_INFO_2;
typedef DRIVER_INFO_3W DRIVER_INFO_3;

// ---- user-mode spooler calls ----

// FALSE with ERROR_INVALID_PRINTER_NAME for a printer that is not installed.
KV_PLATFORM_API BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
KV_PLATFORM_API BOOL ClosePrinter(HANDLE hPrinter);
// ERROR_SUCCESS; ERROR_FILE_NOT_FOUND for a missing value; ERROR_MORE_DATA
// (type and needed size set) when nSize is too small.
KV_PLATFORM_API DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, PDWORD pType, PBYTE pData, DWORD nSize,
                                      PDWORD pcbNeeded);
KV_PLATFORM_API DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, PBYTE pData, DWORD cbData);
// Level 2 only; a short buffer fails with ERROR_INSUFFICIENT_BUFFER and the needed size.
KV_PLATFORM_API BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, PBYTE pPrinter, DWORD cbBuf, PDWORD pcbNeeded);
// Levels 1-3 for the current environment (null) or "Windows NT x86".
KV_PLATFORM_API BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, PBYTE pDriverInfo,
                                       DWORD cbBuf, PDWORD pcbNeeded);
// The printer-driver directory (level 1) of the local machine; sizes in bytes.
KV_PLATFORM_API BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, PBYTE pDriverDirectory,
                                                DWORD cbBuf, PDWORD pcbNeeded);
// The colour directory of the local machine; *pdwSize in bytes.
KV_PLATFORM_API BOOL GetColorDirectoryW(LPCWSTR pMachineName, LPWSTR pBuffer, PDWORD pdwSize);

// ---- engine calls ----

KV_PLATFORM_API BOOL EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, PBYTE pPrinter, DWORD cbBuf, PDWORD pcbNeeded);
KV_PLATFORM_API DWORD EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, PDWORD pType, PBYTE pData, DWORD cSize,
                                        PDWORD pcbNeeded);
KV_PLATFORM_API DWORD EngSetPrinterData(HANDLE hPrinter, LPWSTR pType, DWORD dwType, PBYTE lpbPrinterData,
                                        DWORD cjPrinterData);
KV_PLATFORM_API BOOL EngGetPrinterDriver(HANDLE hPrinter, LPWSTR pEnvironment, DWORD dwLevel, PBYTE lpbDrvInfo,
                                         DWORD cbBuf, PDWORD pcbNeeded);
// Appends to the printer's byte sink; the switches below make it fail or write short.
KV_PLATFORM_API BOOL EngWritePrinter(HANDLE hPrinter, PVOID pBuf, DWORD cbBuf, PDWORD pcWritten);
// The data file and the driver file of the printer bound to the device; null when unbound.
KV_PLATFORM_API LPWSTR EngGetPrinterDataFileName(HDEV hdev);
KV_PLATFORM_API LPWSTR EngGetDriverName(HDEV hdev);

// ---- host side ----

// Longest printer name, value name and file name the store keeps.
#define KV_SPOOLER_MAX_NAME 260
// Largest printer data value.
#define KV_SPOOLER_MAX_VALUE (1u << 20)

// Installs a printer (driver name, port "LPT1:", no DEVMODE, no data); the
// driver files default to KVRD.DLL, KVRD.PPD and KVRDUI.DLL in the driver
// version directory. FALSE when the name is taken or too long.
KV_PLATFORM_API BOOL KvSpoolerAddPrinter(LPCWSTR pPrinterName, LPCWSTR pDriverName);
// Sets the driver files (full paths; null keeps the current one; help file "" = none).
KV_PLATFORM_API BOOL KvSpoolerSetDriverFiles(LPCWSTR pPrinterName, LPCWSTR pDriverPath, LPCWSTR pDataFile,
                                             LPCWSTR pConfigFile, LPCWSTR pHelpFile);
// The printer's stored DEVMODE: the given bytes, or none for null or 0 bytes.
// In PRINTER_INFO_2 the bytes are followed by zeros up to the size their own
// dmSize + dmDriverExtra declare (at least the 72-byte header).
KV_PLATFORM_API BOOL KvSpoolerSetDevMode(LPCWSTR pPrinterName, PCVOID pDevMode, DWORD cb);
// Sets or (null data and type REG_NONE) removes a value without a handle.
KV_PLATFORM_API BOOL KvSpoolerSetValue(LPCWSTR pPrinterName, LPCWSTR pValueName, DWORD type, PCVOID pData, DWORD cb);
// Copies up to cb bytes of a value; its size, or -1 when it does not exist.
KV_PLATFORM_API LONG KvSpoolerGetValue(LPCWSTR pPrinterName, LPCWSTR pValueName, PDWORD pType, PVOID pData, DWORD cb);
// Binds an engine device to a printer for EngGetPrinterDataFileName / EngGetDriverName.
KV_PLATFORM_API BOOL KvSpoolerBindDevice(HDEV hdev, LPCWSTR pPrinterName);

// Switch: SetPrinterDataW / EngSetPrinterData of this value name fail with ERROR_ACCESS_DENIED.
KV_PLATFORM_API void KvSpoolerRefuseValue(LPCWSTR pValueName);
// Switch: GetPrinterW / EngGetPrinter fail with this error instead of answering (0 disarms).
KV_PLATFORM_API void KvSpoolerFailGetPrinter(DWORD dwError);
// Switch: GetPrinterDriverW / EngGetPrinterDriver fail with this error (0 disarms).
KV_PLATFORM_API void KvSpoolerFailGetPrinterDriver(DWORD dwError);
// Switch: EngWritePrinter number n from now (1 = the next) fails, writing nothing; 0 disarms.
KV_PLATFORM_API void KvSpoolerFailWriteAt(ULONG n);
// Switch: EngWritePrinter number n from now writes only k bytes (and reports k); 0 disarms.
KV_PLATFORM_API void KvSpoolerShortWriteAt(ULONG n, DWORD k);

// A host's destination of the spooled stream: takes each piece a write
// accepted, in order; FALSE when the piece could not be written whole.
typedef BOOL (*PFN_KVSINKWRITE)(PVOID pvContext, const BYTE* pb, DWORD cb);
// Sends the printer's stream to pfn as EngWritePrinter receives it instead of
// keeping it in the sink (null goes back to the in-memory capture). A piece
// pfn refuses fails that EngWritePrinter with ERROR_WRITE_FAULT, writing
// nothing. FALSE for no such printer.
KV_PLATFORM_API BOOL KvSpoolerSinkWriteThrough(LPCWSTR pPrinterName, PFN_KVSINKWRITE pfn, PVOID pvContext);
// Bytes in a printer's sink; up to cb of them are copied; -1 for no such printer.
KV_PLATFORM_API LONG KvSpoolerSinkGet(LPCWSTR pPrinterName, PVOID buf, size_t cb);
KV_PLATFORM_API void KvSpoolerSinkClear(LPCWSTR pPrinterName);
// EngWritePrinter calls made on a printer since the reset; the size asked for by call i.
KV_PLATFORM_API ULONG KvSpoolerWriteCount(LPCWSTR pPrinterName);
KV_PLATFORM_API DWORD KvSpoolerWriteSize(LPCWSTR pPrinterName, ULONG i);
// SetPrinterDataW / EngSetPrinterData calls since the reset (refused ones
// included), and the value name of call i (null past the end).
KV_PLATFORM_API ULONG KvSpoolerSetValueCount();
KV_PLATFORM_API LPCWSTR KvSpoolerSetValueName(ULONG i);
// Printer handles open now.
KV_PLATFORM_API LONG KvSpoolerOpenHandles();
// Closes every handle, removes every printer and binding, disarms the switches.
KV_PLATFORM_API void KvSpoolerReset();
