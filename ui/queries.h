// The spooler's queries of the interface driver without a sheet: the device
// capability codes and the helpers of DrvDeviceCapabilities and
// DevQueryPrintEx that the tests reach directly.
#pragma once
#include <cstdarg>

#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "lib/ppdobj.h"
#include "platform/nt/ui_driverui.h"

// Capability codes of DrvDeviceCapabilities.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_LAST DC_COPIES

#define DCTT_DOWNLOAD 2
#define KV_DC_ORIENTATION 270
#define KV_DC_PAPERNAME_CHARS 64  // one name slot of DC_PAPERNAMES
#define KV_DC_MAX_COPIES 99

#define KV_DQP_STRING_CHARS 256  // longest string-table text DQPsprintf inserts

// Access of the printer opened by an upgrade.
#define KV_PRINTER_ALL_ACCESS 0xF000C

// Fills whichever of the outputs is given for the forms: names (64-character
// slots), paper codes (WORD) and sizes (two LONG each, 0.1 mm); the count.
LONG PsEnumPaperSizes(const DRIVERDEVMODE* pdm, const PAPERENTRY* pForms, DWORD cForms, PWSTR pNames, WORD* pPapers,
                      LONG* pSizes);
// Writes the smallest (DC_MINEXTENT) or largest width and length of the
// forms, each taken separately, into pExtent; the forms examined, 0 without
// an output.
LONG PsCalcMinMaxExtent(const DRIVERDEVMODE* pdm, LONG* pExtent, const PAPERENTRY* pForms, DWORD cForms,
                        WORD capability);
// Formats into a wide buffer of cchBuf characters (null or 0: only counts):
// "%!" a string-table text, "%c", "%s", "%d", "%u", "%x", "%X", others copied.
// The characters written without the terminator; the needed count
// (terminator included) goes to *pcchNeeded when asked.
INT DQPsprintf(HINSTANCE hInstance, PWSTR pBuf, DWORD cchBuf, DWORD* pcchNeeded, PCWSTR pFormat, ...);
INT DQPvsprintf(HINSTANCE hInstance, PWSTR pBuf, DWORD cchBuf, DWORD* pcchNeeded, PCWSTR pFormat, va_list args);
// Stores the printer's properties back in the current version; TRUE when written.
BOOL UpgradePrinterProperties(HANDLE hPrinter, const PPDDATA* pPpd);
