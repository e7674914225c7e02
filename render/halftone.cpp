// Halftone set-up: the pattern size by resolution and the printer's stored
// device halftone record.
#include "render/halftone.h"

#include "platform/nt/spooler.h"

// Resolution thresholds and their pattern sizes, largest first.
static const struct {
    ULONG dpi;
    ULONG patsize;
} HTPatSizes[] = {
    {2400, HT_PATSIZE_16x16_M}, {1800, HT_PATSIZE_14x14_M}, {1200, HT_PATSIZE_12x12_M},
    {900, HT_PATSIZE_10x10_M},  {400, HT_PATSIZE_8x8_M},    {180, HT_PATSIZE_6x6_M},
};

ULONG PickDefaultHTPatSize(ULONG xDpi, ULONG yDpi, BOOL bSmaller)
{
    ULONG dpi = xDpi < yDpi ? xDpi : yDpi;
    ULONG patsize = HT_PATSIZE_4x4_M;
    for (const auto& row : HTPatSizes) {
        if (dpi >= row.dpi) {
            patsize = row.patsize;
            break;
        }
    }
    return bSmaller ? patsize - 2 : patsize;
}

BOOL GetDeviceHalftoneSetup(HANDLE hPrinter, DEVHTINFO* pdhti)
{
    DWORD type = 0, cbNeeded = 0;
    WCHAR name[] = u"CurDevHTInfo";
    DWORD rc = EngGetPrinterData(hPrinter, name, &type, (PBYTE)pdhti, sizeof(DEVHTINFO), &cbNeeded);
    return rc == ERROR_SUCCESS && cbNeeded == KV_DEVHTINFO_SIZE;
}
