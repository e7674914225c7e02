// Document and page flow: DrvStartDoc, DrvStartPage, DrvSendPage and DrvEndDoc.
#include <cstring>

#include "platform/nt/lasterror.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/header.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pageend.h"
#include "render/pdevheap.h"
#include "render/rasterpage.h"

#define FS_STARTDOC_CLEAR 0x80719u  // header, pass-through, page, passes, raster met, raster started

// Keeps a heap copy of the document name in place of the earlier one; FALSE without memory.
static BOOL bKeepDocName(PDEV* pdev, const WCHAR* pwszDocName)
{
    if (pdev->pwszDocName) {
        HEAPFREE(pdev->pHeap, pdev->pwszDocName);
        pdev->pwszDocName = nullptr;
    }
    if (!pwszDocName) return TRUE;
    size_t cch = 0;
    while (pwszDocName[cch]) cch++;
    if (cch >= (0xFFFFFFFFu / sizeof(WCHAR)) - 1) return FALSE;
    WCHAR* pcopy = (WCHAR*)HEAPALLOC(pdev->pHeap, (ULONG)((cch + 1) * sizeof(WCHAR)));
    if (!pcopy) return FALSE;
    std::memcpy(pcopy, pwszDocName, (cch + 1) * sizeof(WCHAR));
    pdev->pwszDocName = pcopy;
    return TRUE;
}

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD /*dwJobId*/)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev) return FALSE;
    if (pdev->flState & FS_DOCSTARTED) return TRUE;
    pdev->flState |= FS_DOCSTARTED;
    if (pdev->flState & FS_RESETJOB) return TRUE;
    ULONG fl = pdev->dm.dmExtra.OptionFlags;
    pdev->cPage = 0;
    pdev->flState &= ~FS_STARTDOC_CLEAR;
    if (!(fl & OF_RASTER_MODES)) pdev->flState |= FS_VECTORPASS;
    if (fl & (OF_Raster | OF_RasterVector)) pdev->flState |= FS_RASTERFIRST;
    return bKeepDocName(pdev, pwszDocName);
}

// The family-19 end of a print-and-cut sequence before the next page's header.
static void vPrintCutEnd(PDEV* pdev)
{
    static const char szEnd[] = UEL "@PJL SET PandC MODE = P&C_END\n";
    pswrite(pdev, szEnd, sizeof szEnd - 1);
}

BOOL DrvStartPage(SURFOBJ* pso)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev || (pdev->flState & FS_OUTPUTFAILED)) return FALSE;
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (!(pdev->flState & (FS_PASSTHROUGH | FS_PAGESTARTED))) {
        pdev->flState |= FS_PAGESTARTED;
        pdev->cPage++;
        BOOL tiffLater = (px->OptionFlags & OF_TiffOutput) && pdev->cPage > 1;
        if ((pdev->flState & FS_HEADERSENT) && !tiffLater) {
            if (px->DeviceFamily == FAMILY_PRINTCUT19) {
                if (px->OutputMode != 1 && (px->OptionFlags & OF_LongPlot)) vPrintCutEnd(pdev);
                pdev->flState |= px->OutputMode == 2 ? FS_VECTORPASS : FS_RASTERPASS;
            }
            bOutputHeader(pdev);
        }
    }
    pdev->flState &= ~FS_RESETJOB;
    return TRUE;
}

BOOL DrvSendPage(SURFOBJ* pso)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev) return FALSE;
    if (!(pdev->flState & FS_PASSTHROUGH)) {
        // A banded page may already have been ended by DrvNextBand.
        if ((pdev->flState & (FS_HEADERSENT | FS_PAGESTARTED)) == (FS_HEADERSENT | FS_PAGESTARTED)) ps_sendpage(pdev);
        pdev->flState &= ~FS_PAGESTARTED;
    }
    return TRUE;
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG /*fl*/)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev) return FALSE;
    if (pdev->flState & FS_PASSTHROUGH) {
        pdev->flState &= ~(FS_HEADERSENT | FS_DOCSTARTED | FS_RESETJOB);
    } else {
        ULONG fl = pdev->dm.dmExtra.OptionFlags;
        if ((fl & OF_Raster) && (fl & OF_LongPlot)) PlotEndRaster(pdev);
        if (pdev->flState & FS_DOCSTARTED) ps_enddoc(pdev);
        pdev->flState &= ~(FS_HEADERSENT | FS_DOCSTARTED | FS_RESETJOB | FS_RASTERFIRST);
    }
    // Flushed in both cases: pass-through bytes still held would be lost.
    psflush(pdev);
    // A job that lost bytes on any write is incomplete: the caller is told with the write's error.
    if (pdev->flState & FS_OUTPUTFAILED) {
        EngSetLastError(pdev->dwWriteError ? pdev->dwWriteError : ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}
