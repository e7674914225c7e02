// MakeColorTable and MakeDitherPattern of the NT driver: the job's case
// chosen and built by the shared builders over the PDEV's tables, the tone
// curves of the ColorDetail settings, and the colour table file copied out
// of an engine module into engine memory for the time the tables are built.
#include "render/raster/colortable_nt.h"

#include <cstring>

#include "lib/kvsys.h"
#include "lib/modeldb.h"
#include "lib/pathpolicy.h"
#include "lib/tonecurve.h"
#include "platform/nt/modules.h"
#include "render/pdev.h"
#include "render/raster/icc_nt.h"

#define CT_FILE_COPY (CT_FILE_BYTES + CT_FILE_PAD)  // the copy and its zeroed neighbours

void FillColorTableCtx(const PDEV* pdev, COLORTABLECTX* ctx)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    std::memset(ctx, 0, sizeof *ctx);
    ctx->wFamily = (WORD)px->DeviceFamily;
    ctx->ColorClass = GetDeviceInfo(px->ModelIndex)->ColorClass;
    ctx->DriverUses = px->DriverUses;
    ctx->PrintMethod = px->PrintMethod;
    ctx->PrintQuality = px->PrintQuality;
    ctx->ColorAdjustMode = px->ColorAdjustMode;
    ctx->Dithering = px->Dithering;
    ctx->Brightness = px->Brightness;
    ctx->BlackPrint = px->BlackPrint;
    ctx->BlackIntensity = px->BlackIntensity;
    ctx->RasterDpi = pdev->RasterDpi;
    ctx->sRotation = pdev->sRasterRotation;
    ctx->cbFileMin = CT_FILE_MIN_NT;
    ctx->jEntryShift = CT_ENTRY_SHIFT_NT;
    ctx->bTransposePhoto = TRUE;
}

void PdevColorTables(PDEV* pdev, COLORTABLES* t)
{
    t->BlackTable = pdev->BlackTable;
    t->BlackPoint = pdev->BlackPoint;
    for (int i = 0; i < CT_INKS; i++) t->pConvert[i] = pdev->pConvertTable[i];
}

BOOL ReadColorTable(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (!IsAllowedDataFile(px->ColorTableFileName, MAX_PATH)) return FALSE;
    WCHAR path[MAX_PATH];
    std::memcpy(path, px->ColorTableFileName, sizeof path);
    path[MAX_PATH - 1] = 0;
    HANDLE h = EngLoadModule(path);
    if (!h) return FALSE;
    ULONG cb = 0;
    const BYTE* pb = (const BYTE*)EngMapModule(h, &cb);
    BOOL ok = FALSE;
    if (pb && cb >= CT_FILE_MIN_NT) {
        pdev->pColorTableFile = (BYTE*)EngAllocMem(FL_ZERO_MEMORY, CT_FILE_COPY, KV_MEM_TAG);
        if (pdev->pColorTableFile) {
            std::memcpy(pdev->pColorTableFile, pb, CT_FILE_BYTES);
            ok = TRUE;
        }
    }
    EngFreeModule(h);
    return ok;
}

BOOL MakeColorConvertTable(PDEV* pdev)
{
    COLORTABLECTX ctx;
    COLORTABLES t;
    FillColorTableCtx(pdev, &ctx);
    PdevColorTables(pdev, &t);
    return MakeConvertTables(&ctx, pdev->pColorTableFile, pdev->pColorTableFile ? CT_FILE_COPY : 0, &t);
}

// The tone tables from the four ColorDetail curves.
static void vToneCurves(PDEV* pdev)
{
    for (int p = 0; p < CT_INKS; p++) ColorWaveModify(pdev->dm.dmExtra.ColorDetail[p], pdev->ToneTable[p]);
}

// Case 4: tone curves, the file, black generation and the conversion tables.
static BOOL bFileTables(PDEV* pdev, const COLORTABLECTX* ctx, const COLORTABLES* t)
{
    vToneCurves(pdev);
    for (int i = 0; i < CT_INKS; i++)
        if (!t->pConvert[i]) return FALSE;
    if (!ReadColorTable(pdev)) return FALSE;
    if (!MakeBlackTable(ctx, pdev->pColorTableFile, CT_FILE_COPY, t)) return FALSE;
    return MakeColorConvertTable(pdev);
}

BOOL MakeColorTable(PDEV* pdev)
{
    COLORTABLECTX ctx;
    COLORTABLES t;
    FillColorTableCtx(pdev, &ctx);
    PdevColorTables(pdev, &t);
    pdev->bColorTablesMade = FALSE;
    // Tables a case does not build print as they come (the colour output
    // reads the tone tables of some modes that build nothing).
    for (int p = 0; p < CT_INKS; p++)
        for (int i = 0; i < 256; i++) pdev->ToneTable[p][i] = (BYTE)i;

    BOOL ok = TRUE;
    switch (ColorTableCase(&ctx)) {
    case CT_CASE_ICC_COLOR:
        ok = MakeIccColorTable(pdev);
        break;
    case CT_CASE_ICC_MONO:
        ok = MakeIccMonoTable(pdev);
        break;
    case CT_CASE_CAD:
        MakeCadToneTables(&ctx, pdev->ToneTable);
        break;
    case CT_CASE_FILE:
        ok = bFileTables(pdev, &ctx, &t);
        if (ok) pdev->bColorTablesMade = TRUE;
        break;
    case CT_CASE_GREY16:
        ok = t.pConvert[0] && ReadColorTable(pdev) && MakeGreyCurve16(&ctx, pdev->pColorTableFile, CT_FILE_COPY, &t);
        if (ok) pdev->bColorTablesMade = TRUE;
        break;
    default:
        break;
    }
    if (ok && ColorTableCurvesAfter(&ctx)) vToneCurves(pdev);
    if (pdev->pColorTableFile) {
        EngFreeMem(pdev->pColorTableFile);
        pdev->pColorTableFile = nullptr;
    }
    return ok;
}

void MakeDitherPattern(PDEV* pdev)
{
    COLORTABLECTX ctx;
    FillColorTableCtx(pdev, &ctx);
    MakeDitherMatrix(&ctx, pdev->DitherMatrix);
}
