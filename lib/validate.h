// Settings that arrive from outside: DEVMODE versions, copying between
// versions part by part, the worker of the spooler's conversion call, and the
// merge of any DEVMODE into a valid current record. Every entry that reads a
// caller's record takes its length in bytes.
#pragma once
#include <cstddef>

#include "lib/devmode.h"
#include "lib/ppdobj.h"

// A record must hold at least the header words and dmFields.
#define KV_DEVMODE_MIN_SIZE 72

// Indexes of psDriverVersions.
#define DRVVER_CURRENT 0    // current driver version
#define DRVVER_EXTRA 1      // current private size
#define DRVVER_351 2        // driver version of the old public-only form
#define DRVVER_EXTRA_351 3  // private size of that form
#define DRVVER_COUNT 4

// Modes of CommonDrvConvertDevmode and its answers.
#define CDM_CONVERT 1
#define CDM_CONVERT351 2
#define CDM_DRIVER_DEFAULT 4
#define CDM_RESULT_FAILED 0
#define CDM_RESULT_DONE 1
#define CDM_RESULT_NOT_HANDLED 2

// Copy counts a merged record may carry.
#define KV_MIN_COPIES 1
#define KV_MAX_COPIES 99

// Number of standard paper codes with a driver code of their own.
#define KV_PAPER_MAP_ROWS 8

// One standard DEVMODE paper code and the driver's code for it.
struct PAPERCODEMAP {
    SHORT StandardCode;
    SHORT DriverCode;
};

extern const WORD psDriverVersions[DRVVER_COUNT];
extern const PAPERCODEMAP PaperCodeMap[KV_PAPER_MAP_ROWS];

// TRUE when the record's dmSize is at least 72 and it holds dmSize +
// dmDriverExtra bytes within cb; else FALSE with last error 87.
BOOL IsDevmodeReadable(const DEVMODEW* pdm, size_t cb);

// Version by public size (188, 212, 220), else the record's dmSpecVersion;
// 0 for no record or one that is not readable within cb bytes.
WORD CheckDevmodeVersion(const DEVMODEW* pdm, size_t cb);

// The driver's paper code for a standard one; any other code unchanged.
SHORT MapPaperCode(SHORT code);

// Copies the public and the private part, each as far as both records hold
// it, keeping the target's header; bytes copied, or -1 when either version is
// 0 or either record is not readable within its length.
LONG ConvertDevmode(const DEVMODEW* pdmSrc, size_t cbSrc, DEVMODEW* pdmDst, size_t cbDst);

// Copies the current record into the output, shaped like the caller's
// template when one is given (a template below 72 bytes counts as none);
// TRUE when something was copied.
BOOL ConvertDevmodeOut(const DRIVERDEVMODE* pdmCur, const DEVMODEW* pdmTemplate, size_t cbTemplate, DEVMODEW* pdmOut,
                       size_t cbOut);

// Worker of the spooler's DEVMODE conversion; *pcbNeeded is the output's size
// on entry and the needed size on return. 1 done, 0 failed (last error set),
// 2 left to the caller.
LONG CommonDrvConvertDevmode(PCWSTR pwstrPrinterName, const DEVMODEW* pdmIn, size_t cbIn, DEVMODEW* pdmOut,
                             DWORD* pcbNeeded, DWORD fMode, const WORD* pVersions);

// Merges an incoming DEVMODE of cbIn bytes into the current record; null
// changes nothing. FALSE when it is unreadable (last error 87), of unknown
// version, or no memory is left; the current record is then unchanged.
BOOL ValidateSetDevMode(DRIVERDEVMODE* pdmCur, const DEVMODEW* pdmIn, size_t cbIn, const PPDDATA* pPpd);
