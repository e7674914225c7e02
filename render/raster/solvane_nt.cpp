// ReadSolvane and ReadPlotMode of the NT driver: the file named by the job's
// IccProfileName is mapped for the time of the read and released on every
// path; what the shared readers find is kept in the PDEV.
#include "render/raster/solvane_nt.h"

#include <cstring>

#include "lib/solvane_map.h"
#include "platform/nt/modules.h"
#include "render/pdev.h"
#include "render/raster/solvaneread.h"

static_assert(sizeof(((PDEV*)nullptr)->PlotModeName) == PLOTMODE_NAME_BYTES, "plot-mode name field");

#define KV_COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))

BOOL ReadSolvane(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    pdev->PrintModeOffset = pdev->PrintModeTextSize = pdev->PrintModeDataSize = 0;
    const BYTE* pb = nullptr;
    ULONG cb = 0;
    HANDLE h = SolvaneMapFile(px->IccProfileName, KV_COUNT_OF(px->IccProfileName), &pb, &cb);
    if (!h) return FALSE;
    PRINTMODEBLOCK block;
    BOOL ok = FindPrintModeBlock(pb, cb, px->PrintQuality, &block);
    EngFreeModule(h);
    if (!ok) return FALSE;
    pdev->PrintModeOffset = block.Offset;
    pdev->PrintModeTextSize = block.TextSize;
    pdev->PrintModeDataSize = block.DataSize;
    return TRUE;
}

BOOL ReadPlotMode(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    pdev->PlotModePass = pdev->PlotModeDirection = pdev->PlotModeValue = 0;
    std::memset(pdev->PlotModeName, 0, sizeof pdev->PlotModeName);
    const BYTE* pb = nullptr;
    ULONG cb = 0;
    HANDLE h = SolvaneMapFile(px->IccProfileName, KV_COUNT_OF(px->IccProfileName), &pb, &cb);
    if (!h) return FALSE;
    PLOTMODEREC rec;
    BOOL ok = ReadPlotModeBlock(pb, cb, px->InkType, px->PrintQuality, px->PrintMethod, px->PrintPass, &rec);
    EngFreeModule(h);
    if (!ok) return FALSE;
    pdev->PlotModePass = rec.Pass;
    pdev->PlotModeDirection = rec.Direction;
    std::memcpy(pdev->PlotModeName, rec.Name, sizeof pdev->PlotModeName);
    pdev->PlotModeValue = rec.Value;
    return TRUE;
}
