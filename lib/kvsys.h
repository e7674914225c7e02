// What differs between the builds of the library, behind one set of calls:
// memory, last error, printer data and printer information, file access,
// code pages, the version query, and the few choices a build makes that are
// no platform call. Each build links one implementation: build_ui.cpp in the
// interface DLL, build_render.cpp in the rendering DLL, build_w16.cpp in the
// 16-bit driver. The files every build
// compiles call these where the builds differ; a file named for one build
// (*_ui.cpp, *_render.cpp) is compiled into that build only and may call its
// platform directly.
#pragma once
#include "platform/nt/memory.h"
#include "platform/nt/windef.h"

// The driver's pool tag; its bytes read "Dkvm" in memory.
#define KV_MEM_TAG KV_POOL_TAG('D', 'k', 'v', 'm')

// ---- memory: engine pool memory under KV_MEM_TAG (rendering), global memory (interface)

// Allocates cb zeroed bytes; null without memory.
PVOID KvAllocMem(ULONG cb);
// Frees a block of KvAllocMem; null is ignored.
void KvFreeMem(PVOID pv);

// ---- last error: the engine's (rendering) or the thread's (interface)

void KvSetLastError(DWORD dwError);
DWORD KvGetLastError();

// ---- printer data and information: through the engine (rendering) or the spooler (interface)

// Reads a printer data value; ERROR_SUCCESS or the error.
DWORD KvGetPrinterData(HANDLE hPrinter, PCWSTR pwszName, DWORD* pType, BYTE* pData, DWORD cb, DWORD* pcbNeeded);
// Writes a printer data value; ERROR_SUCCESS or the error.
DWORD KvSetPrinterData(HANDLE hPrinter, PCWSTR pwszName, DWORD dwType, const void* pData, DWORD cb);
// Printer information of a level into cb bytes; FALSE with the last error set.
BOOL KvGetPrinterInfo(HANDLE hPrinter, DWORD dwLevel, BYTE* pBuf, DWORD cb, DWORD* pcbNeeded);
// Printer-driver information of a level (current environment) into cb bytes; FALSE with the last error set.
BOOL KvGetPrinterDriverInfo(HANDLE hPrinter, DWORD dwLevel, BYTE* pBuf, DWORD cb, DWORD* pcbNeeded);

// ---- file access and the version query

// TRUE when a model object may be made for the data file: the interface build
// opens it for reading and closes it again; the rendering build takes the
// name the engine handed over without opening it.
BOOL KvDataFileUsable(PCWSTR pwstrDataFile);
// Whether the build names a default print setting file, and the path whose
// directory holds it: the interface build gives the caller's path, or on a
// system before version 5 the printer-driver directory with a backslash
// (in dirBuf; null when it cannot be had), and TRUE; the rendering build
// names no default file and answers FALSE.
BOOL KvDefaultFileDirectory(PCWSTR pwstrPath, WCHAR (&dirBuf)[MAX_PATH + 1], PCWSTR* ppwstrDir);
// The directory number i (0 first) whose tree data files may be opened from:
// the printer-driver directory and the colour directory (NT builds), the
// system directory (16-bit build); FALSE past the last or when it cannot be had.
BOOL KvDataFileDirectory(INT i, WCHAR (&dirBuf)[MAX_PATH]);

// ---- code pages: the engine's conversions (rendering) or the user-mode ones (interface)

// The ANSI code page.
UINT KvAnsiCodePage();
// TRUE when the byte opens a double-byte character of the code page.
BOOL KvIsLeadByte(UINT CodePage, BYTE b);
// Converts a terminated wide string into n >= 1 bytes of the ANSI code page,
// whole characters only, terminated inside them.
void KvWideToAnsiString(PSTR pstrDst, INT n, PCWSTR pwstrSrc);
// Converts cbSrc bytes of wide characters into at most cbDst bytes of the
// ANSI code page, no terminator added; the bytes written, also to *pcbOut when given.
INT KvWideToMultiByte(PSTR pstrDst, ULONG cbDst, ULONG* pcbOut, PCWSTR pwstrSrc, ULONG cbSrc);
// Converts cb bytes of whole characters of the code page into at most cchMax
// wide characters, no terminator added; the characters written (0 on failure).
INT KvMultiByteToWide(UINT CodePage, PWSTR pwstrDst, INT cchMax, LPCSTR pstrSrc, INT cb);

// ---- choices of the build that are no platform call

struct KVBUILDRULES {
    BOOL bToneKnotFractions;  // tone-curve knots keep their fractions (rendering) or sit on whole levels (interface)
    // The 16-bit build's rules (FALSE in the NT builds):
    BOOL bPublicPaperAlwaysStored;  // the public paper fields are stored for every size (at most 32767)
    BOOL bQuality600From1200Only;   // family 19's default file sets dmPrintQuality 600 only from 1200
    BOOL bWZ2275AlwaysChecked;      // family 19 checks its print setting file whether or not one is chosen
    BOOL bSolvaneLowersToFileDpi;   // family 15 lowers dmPrintQuality to the file's resolution (else only to 300)
};
extern const KVBUILDRULES kvBuildRules;
