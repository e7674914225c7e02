// Printer properties in the spooler's printer data: the 36-byte record that
// names the model a printer was set up for, stored as "PrinterData" with its
// size in "PrinterDataSize", and the two-step fetches of the printer's and
// the printer driver's information into one allocated block.
#pragma once
#include <cstddef>

#include "lib/ppdobj.h"
#include "platform/nt/windef.h"

#define PRINTERPROPERTIES_VERSION 0x070C
#define PRINTERPROPERTIES_SIZE 36
#define PRINTERPROPERTIES_NAME_SIZE 32
// Largest stored block that is believed; a larger declared size is no data.
#define PRINTERDATA_MAX_SIZE 4096

// Stored record, little-endian.
#pragma pack(push, 1)
struct PrinterProperties {
    WORD Version;                                 // PRINTERPROPERTIES_VERSION
    WORD Size;                                    // PRINTERPROPERTIES_SIZE
    char ModelName[PRINTERPROPERTIES_NAME_SIZE];  // ANSI, terminated within the field
};
#pragma pack(pop)
static_assert(sizeof(PrinterProperties) == PRINTERPROPERTIES_SIZE, "PrinterProperties is 36 bytes");
static_assert(offsetof(PrinterProperties, Size) == 2, "Size at 2");
static_assert(offsetof(PrinterProperties, ModelName) == 4, "model name at 4");

// Names of one pair of printer data values: the size and the block.
struct PRINTERREGINFO {
    const WCHAR* pwszSizeName;
    const WCHAR* pwszDataName;
};
extern const PRINTERREGINFO printerRegInfo[];
extern const int cPrinterRegInfo;

// The block of a value pair in the library's memory, or null; the bytes
// actually read go to *pcbSize when asked.
PVOID GetPrinterDataFromRegistry(HANDLE hPrinter, DWORD* pcbSize, int iPair);
// The stored properties when usable, else the default record; null only without memory.
PrinterProperties* GetPrinterProperties(HANDLE hPrinter, const PPDDATA* pPpd);
// A new default record for the model of the model object, or null without memory.
PrinterProperties* DefaultPrinterProperties(HANDLE hPrinter, const PPDDATA* pPpd);
// Writes the size value, then (only when that worked) the block; TRUE when both were written.
BOOL SavePrinterDataToRegistry(HANDLE hPrinter, const void* pBlock, DWORD cbSize, int iPair);
BOOL SavePrinterProperties(HANDLE hPrinter, const void* pBlock, DWORD cbSize);
// Printer information of a level in one block of the library's memory, or null;
// the block's size goes to *pcbBlock when given.
PVOID MyGetPrinter(HANDLE hPrinter, DWORD dwLevel, DWORD* pcbBlock = nullptr);
// Printer-driver information of a level (current environment) in one block, or null.
PVOID MyGetPrinterDriver(HANDLE hPrinter, DWORD dwLevel);
