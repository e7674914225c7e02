// The stand-in of the 16-bit raster calls: the set-up obtains the band
// planes (all four, or one for monochrome CAD/TEXT) and, for error
// diffusion, the error rows, as locked global blocks; every call is noted in
// the job trace; the output calls write nothing yet.
#include "win16/raster/raster16.h"

#include "platform/win16/memory16.h"
#include "win16/driver/pdevice.h"
#include "win16/raster/jobtrace16.h"

namespace {

// Obtains and releases the raster buffers held in the device record, and notes each raster call in
// the job trace. Set-up calls answer 0 when their failure switch is on. AllocRasterMemory reads
// BandSize and PageAcross, so both must be set before it runs. FreeRasterMemory releases whatever
// pointers the record holds.
void* AllocLocked(DWORD cb)
{
    HGLOBAL16 h = GlobalAlloc(GHND16, cb);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (!p) GlobalFree(h);
    return p;
}

void FreeLocked(void* p)
{
    // The handle is recovered from the locked pointer, so the record needs to store pointers only.
    // A null pointer is skipped.
    HGLOBAL16 h = p ? GlobalHandle(p) : 0;
    if (!h) return;
    GlobalUnlock(h);
    GlobalFree(h);
}

}  // namespace

INT16 AllocRasterMemory(PDEVICE* pdev)
{
    JobTrace16Note(JC_ALLOC);
    if (JobTrace16Fails(JC_ALLOC)) return 0;
    const DRIVEREXTRA16& x = pdev->dm.dmExtra;
    const bool monoCad = x.PrintMethod != 0 && x.DriverUses != USES16_PHOTO;
    for (int p = 0; p < KV16_RASTER_PLANES; p++) {
        if (p > 0 && monoCad) break;
        // An empty band still requests one byte, so a zero size does not reach GlobalAlloc.
        pdev->BandPlanes[p] = (BYTE*)AllocLocked(pdev->BandSize ? pdev->BandSize : 1);
        // Planes already obtained stay in the record, where FreeRasterMemory finds them.
        if (!pdev->BandPlanes[p]) return 0;
    }
    if (x.Dithering == DITHER16_DIFFUSION) {
        // For PageAcross 4960 this is (620 + 2) * 16 = 9952 bytes.
        const DWORD cb = ((DWORD)(pdev->PageAcross + 7) / 8 + 2) * 16;
        for (int p = 0; p < KV16_RASTER_PLANES; p++) {
            // Looser than monoCad: a nonzero PrintMethod with USES16_PHOTO gets four planes but
            // one error buffer.
            if (p > 0 && x.PrintMethod != 0) break;
            pdev->DiffusionBuffers[p] = (WORD*)AllocLocked(cb);
            if (!pdev->DiffusionBuffers[p]) return 0;
        }
    }
    return 1;
}

void FreeRasterMemory(PDEVICE* pdev)
{
    JobTrace16Note(JC_FREE);
    for (int p = KV16_RASTER_PLANES - 1; p >= 0; p--) {
        FreeLocked(pdev->DiffusionBuffers[p]);
        // Clearing the pointer makes a second call harmless, since FreeLocked ignores null.
        pdev->DiffusionBuffers[p] = nullptr;
    }
    for (int p = KV16_RASTER_PLANES - 1; p >= 0; p--) {
        FreeLocked(pdev->BandPlanes[p]);
        pdev->BandPlanes[p] = nullptr;
    }
    for (int p = 0; p < KV16_RASTER_PLANES; p++) {
        FreeLocked(pdev->ColorBlocks[p]);
        pdev->ColorBlocks[p] = nullptr;
    }
}

void MakeDitherPattern(PDEVICE*) { JobTrace16Note(JC_DITHER); }

INT16 MakeColorTable(PDEVICE*)
{
    JobTrace16Note(JC_COLORTABLE);
    return JobTrace16Fails(JC_COLORTABLE) ? 0 : 1;
}

INT16 ReadSolvane(PDEVICE*)
{
    JobTrace16Note(JC_READSOLVANE);
    return JobTrace16Fails(JC_READSOLVANE) ? 0 : 1;
}

INT16 ReadPlotMode(PDEVICE*)
{
    JobTrace16Note(JC_READPLOTMODE);
    return JobTrace16Fails(JC_READPLOTMODE) ? 0 : 1;
}

void PlotStartRaster(PDEVICE*) { JobTrace16Note(JC_STARTRASTER); }

void PlotDump(PDEVICE*) { JobTrace16Note(JC_DUMP); }

void PlotWhiteData(PDEVICE*, INT16 band) { JobTrace16Note(JC_WHITE, band); }

void PlotEndRaster(PDEVICE*) { JobTrace16Note(JC_ENDRASTER); }
