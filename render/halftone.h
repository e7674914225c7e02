// Halftone set-up of the device: the stored "CurDevHTInfo" record of the
// printer and the default pattern size by resolution.
#pragma once
#include "platform/nt/windef.h"
#include "platform/nt/winddi.h"

#define KV_DEVHTINFO_SIZE 132     // stored size of a device halftone set-up
#define KV_HT_PATSIZE_FALLBACK 5  // pattern size used for a stored value above 15

// A device halftone set-up as the printer data stores it.
struct DEVHTINFO {
    DWORD HTFlags;
    DWORD HTPatternSize;
    DWORD DevPelsDPI;
    COLORINFO ColorInfo;
};
static_assert(sizeof(DEVHTINFO) == KV_DEVHTINFO_SIZE, "DEVHTINFO is 132 bytes");

// The engine's pattern-size index for the smaller resolution; 2 less when bSmaller.
ULONG PickDefaultHTPatSize(ULONG xDpi, ULONG yDpi, BOOL bSmaller);
// TRUE when "CurDevHTInfo" could be read and is exactly 132 bytes.
BOOL GetDeviceHalftoneSetup(HANDLE hPrinter, DEVHTINFO* pdhti);
