// CONTROL, the escape entry of the 16-bit driver: document start and end,
// abort, page ends and bands, copies, pass-through data, device queries and
// the move of a device context to new settings (RESETDEVICE).
#include <cstring>

#include "lib/filters16.h"
#include "lib/units.h"
#include "win16/driver/cmdgen16.h"
#include "win16/driver/entry16.h"
#include "win16/driver/pdevice.h"
#include "win16/driver/spoolchan.h"
#include "win16/raster/raster16.h"

namespace {

constexpr SHORT kMinCopies = 1;
constexpr SHORT kMaxCopies = 99;
constexpr LONG kMm01PerInch = 254;
constexpr LONG kRoundHalf = 127;
constexpr WORD kDibSupport = 8;  // stretched DIBs supported
constexpr INT16 kPoint16Max = 32767;
// ResetDevice16 copies this many bytes from one block to another, so no colour block may be
// smaller.
constexpr DWORD kColorBlockSize = 41472;

// The escapes QUERYESCSUPPORT answers 1 for (SETCOPYCOUNT depends on the model).
const INT16 kSupported[] = {
    NEWFRAME,        ABORTDOC,          NEXTBAND,    QUERYESCSUPPORT,  SETABORTPROC,       STARTDOC,   ENDDOC,
    GETPHYSPAGESIZE, GETPRINTINGOFFSET, PASSTHROUGH, GETVECTORPENSIZE, GETVECTORBRUSHSIZE, RESETDEVICE};

bool LongPlot(const PDEVICE* pdev) { return (pdev->dm.dmExtra.OptionFlags & OF16_LongPlot) != 0; }

// Limits a coordinate to what a 16-bit point holds: 40000 becomes 32767, where a plain cast would
// wrap to -25536.
INT16 Point16(LONG v) { return (INT16)(v > kPoint16Max ? kPoint16Max : v < -kPoint16Max ? -kPoint16Max : v); }

bool HasRasterMemory(const PDEVICE* pdev)
{
    for (int i = 0; i < KV16_RASTER_PLANES; i++)
        if (pdev->BandPlanes[i] || pdev->DiffusionBuffers[i] || pdev->ColorBlocks[i]) return true;
    return false;
}

INT16 StartDoc16(PDEVICE* pdev, const char* docName, const DOCINFO16* di)
{
    if (pdev->JobOpen) return -1;  // one job at a time: a second would leave the first open
    const bool raster = IsRasterMode(pdev);
    const DRIVEREXTRA16& x = pdev->dm.dmExtra;
    // All raster preparation comes before the spool job is opened, so a failure here has only
    // memory to give back. Each step runs only if those before it succeeded.
    if (raster) {
        bool ok = AllocRasterMemory(pdev) != 0;
        pdev->cgs.RandomSeed = 1;
        pdev->cgs.RandomStep = 1;
        pdev->cgs.RandomLine = 0;
        if (ok && x.DeviceFamily == FAMILY_SOLVANE && x.PrintQuality != 0) ok = ReadSolvane(pdev) != 0;
        if (ok && x.DeviceFamily == FAMILY_PRINTCUT19 && x.PrintQuality != 4) ok = ReadPlotMode(pdev) != 0;
        if (ok) ok = MakeColorTable(pdev) != 0;
        if (ok) MakeDitherPattern(pdev);
        if (!ok) {
            FreeRasterMemory(pdev);
            return -1;
        }
    }
    const HPJOB16 job = OpenSpoolJob(pdev, docName, di);
    // The caller gets the spooler's own error value. The raster memory is freed because no
    // document was started that would free it at its end.
    if (job <= 0) {
        if (raster) FreeRasterMemory(pdev);
        return job;
    }
    pdev->PageFlags = 0;
    pdev->RowsSent = 0;
    const int mode = DeviceMode(pdev);
    if (mode == MODE16_RASTER || mode == MODE16_RASTERVECTOR) pdev->PageFlags = PF_RasterJob;
    return job;
}

INT16 EndDoc16(PDEVICE* pdev)
{
    // The closing commands are written only for a job with plot data and no pass-through data. The
    // job is closed and the memory freed in either case.
    if (pdev->JobOpen && !(pdev->PageFlags & PF_PassThroughUsed) && (pdev->PageFlags & PF_PlotDataStarted)) {
        if (DeviceMode(pdev) == MODE16_RASTER && LongPlot(pdev)) PlotEndRaster(pdev);
        // ps_sendpage sets PF_PlotModeDue, so when the flag is still set the last page has already
        // been sent and must not be sent twice.
        if (!(pdev->PageFlags & PF_PlotModeDue)) ps_sendpage(pdev);
        ps_enddoc(pdev);
    }
    CloseSpoolJob(pdev);
    if (IsRasterMode(pdev)) FreeRasterMemory(pdev);
    return 1;
}

INT16 AbortDoc16(PDEVICE* pdev)
{
    if (pdev->JobOpen) DeleteSpoolJob(pdev);
    // Back to the state EnablePDevice sets up, so that StartDoc16 accepts a new document on this
    // record.
    pdev->JobHandle = -1;
    pdev->JobOpen = 0;
    if (IsRasterMode(pdev)) FreeRasterMemory(pdev);
    return 1;
}

INT16 ResetDevice16(PDEVICE* pdev, const PDEVICE* old)
{
    // pdev is the record with the new settings and old the one the job has run on so far. The
    // job's handle, flags and port move across, so that an open job continues on the new record.
    if (!old || old->Tag != PDEVICE_TAG) return 0;
    pdev->AbortDC = old->AbortDC;
    std::memcpy(pdev->PortName, old->PortName, sizeof pdev->PortName);
    pdev->JobOpen = old->JobOpen;
    pdev->FirstPage = old->FirstPage;
    pdev->JobHandle = old->JobHandle;
    pdev->PageFlags = old->PageFlags;
    pdev->PageFlagsReserved = old->PageFlagsReserved;
    // Without an open job there is no raster state to carry over; StartDoc16 allocates and fills
    // it when a document starts.
    if (!old->JobOpen) return 1;
    PDEVICE* oldw = const_cast<PDEVICE*>(old);
    if (!IsRasterMode(pdev)) {
        // the old record's raster memory goes with it
        if (HasRasterMemory(old)) FreeRasterMemory(oldw);
        return 1;
    }
    if (!AllocRasterMemory(pdev)) {
        FreeRasterMemory(pdev);
        return 0;
    }
    // the colour tables move when both records have them; otherwise the new ones are built
    bool build = false;
    for (int i = 0; i < KV16_RASTER_PLANES; i++) {
        // One block the old record lacks is enough for a build. If old has block 0 alone and the
        // new record has 0 and 1, block 0 is copied, block 1 sets the flag, and MakeColorTable
        // runs for the record.
        if (pdev->ColorBlocks[i] && old->ColorBlocks[i])
            std::memcpy(pdev->ColorBlocks[i], old->ColorBlocks[i], kColorBlockSize);
        else if (pdev->ColorBlocks[i])
            build = true;
    }
    if (build) MakeColorTable(pdev);
    // The old memory may go only now, because the loop above still reads its colour blocks.
    if (HasRasterMemory(old)) FreeRasterMemory(oldw);
    pdev->cgs.RandomSeed = 1;
    pdev->cgs.RandomStep = 1;
    pdev->cgs.RandomLine = 0;
    const DRIVEREXTRA16& x = pdev->dm.dmExtra;
    if (x.DeviceFamily == FAMILY_SOLVANE && x.PrintQuality != 0)
        std::memcpy(pdev->SolvaneState, old->SolvaneState, sizeof pdev->SolvaneState);
    // Curves and dither matrix come from the old record after any table build, so the values the
    // job started with are the ones that stand.
    std::memcpy(pdev->CurveSelect, old->CurveSelect, sizeof pdev->CurveSelect);
    std::memcpy(pdev->ColorCurves, old->ColorCurves, sizeof pdev->ColorCurves);
    std::memcpy(pdev->DitherMatrix, old->DitherMatrix, sizeof pdev->DitherMatrix);
    return 1;
}

INT16 QueryEscSupport(const PDEVICE* pdev, const void* in)
{
    if (!in) return 0;
    WORD escape;
    // Copied bytewise, so the caller's pointer needs no alignment.
    std::memcpy(&escape, in, sizeof escape);
    for (INT16 e : kSupported)
        if ((WORD)e == escape) return 1;
    if (escape == SETCOPYCOUNT) return GetValidCopyFlag16(&pdev->dm) == COPY_SETTABLE ? 1 : 0;
    return 0;
}

INT16 SetCopyCount(PDEVICE* pdev, const void* in, void* out)
{
    // Without an input count the record keeps its copies, and the call still reports success.
    if (!in) return 1;
    SHORT n;
    std::memcpy(&n, in, sizeof n);
    // 0 becomes 1 and 150 becomes 99; a model whose copies cannot be set always gets 1. The count
    // taken is also handed back through out, since it may differ from the one asked for.
    if (GetValidCopyFlag16(&pdev->dm) == COPY_SETTABLE)
        n = n < kMinCopies ? kMinCopies : n > kMaxCopies ? kMaxCopies : n;
    else
        n = 1;
    pdev->Copies = n;
    if (out) std::memcpy(out, &n, sizeof n);
    return 1;
}

INT16 PassThrough(PDEVICE* pdev, const void* in)
{
    if (!in) return 0;
    // The input is a 16-bit byte count followed directly by that many bytes of data.
    WORD count;
    std::memcpy(&count, in, sizeof count);
    WriteJobData(pdev, (const BYTE*)in + sizeof count, count);
    // From here on EndDoc16 leaves out its own page and document end. StartDoc16 clears the flag
    // for the next job.
    pdev->PageFlags |= PF_PassThroughUsed;
    if (pdev->JobHandle < 0) return pdev->JobHandle;
    return (INT16)count;
}

}  // namespace

INT16 CONTROL(void* lpDestDev, INT16 wFunction, void* lpInData, void* lpOutData)
{
    PDEVICE* pdev = (PDEVICE*)lpDestDev;
    // EnablePDevice sets the tag only once the settings and port name are accepted, so a record it
    // refused is turned away here.
    if (!pdev || pdev->Tag != PDEVICE_TAG) return 0;
    const DRIVERDEVMODE16& dm = pdev->dm;
    const SHORT dpi = dm.dmPublic.dmPrintQuality;
    switch (wFunction) {
    case NEWFRAME:
        return NewFrame16(pdev);
    case ABORTDOC:
        return AbortDoc16(pdev);
    case NEXTBAND:
        if (!lpOutData) return 0;
        return NextBand16(pdev, (RECT16*)lpOutData);
    case QUERYESCSUPPORT:
        return QueryEscSupport(pdev, lpInData);
    case SETABORTPROC:
        if (!lpInData) return 0;
        // lpInData points at the handle; it is not the handle itself.
        std::memcpy(&pdev->AbortDC, lpInData, sizeof pdev->AbortDC);
        return 1;
    case STARTDOC:
        if (!lpInData) return 0;
        // For this escape lpOutData is a second input, the document information.
        return StartDoc16(pdev, (const char*)lpInData, (const DOCINFO16*)lpOutData);
    case ENDDOC:
        return EndDoc16(pdev);
    case GETPHYSPAGESIZE:
        if (lpOutData) {
            POINT16* pt = (POINT16*)lpOutData;
            // Sizes are in 0.1 mm, 254 to the inch: a width of 2100 at 300 dpi gives 2480 dots.
            pt->x = Point16(lMulDiv(dm.dmExtra.PaperWidth, dpi, kMm01PerInch));
            pt->y = Point16(lMulDiv(dm.dmExtra.PaperLength, dpi, kMm01PerInch));
        }
        return 1;
    case GETPRINTINGOFFSET:
        if (lpOutData) {
            POINT16* pt = (POINT16*)lpOutData;
            // Adding 127, half the divisor, rounds to the nearest dot: 60 at 300 dpi is 18000, and
            // 18127 / 254 gives 71 instead of 70. The 64-bit product cannot overflow.
            pt->x = Point16((LONG)(((int64_t)dm.dmExtra.PrintableArea[0] * dpi + kRoundHalf) / kMm01PerInch));
            // PrintableArea counts its vertical edges upwards from the foot of the paper, so the
            // offset from the top is the length less the upper edge: 2970 - 2910 leaves 60, again
            // 71 dots at 300 dpi.
            pt->y =
                Point16((LONG)((((int64_t)dm.dmExtra.PaperLength - dm.dmExtra.PrintableArea[1]) * dpi + kRoundHalf) /
                               kMm01PerInch));
        }
        return 1;
    case SETCOPYCOUNT:
        return SetCopyCount(pdev, lpInData, lpOutData);
    case PASSTHROUGH:
        return PassThrough(pdev, lpInData);
    case GETVECTORPENSIZE:
    case GETVECTORBRUSHSIZE:
        if (lpOutData) *(POINT16*)lpOutData = {1, 1};
        return 1;
    case RESETDEVICE:
        // Here lpDestDev is the new record and lpInData the old one.
        return ResetDevice16(pdev, (const PDEVICE*)lpInData);
    case QUERYDIBSUPPORT:
        if (lpOutData) std::memcpy(lpOutData, &kDibSupport, sizeof kDibSupport);
        return 1;
    default:
        return 0;
    }
}
