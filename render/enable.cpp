// Driver entry and device record: DrvEnableDriver with the function table and
// the global semaphore, and the device-record entries DrvEnablePDEV,
// DrvCompletePDEV, DrvResetPDEV and DrvDisablePDEV.
#include <cstring>

#include "lib/ppdobj.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "platform/nt/modules.h"
#include "platform/nt/spooler.h"
#include "platform/nt/sync.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/output.h"
#include "render/pdevheap.h"

HSEMAPHORE hPpdSemaphore = nullptr;

const DRVFN gadrvfn[KVRD_FUNCTION_COUNT] = {
    {INDEX_DrvEnablePDEV, (PFN)DrvEnablePDEV},
    {INDEX_DrvResetPDEV, (PFN)DrvResetPDEV},
    {INDEX_DrvCompletePDEV, (PFN)DrvCompletePDEV},
    {INDEX_DrvDisablePDEV, (PFN)DrvDisablePDEV},
    {INDEX_DrvEnableSurface, (PFN)DrvEnableSurface},
    {INDEX_DrvDisableSurface, (PFN)DrvDisableSurface},
    {INDEX_DrvBitBlt, (PFN)DrvBitBlt},
    {INDEX_DrvStretchBlt, (PFN)DrvStretchBlt},
    {INDEX_DrvCopyBits, (PFN)DrvCopyBits},
    {INDEX_DrvTextOut, (PFN)DrvTextOut},
    {INDEX_DrvSendPage, (PFN)DrvSendPage},
    {INDEX_DrvStartPage, (PFN)DrvStartPage},
    {INDEX_DrvStartDoc, (PFN)DrvStartDoc},
    {INDEX_DrvEndDoc, (PFN)DrvEndDoc},
    {INDEX_DrvStartBanding, (PFN)DrvStartBanding},
    {INDEX_DrvNextBand, (PFN)DrvNextBand},
    {INDEX_DrvStrokePath, (PFN)DrvStrokePath},
    {INDEX_DrvFillPath, (PFN)DrvFillPath},
    {INDEX_DrvStrokeAndFillPath, (PFN)DrvStrokeAndFillPath},
    {INDEX_DrvRealizeBrush, (PFN)DrvRealizeBrush},
    {INDEX_DrvPaint, (PFN)DrvPaint},
    {INDEX_DrvEscape, (PFN)DrvEscape},
    {INDEX_DrvGetGlyphMode, (PFN)DrvGetGlyphMode},
};

extern "C" KV_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded)
{
    if (iEngineVersion < KVRD_DRIVER_VERSION || cj < sizeof(DRVENABLEDATA) || !pded) {
        EngSetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    // The semaphore is made once for the life of the image; without it no
    // model object could be created safely, so the driver refuses to start.
    if (!hPpdSemaphore) {
        hPpdSemaphore = EngCreateSemaphore();
        if (!hPpdSemaphore) {
            EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    pded->iDriverVersion = KVRD_DRIVER_VERSION;
    pded->c = KVRD_FUNCTION_COUNT;
    pded->pdrvfn = (DRVFN*)gadrvfn;
    return TRUE;
}

BOOL bValidatePDEV(const PDEV* pdev)
{
    return pdev && pdev->dwSignature == PDEV_SIGNATURE && pdev->dwSignatureEnd == PDEV_SIGNATURE;
}

PDEV* PdevFromHandle(DHPDEV dhpdev)
{
    PDEV* pdev = (PDEV*)dhpdev;
    if (!bValidatePDEV(pdev)) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pdev;
}

PDEV* PdevFromSurface(SURFOBJ* pso)
{
    if (!pso) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return PdevFromHandle(pso->dhpdev);
}

void FreePdevMemory(PDEV* pdev)
{
    if (pdev->hDriverModule) EngFreeModule(pdev->hDriverModule);
    if (pdev->pPrinterProperties) EngFreeMem(pdev->pPrinterProperties);
    if (pdev->pPpd) PpdDelete(pdev->pPpd);
    HEAPDESTROY(pdev->pHeap);
}

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR /*pwszLogAddress*/, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                     ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hPrinter)
{
    PDEVHEAP* pheap = HEAPCREATE();
    if (!pheap) return nullptr;
    PDEV* pdev = (PDEV*)HEAPALLOC(pheap, sizeof(PDEV));
    if (!pdev) {
        HEAPDESTROY(pheap);
        return nullptr;
    }
    std::memset(pdev, 0, sizeof(PDEV));
    pdev->pHeap = pheap;
    pdev->hPrinter = hPrinter;
    pdev->pwszDocName = nullptr;

    pdev->hDriverModule = EngLoadModule(EngGetDriverName(hdev));
    if (!pdev->hDriverModule) goto failed;

    if (!hPpdSemaphore) goto failed;  // the driver was never enabled
    EngAcquireSemaphore(hPpdSemaphore);
    pdev->pPpd = PpdCreate(EngGetPrinterDataFileName(hdev), pwszDeviceName);
    EngReleaseSemaphore(hPpdSemaphore);
    if (!pdev->pPpd) goto failed;

    psinitbuf(pdev);
    if (!FillPsDevData(pdev, pdm, hdev, pwszDeviceName)) goto failed;
    FillPsDevCaps(pdev, cjCaps, pdevcaps);
    if (!FillPsDevInfo(pdev, cjDevInfo, pdi)) goto failed;

    if (phsurfPatterns) {
        for (ULONG i = 0; i < cPat; i++) phsurfPatterns[i] = nullptr;
    }
    return (DHPDEV)pdev;

failed:
    if (pdev->hpal) EngDeletePalette(pdev->hpal);
    FreePdevMemory(pdev);
    return nullptr;
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev)
{
    PDEV* pdev = PdevFromHandle(dhpdev);
    if (pdev) pdev->hdev = hdev;
}

// The job moves from the old record to the new one. The old buffer is flushed
// first, so a failed flush marks the job as failed on the new record too; the
// new record takes the page count, the document and pass-through bits, the
// sticky failure bit, and the pass bits its own settings call for, which its
// DrvStartDoc will not set because the document is already started.
BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew)
{
    PDEV* pold = PdevFromHandle(dhpdevOld);
    PDEV* pnew = PdevFromHandle(dhpdevNew);
    if (!pold || !pnew) return FALSE;
    BOOL flushed = psflush(pold);
    if (pold->flState & FS_DOCSTARTED) {
        pnew->cPage = pold->cPage;
        pnew->flState |= FS_RESETJOB | (pold->flState & (FS_DOCSTARTED | FS_PASSTHROUGH));
        ULONG fl = pnew->dm.dmExtra.OptionFlags;
        if (!(fl & OF_RASTER_MODES)) pnew->flState |= FS_VECTORPASS;
        if (fl & (OF_Raster | OF_RasterVector)) pnew->flState |= FS_RASTERFIRST;
    }
    if (!flushed || (pold->flState & FS_OUTPUTFAILED)) {
        pnew->flState |= FS_OUTPUTFAILED;
        pnew->dwWriteError = pold->dwWriteError;
    }
    return TRUE;
}

void DrvDisablePDEV(DHPDEV dhpdev)
{
    PDEV* pdev = PdevFromHandle(dhpdev);
    if (!pdev) return;
    if (pdev->hpal) {
        EngDeletePalette(pdev->hpal);
        pdev->hpal = nullptr;
    }
    psinitbuf(pdev);
    FreePdevMemory(pdev);
}
