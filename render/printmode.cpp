// The print-mode block of a print setting file: the text and binary parts the
// job's file holds for its print quality, copied into the family-15 job
// header with the DryTime setting patched into the binary part.
#include "render/printmode.h"

#include <cstdint>

#include "lib/solvane_map.h"
#include "platform/nt/modules.h"
#include "render/output.h"
#include "render/pdev.h"

#define SOLVANE_DRYTIME_AT 22  // binary print-mode bytes that carry DryTime

// The print setting file's block of the job, copied with DryTime patched into its binary part.
void OutputSolvaneData(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG textSize = pdev->PrintModeTextSize, dataSize = pdev->PrintModeDataSize;
    if (textSize == 0 && dataSize == 0) return;
    const BYTE* pb = nullptr;
    ULONG cbFile = 0;
    HANDLE h = SolvaneMapFile(px->IccProfileName, sizeof px->IccProfileName / sizeof(WCHAR), &pb, &cbFile);
    if (!h) return;
    uint64_t off = pdev->PrintModeOffset;
    // Every offset is checked again here: the file may have changed since it was read.
    if (off + textSize < cbFile) {
        pswrite(pdev, pb + off, textSize);
        uint64_t bin = off + textSize;
        if (bin + dataSize < cbFile) {
            const BYTE* pbData = pb + bin;
            if (dataSize > SOLVANE_DRYTIME_AT + 1) {
                BYTE dry[2] = {(BYTE)(px->DryTime >> 8), (BYTE)px->DryTime};
                pswrite(pdev, pbData, SOLVANE_DRYTIME_AT);
                pswrite(pdev, dry, 2);
                pswrite(pdev, pbData + SOLVANE_DRYTIME_AT + 2, dataSize - SOLVANE_DRYTIME_AT - 2);
            } else {
                pswrite(pdev, pbData, dataSize);
            }
        }
    }
    EngFreeModule(h);
}
