// The printer-data service of the stand-in 16-bit GDI: values stored per
// printer under a value name or one of the predefined ids (1 the default
// device mode, 2 the printer model), both compared without regard to case,
// with their type and size. The host can seed, change and remove values and
// refuse writes. A value name is a key only; it never becomes a file path.
#pragma once
#include "platform/win16/w16types.h"

// Predefined value ids, passed in place of a value name.
#define INT_PD_DEFAULT_DEVMODE16 ((const char*)(uintptr_t)1)
#define INT_PD_PRINTER_MODEL16 ((const char*)(uintptr_t)2)

// Value types.
#define REG16_SZ 1
#define REG16_BINARY 3

// Answers of the service.
#define PD16_SUCCESS 0
#define PD16_FILE_NOT_FOUND 2
#define PD16_ACCESS_DENIED 5
#define PD16_INVALID_PARAMETER 87
#define PD16_MORE_DATA 234

#define KV_W16_PD_NAME_CHARS 260  // longest printer or value name, terminator included
#define KV_W16_PD_MAX_VALUE 0x100000

// Reads a value: its type and size always (when the pointers are given), its
// bytes when cbData holds them; PD16_MORE_DATA when it does not.
KV_W16_API DWORD DRVGETPRINTERDATA(const char* lpPrinter, const char* lpProfile, DWORD* lpType, BYTE* lpData,
                                   DWORD cbData, DWORD* lpNeeded);
// Stores a value; PD16_ACCESS_DENIED while the host refuses writes.
KV_W16_API DWORD DRVSETPRINTERDATA(const char* lpPrinter, const char* lpProfile, DWORD dwType, const BYTE* lpData,
                                   DWORD cbData);

// ---- host side ----

// Stores, reads (size, or -1 when absent) and removes values directly.
KV_W16_API BOOL KvW16PrinterDataPut(const char* printer, const char* name, DWORD type, const void* data, DWORD cb);
KV_W16_API LONG KvW16PrinterDataGet(const char* printer, const char* name, DWORD* pType, void* buf, DWORD cb);
KV_W16_API BOOL KvW16PrinterDataRemove(const char* printer, const char* name);
// DRVSETPRINTERDATA fails while on.
KV_W16_API void KvW16PrinterDataRefuseWrites(BOOL on);
// DRVSETPRINTERDATA calls that stored a value since the reset.
KV_W16_API LONG KvW16PrinterDataWriteCount();
// Forgets every value and disarms the switch.
KV_W16_API void KvW16PrinterDataReset();
