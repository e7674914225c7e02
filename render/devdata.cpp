// Device-record data: the job's settings merged from the driver default, the
// printer default and the caller's record, the paper metrics, and the raster
// resolution and scale that raster output uses.
#include <cstdint>
#include <cstring>

#include "lib/defaults.h"
#include "lib/forms.h"
#include "lib/kvsys.h"
#include "lib/printerprops.h"
#include "lib/validate.h"
#include "platform/nt/spooler.h"
#include "render/driver.h"
#include "render/hatchfile.h"
#include "render/raster/pending.h"

#define KV_RASTER_SCALE_MAX 32767  // RasterScale is kept in 16 bits

// One row of the raster resolution targets: families, condition, target.
enum RasterCond { RC_ANY, RC_QUALITY3, RC_NOT_QUALITY3 };

#define FAMILY_NONE 0xFFFFFFFFu
#define TARGET_RASTERRESOLUTION 0  // the target is the job's RasterResolution

struct RASTERTARGET {
    DWORD families[4];  // unused entries hold FAMILY_NONE
    RasterCond cond;
    LONG target;
};

static const RASTERTARGET RasterTargets[] = {
    {{FAMILY_INKJET, FAMILY_RTL, FAMILY_INKJET9, FAMILY_PRINTCUT20}, RC_ANY, 300},
    {{FAMILY_PJL7, FAMILY_PJL10, FAMILY_NONE, FAMILY_NONE}, RC_ANY, 360},
    {{FAMILY_PJL16, FAMILY_NONE, FAMILY_NONE, FAMILY_NONE}, RC_QUALITY3, 720},
    {{FAMILY_PJL16, FAMILY_NONE, FAMILY_NONE, FAMILY_NONE}, RC_NOT_QUALITY3, 360},
    {{FAMILY_SOLVANE, FAMILY_PRINTCUT19, FAMILY_NONE, FAMILY_NONE}, RC_ANY, TARGET_RASTERRESOLUTION},
    {{FAMILY_PENLESS, FAMILY_PENLESS_SO, FAMILY_PENLESS21, FAMILY_PENLESS22}, RC_ANY, 400},
};

// The target of the first row that matches the job (the resolution differs
// from it); FALSE when no row matches.
static BOOL bRasterTarget(const DRIVERDEVMODE* pdm, LONG* ptarget)
{
    const DRIVEREXTRA* px = &pdm->dmExtra;
    LONG res = pdm->dmPublic.dmPrintQuality;
    for (const RASTERTARGET& row : RasterTargets) {
        BOOL family = FALSE;
        for (DWORD f : row.families) family |= (f == px->DeviceFamily);
        if (!family) continue;
        if (row.cond == RC_QUALITY3 && px->PrintQuality != 3) continue;
        if (row.cond == RC_NOT_QUALITY3 && px->PrintQuality == 3) continue;
        LONG target = row.target == TARGET_RASTERRESOLUTION ? (LONG)px->RasterResolution : row.target;
        if (res != target) {
            *ptarget = target;
            return TRUE;
        }
    }
    return FALSE;
}

// Raster resolution and scale. The scale is (target / resolution) x Scale with
// the quotient truncated, computed wide; a result that is not a positive
// 16-bit value is stored as 0, which the surface set-up refuses.
static void vSetRasterScale(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG res = pdev->dm.dmPublic.dmPrintQuality;
    pdev->RasterScale = (SHORT)px->Scale;
    pdev->RasterDpi = (SHORT)res;
    LONG target;
    if (!(px->OptionFlags & (OF_RASTER_MODES | OF_Binary)) || !bRasterTarget(&pdev->dm, &target)) return;
    int64_t scale = res > 0 ? (int64_t)(target / res) * px->Scale : 0;
    pdev->RasterDpi = (SHORT)target;
    pdev->RasterScale = (scale >= 1 && scale <= KV_RASTER_SCALE_MAX) ? (SHORT)scale : 0;
}

// The length a settings record declares for itself (the engine hands it over without one).
static size_t cbDevmode(const DEVMODEW* pdm) { return pdm ? (size_t)pdm->dmSize + pdm->dmDriverExtra : 0; }

// Merges the printer's default settings record, when the printer has one.
static void vMergePrinterDefault(PDEV* pdev)
{
    DWORD cbBlock = 0;
    PRINTER_INFO_2* pinfo = (PRINTER_INFO_2*)MyGetPrinter(pdev->hPrinter, 2, &cbBlock);
    if (!pinfo) return;
    // The record is read only inside the block the spooler filled.
    const BYTE* pBlock = (const BYTE*)pinfo;
    const BYTE* pRecord = (const BYTE*)pinfo->pDevMode;
    if (pRecord && pRecord >= pBlock + sizeof *pinfo && pRecord < pBlock + cbBlock)
        ValidateSetDevMode(&pdev->dm, pinfo->pDevMode, (size_t)(pBlock + cbBlock - pRecord), pdev->pPpd);
    KvFreeMem(pinfo);
}

BOOL SetFormMetrics(PDEV* pdev)
{
    // The form name may come whole from a caller; look it up as a terminated copy.
    WCHAR name[KV_FORM_NAME_CHARS];
    std::memcpy(name, pdev->dm.dmPublic.dmFormName, sizeof name);
    name[KV_FORM_NAME_CHARS - 1] = 0;
    SetFormSize(&pdev->dm, name);
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    pdev->sizlPaper.cx = px->PaperWidth;
    pdev->sizlPaper.cy = px->PaperLength;
    pdev->rclPrintable.left = px->PrintableArea[0];
    pdev->rclPrintable.top = px->PrintableArea[3];
    pdev->rclPrintable.right = px->PrintableArea[2];
    pdev->rclPrintable.bottom = px->PrintableArea[1];
    return TRUE;
}

BOOL FillPsDevData(PDEV* pdev, DEVMODEW* pdm, HDEV hdev, PCWSTR pwszDeviceName)
{
    pdev->dwSignatureEnd = PDEV_SIGNATURE;
    pdev->dwSignature = PDEV_SIGNATURE;

    pdev->pPrinterProperties = GetPrinterProperties(pdev->hPrinter, pdev->pPpd);
    if (!pdev->pPrinterProperties) return FALSE;

    SetDefaultDevMode(&pdev->dm, pwszDeviceName, pdev->pPpd);
    vMergePrinterDefault(pdev);
    ValidateSetDevMode(&pdev->dm, pdm, cbDevmode(pdm), pdev->pPpd);
    SetFormMetrics(pdev);

    pdev->cPage = 1;
    pdev->flState = 0;
    std::memset(&pdev->cgs, 0, sizeof pdev->cgs);
    init_cgs(pdev);

    DRIVEREXTRA* px = &pdev->dm.dmExtra;
    pdev->lCopies = pdev->dm.dmPublic.dmCopies;
    px->Mirror = 0;  // the rendering side never mirrors
    pdev->ptlOriginOffset.x = px->OffsetPoint[0];
    pdev->ptlOriginOffset.y = px->OffsetPoint[1];
    vSetRasterScale(pdev);

    pdev->lResolution = pdev->dm.dmPublic.dmPrintQuality;
    SetUserHatching(pdev, hdev);
    return TRUE;
}
