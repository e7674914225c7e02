// MakeIccColorTable and MakeIccMonoTable of the NT driver: the file named by
// the job's IccProfileName is mapped for the time of the read; the table's
// copies live in engine memory (the PDEV's ICC work pointers) only while the
// conversion tables are built, and are released on every path.
#include "render/raster/icc_nt.h"

#include <cstring>

#include "lib/kvsys.h"
#include "lib/solvane_map.h"
#include "platform/nt/modules.h"
#include "render/pdev.h"
#include "render/raster/icc.h"
#include "render/raster/solvaneread.h"

static_assert(RASTER_PLANES == ICC_INKS, "one conversion table per ink");

#define KV_COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))

// Takes one work copy of n words; FALSE when engine memory refuses it.
static BOOL bTakeCopy(USHORT** pp, ULONG n)
{
    *pp = (USHORT*)EngAllocMem(FL_ZERO_MEMORY, n * sizeof(USHORT), KV_MEM_TAG);
    return *pp != nullptr;
}

// Releases the work copies that are held.
static void vReleaseCopies(PDEV* pdev)
{
    USHORT** copies[] = {&pdev->pIccInputCurves, &pdev->pIccClut, &pdev->pIccOutputCurves};
    for (USHORT** pp : copies) {
        if (*pp) EngFreeMem(*pp);
        *pp = nullptr;
    }
}

BOOL MakeIccColorTable(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    for (const USHORT* t : pdev->pConvertTable)
        if (!t) return FALSE;
    const BYTE* pb = nullptr;
    ULONG cb = 0;
    HANDLE h = SolvaneMapFile(px->IccProfileName, KV_COUNT_OF(px->IccProfileName), &pb, &cb);
    if (!h) return FALSE;
    ULONG start = 0;
    ICCLUT16 lut;
    BOOL ok = SolvaneIccStart(pb, cb, (WORD)px->DeviceFamily, px->PrintQuality, px->InkType, &start) &&
              IccFindLut16(pb, cb, start, &lut);
    ok = ok && bTakeCopy(&pdev->pIccInputCurves, ICC_CURVES_WORDS) &&
         bTakeCopy(&pdev->pIccClut, IccClutWords(lut.Grid)) && bTakeCopy(&pdev->pIccOutputCurves, ICC_CURVES_WORDS);
    ICCLUTDATA data{0, pdev->pIccInputCurves, pdev->pIccClut, pdev->pIccOutputCurves};
    ok = ok && IccReadLut16(pb, cb, &lut, &data);
    EngFreeModule(h);
    if (ok) {
        const ICCTABLECTX ctx{px->PrintMethod, 0};
        IccBuildTables(&ctx, &data, pdev->pConvertTable, pdev->BlackPoint);
        pdev->bColorTablesMade = TRUE;
    }
    vReleaseCopies(pdev);
    return ok;
}

BOOL MakeIccMonoTable(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (px->DeviceFamily != FAMILY_PRINTCUT19) return FALSE;
    const BYTE* pb = nullptr;
    ULONG cb = 0;
    HANDLE h = SolvaneMapFile(px->IccProfileName, KV_COUNT_OF(px->IccProfileName), &pb, &cb);
    if (!h) return FALSE;
    BYTE tone[SOLVANE_TONE_ENTRIES];
    BOOL ok = ReadMonoToneTable(pb, cb, px->InkType, px->PrintQuality, tone);
    EngFreeModule(h);
    if (ok) std::memcpy(pdev->ToneTable[0], tone, sizeof tone);
    return ok;
}
