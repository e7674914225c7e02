// The page and band machine of the 16-bit driver: NEXTBAND hands GDI the
// bands of a page in the four modes (vector only, Raster, VectorRaster,
// RasterVector), starts and ends the raster output, and ends the page;
// NEWFRAME ends a page of a device that does not band; SetBandRect computes
// one band's rectangles and clears the band buffers.
#include <cstdint>
#include <cstring>

#include "win16/driver/arith16.h"
#include "win16/driver/cmdgen16.h"
#include "win16/driver/entry16.h"
#include "win16/driver/pdevice.h"
#include "win16/driver/spoolchan.h"
#include "win16/raster/raster16.h"

namespace {

constexpr LONG kRect16Max = 32767;
constexpr SHORT kOverlapMm01 = 1000;  // the overlap of raster bands: half of 10 mm
constexpr SHORT kMm001PerInch = 2540;
constexpr WORD kFullScale = 100;

// What ends the print pass of a print-and-cut long plot: ESC "%-12345X" and the PJL line.
const char kPandCEnd[] = "\x1B%-12345X@PJL SET PandC MODE = P&C_END\n";
static_assert(sizeof kPandCEnd - 1 == 39);

bool Has(const PDEVICE* pdev, WORD bit) { return (pdev->PageFlags & bit) != 0; }
bool LongPlot(const PDEVICE* pdev) { return (pdev->dm.dmExtra.OptionFlags & OF16_LongPlot) != 0; }

// Saturates instead of wrapping, since RECT16 edges are 16 bits wide: at 600 dpi a page longer
// than about 54 inches exceeds 32767 dots.
INT16 Cut16(int64_t v) { return (INT16)(v > kRect16Max ? kRect16Max : v < -kRect16Max ? -kRect16Max : v); }

void WholePage(const PDEVICE* pdev, RECT16* r) { *r = {0, 0, Cut16(pdev->PageWidthDots), Cut16(pdev->PageLengthDots)}; }

// The job start once, and the page layout when it is due.
void PagePrologue(PDEVICE* pdev)
{
    // Each step is guarded by its own flag, so the band routines can call this before any output
    // without repeating the job start or the layout. The job start has to come first.
    if (!Has(pdev, PF_PlotDataStarted)) {
        ps_startdoc(pdev);
        pdev->PageFlags |= PF_PlotDataStarted;
    }
    if (Has(pdev, PF_PlotModeDue)) {
        ps_pagelayout(pdev);
        pdev->PageFlags &= ~PF_PlotModeDue;
    }
}

// The raster start at band n (counted from 1): white rows for the bands skipped as blank.
void RasterStartAt(PDEVICE* pdev, LONG n)
{
    if (Has(pdev, PF_RasterStarted)) return;
    PlotStartRaster(pdev);
    pdev->PageFlags |= PF_RasterStarted;
    // Call n closes band n - 1, so the bands skipped before it are 1 ... n - 2. For n = 5 the
    // white rows cover indexes 0, 1 and 2, and the caller's PlotDump follows for band 4.
    for (LONG i = 0; i <= n - 3; i++) PlotWhiteData(pdev, (INT16)i);
}

// Clears the error rows of error diffusion.
void ClearErrorRows(PDEVICE* pdev)
{
    // The width is rounded up to a multiple of 8 with 16 words added: 1000 across clears 1016
    // words per plane. Each diffusion buffer must be at least that long.
    const size_t words = ((size_t)((pdev->PageAcross > 0 ? pdev->PageAcross : 0) + 7) / 8 + 2) * 8;
    for (int p = 0; p < pdev->PlaneCount && p < KV16_RASTER_PLANES; p++)
        if (pdev->DiffusionBuffers[p]) std::memset(pdev->DiffusionBuffers[p], 0, words * sizeof(WORD));
}

bool DiffusionWithoutLongPlot(const PDEVICE* pdev)
{
    // A long plot is left out, so its error rows keep their contents over the page end.
    return pdev->dm.dmExtra.Dithering == DITHER16_DIFFUSION && !LongPlot(pdev);
}

void EndPageBits(PDEVICE* pdev)
{
    // Back to 0, so the next NextBand16 call counts as band 1 of a new page. Of the flags only
    // those in PF_PAGE_KEEP survive.
    pdev->BandIndex = 0;
    pdev->PageFlags &= PF_PAGE_KEEP;
}

// The page end of every mode (n > BandCount).
INT16 PageEnd(PDEVICE* pdev, LONG n)
{
    // Leaves the rectangle empty as NextBand16 set it, which tells GDI that the page has no more
    // bands. The last raster band is still in the buffers at this point, so it has to be dumped
    // before the page is sent.
    const int mode = DeviceMode(pdev);
    if (Has(pdev, PF_RasterMet) && Has(pdev, PF_RasterPass) && !LongPlot(pdev)) {
        PagePrologue(pdev);
        RasterStartAt(pdev, n);
    }
    if (Has(pdev, PF_RasterPass) && Has(pdev, PF_RasterStarted)) {
        PlotDump(pdev);
        if (!(mode == MODE16_RASTER && LongPlot(pdev))) PlotEndRaster(pdev);
        pdev->FirstPage = 0;
        if (DiffusionWithoutLongPlot(pdev)) ClearErrorRows(pdev);
    }
    if (Has(pdev, PF_PlotDataStarted)) {
        if (Has(pdev, PF_PlotModeDue) && LongPlot(pdev)) {
            ps_pagelayout(pdev);
            pdev->PageFlags &= ~PF_PlotModeDue;
        }
        // A page whose layout is still due had no output and is not sent; a long plot forces the
        // layout out just above, so its page goes out even when blank.
        if (!Has(pdev, PF_PlotModeDue)) ps_sendpage(pdev);
    } else if (LongPlot(pdev)) {
        ps_startdoc(pdev);
        pdev->PageFlags |= PF_PlotDataStarted;
        ps_sendpage(pdev);
    }
    pdev->RowsSent = 0;
    pdev->FirstPage = 0;
    EndPageBits(pdev);
    return 1;
}

INT16 BandRaster(PDEVICE* pdev, RECT16* r, LONG n)
{
    // The first call has no earlier band to dump. Later calls dump what was drawn since the
    // previous call, and this must precede SetBandRect, which clears the band buffers.
    if (n == 1) {
        if (Has(pdev, PF_RasterMet) || LongPlot(pdev)) {
            PagePrologue(pdev);
            PlotStartRaster(pdev);
            pdev->PageFlags |= PF_RasterStarted;
        }
        // PageEnd tests this flag before it dumps the last band.
        pdev->PageFlags |= PF_RasterPass;
    } else if (Has(pdev, PF_RasterMet) || LongPlot(pdev)) {
        PagePrologue(pdev);
        RasterStartAt(pdev, n);
        PlotDump(pdev);
    }
    SetBandRect(pdev, r, n - 1, pdev->BandCount);
    return 1;
}

INT16 BandVectorRaster(PDEVICE* pdev, RECT16* r, LONG n)
{
    // Neither flag is set only on the page's first call, which hands out the whole page for the
    // vector pass.
    if (!Has(pdev, PF_VectorBand) && !Has(pdev, PF_RasterPass)) {
        pdev->PageFlags |= PF_VectorBand;
        WholePage(pdev, r);
        return 1;
    }
    if (Has(pdev, PF_VectorBand)) {
        // No raster came up in the vector pass: the raster bands are skipped, and the empty
        // rectangle ends the page at once.
        if (!Has(pdev, PF_RasterMet)) {
            // the page ends without raster output
            if (Has(pdev, PF_PlotDataStarted)) {
                ps_sendpage(pdev);
                pdev->FirstPage = 0;
            }
            EndPageBits(pdev);
            return 1;
        }
        pdev->PageFlags &= ~(PF_VectorBand | PF_RasterMet);
        pdev->PageFlags |= PF_RasterPass;
        PlotStartRaster(pdev);
        pdev->PageFlags |= PF_RasterStarted;
    } else {
        PlotDump(pdev);
    }
    // The vector pass used up call 1, so the raster index is n - 2 and one band fewer is left:
    // with BandCount 5, calls 2 ... 5 give bands 0 ... 3.
    SetBandRect(pdev, r, n - 2, pdev->BandCount - 1);
    return 1;
}

INT16 BandRasterVector(PDEVICE* pdev, RECT16* r, LONG n)
{
    if (!Has(pdev, PF_RasterPass)) {
        if (Has(pdev, PF_RasterMet)) {
            PagePrologue(pdev);
            PlotStartRaster(pdev);
            pdev->PageFlags |= PF_RasterStarted;
        }
        pdev->PageFlags |= PF_RasterPass;
        SetBandRect(pdev, r, n - 1, pdev->BandCount - 1);
        return 1;
    }
    // Raster bands take calls 1 ... BandCount - 1; call BandCount closes the last of them and then
    // opens the vector pass or ends the page.
    if (n < pdev->BandCount) {
        if (Has(pdev, PF_RasterMet) || LongPlot(pdev)) {
            PagePrologue(pdev);
            RasterStartAt(pdev, n);
            PlotDump(pdev);
        }
        SetBandRect(pdev, r, n - 1, pdev->BandCount - 1);
        return 1;
    }
    // the raster bands are done
    if (Has(pdev, PF_RasterMet)) {
        PagePrologue(pdev);
        RasterStartAt(pdev, n);
    }
    if (Has(pdev, PF_RasterStarted)) {
        PlotDump(pdev);
        PlotEndRaster(pdev);
        if (DiffusionWithoutLongPlot(pdev)) ClearErrorRows(pdev);
    }
    if (Has(pdev, PF_VectorDeferred)) {
        // With PF_RasterPass cleared, the PageEnd call that follows the vector pass does not dump
        // and end the raster a second time.
        pdev->PageFlags &= ~PF_RasterPass;
        pdev->PageFlags |= PF_VectorBand;
        if (!Has(pdev, PF_PlotDataStarted)) {
            ps_startdoc(pdev);
            pdev->PageFlags |= PF_PlotDataStarted;
        }
        // After raster output the layout is sent again for the vectors, although PagePrologue has
        // already cleared PF_PlotModeDue.
        if (Has(pdev, PF_PlotModeDue) || Has(pdev, PF_RasterMet)) {
            ps_pagelayout(pdev);
            pdev->PageFlags &= ~PF_PlotModeDue;
        }
        WholePage(pdev, r);
        // SetBandRect is not called for this pass, so the band record would otherwise still
        // describe the last raster band.
        pdev->BandRect = {0, 0, pdev->PageWidthDots, pdev->PageLengthDots};
        pdev->BandOriginX = pdev->BandOriginY = 0;
        return 1;
    }
    if (!Has(pdev, PF_PlotModeDue)) {
        ps_sendpage(pdev);
        pdev->FirstPage = 0;
    }
    EndPageBits(pdev);
    return 1;
}

}  // namespace

// Computes band i (from 0) of c. It also clears the band buffers, so the previous band must have
// been dumped before the call.
void SetBandRect(PDEVICE* pdev, RECT16* pRect, LONG i, LONG c)
{
    const DRIVEREXTRA16& x = pdev->dm.dmExtra;
    // 1. the overlap
    LONG m = 0;
    // At 600 dpi 1000 x 600 / 2540 rounds to 236, and (236 + 1) / 2 gives an overlap of 118 dots
    // on each side.
    if ((pdev->PageFlags & PF_RasterJob) || (x.OptionFlags & OF_WideLine))
        m = (MulDiv16(kOverlapMm01, pdev->dm.dmPublic.dmPrintQuality, kMm001PerInch) + 1) / 2;

    // 2. the band in scaled page dots
    const int64_t w = pdev->Band.bmWidth, h = pdev->Band.bmHeight;
    int64_t ox = 0, oy = 0, right, bottom;
    // At 90 and 270 the bands advance across the width, otherwise along the length. At 90 and 180
    // they run from the far end: with c = 4 and w = 1000, band 0 at 90 starts at 3000.
    switch (pdev->Rotation) {
    case 90:
        ox = (c - 1 - i) * w;
        right = ox + w;
        bottom = h;
        break;
    case 180:
        oy = (c - 1 - i) * h;
        right = w;
        bottom = oy + h;
        break;
    case 270:
        ox = i * w;
        right = ox + w;
        bottom = h;
        break;
    default:
        oy = i * h;
        right = w;
        bottom = oy + h;
        break;
    }
    // The last band may reach past the page and is cut there. BandRect is stored without the
    // overlap, which goes only into the rectangles derived below.
    if (right > pdev->ScaledWidth) right = pdev->ScaledWidth;
    if (bottom > pdev->ScaledLength) bottom = pdev->ScaledLength;
    pdev->BandOriginX = (LONG)ox;
    pdev->BandOriginY = (LONG)oy;
    pdev->BandRect = {(LONG)ox, (LONG)oy, (LONG)right, (LONG)bottom};

    // 3. the rectangle for GDI, with the overlap
    int64_t L, T, R, B;
    if (pdev->Rotation == 90 || pdev->Rotation == 270) {
        L = ox - m > 0 ? ox - m : 0;
        T = oy;
        R = right + m < pdev->ScaledWidth ? right + m : pdev->ScaledWidth;
        B = bottom;
    } else {
        L = ox;
        T = oy - m > 0 ? oy - m : 0;
        R = right;
        B = bottom + m < pdev->ScaledLength ? bottom + m : pdev->ScaledLength;
    }

    // 4. the same in unscaled page dots
    const int64_t s = pdev->Scale ? pdev->Scale : kFullScale;
    // One dot is added on each side to make up for the truncating division. At scale 50, L = 1000
    // gives 1999 and R = 2000 gives 4001; the page edges then limit the result.
    int64_t ul = (L * 100 - s) / s, ut = (T * 100 - s) / s;
    int64_t ur = (R * 100 + s) / s, ub = (B * 100 + s) / s;
    if (ul < 0) ul = 0;
    if (ut < 0) ut = 0;
    if (ur > pdev->PageWidthDots) ur = pdev->PageWidthDots;
    if (ub > pdev->PageLengthDots) ub = pdev->PageLengthDots;
    pdev->BandRectUnscaled = {(LONG)ul, (LONG)ut, (LONG)ur, (LONG)ub};

    // 5. scaled or offset pages are replayed whole in every band
    const bool offset = (x.OptionFlags & OF_OriginOffset) && (pdev->OriginOffsetX || pdev->OriginOffsetY);
    // Only the rectangle for GDI grows to the whole page; BandRect and BandRectUnscaled still
    // describe the real band.
    if (pdev->Scale != kFullScale || offset) {
        L = T = 0;
        R = pdev->PageWidthDots;
        B = pdev->PageLengthDots;
    }
    if (pRect) *pRect = {Cut16(L), Cut16(T), Cut16(R), Cut16(B)};

    // 6. the band buffers
    if (x.DriverUses == USES16_CAD) {
        const BYTE fill = x.Dithering == DITHER16_DIFFUSION ? 0xFF : 0;
        for (int p = 0; p < pdev->PlaneCount && p < KV16_RASTER_PLANES; p++)
            if (pdev->BandPlanes[p]) std::memset(pdev->BandPlanes[p], fill, pdev->BandSize);
    } else {
        for (int p = 0; p < KV16_RASTER_PLANES; p++)
            if (pdev->BandPlanes[p]) std::memset(pdev->BandPlanes[p], p < 3 ? 0xFF : 0, pdev->BandSize);
    }
}

INT16 NextBand16(PDEVICE* pdev, RECT16* r)
{
    *r = {0, 0, 0, 0};
    // Without an open job the call returns 0 and deletes a spool job that is still held; a
    // negative JobHandle means there is none.
    if (!pdev->JobOpen) {
        if (pdev->JobHandle >= 0) {
            DeleteSpoolJob(pdev);
        }
        return 0;
    }
    // Once pass-through data was used, the empty rectangle ends the page immediately and no band
    // output is generated.
    if (Has(pdev, PF_PassThroughUsed)) {
        pdev->FirstPage = 0;
        pdev->BandIndex = 0;
        return 1;
    }
    const DRIVEREXTRA16& x = pdev->dm.dmExtra;
    // FirstPage drops to 0 when a page ends, so TIFF output gets no bands after its first page.
    if ((x.OptionFlags & OF_TiffOutput) && pdev->FirstPage == 0) {
        pdev->BandIndex = 0;
        return 1;
    }
    // Tested before BandIndex is raised, so the line is written only at the first call of a page
    // that follows a finished one.
    if (x.DeviceFamily == FAMILY_PRINTCUT19 && x.OutputMode != 1 && LongPlot(pdev) && pdev->FirstPage == 0 &&
        pdev->BandIndex == 0)
        WriteJobData(pdev, kPandCEnd, sizeof kPandCEnd - 1);

    pdev->BandIndex++;
    const LONG n = pdev->BandIndex;
    if (n > pdev->BandCount) return PageEnd(pdev, n);
    switch (DeviceMode(pdev)) {
    case MODE16_RASTER:
        return BandRaster(pdev, r, n);
    case MODE16_VECTORRASTER:
        return BandVectorRaster(pdev, r, n);
    case MODE16_RASTERVECTOR:
        return BandRasterVector(pdev, r, n);
    default:
        WholePage(pdev, r);
        return 1;
    }
}

INT16 NewFrame16(PDEVICE* pdev)
{
    // Ends the page much as PageEnd does, but without raster steps, and it sends a started job's
    // page even when the layout is still due.
    if (pdev->JobOpen && !Has(pdev, PF_PassThroughUsed)) {
        if (Has(pdev, PF_PlotDataStarted)) {
            if (Has(pdev, PF_PlotModeDue) && LongPlot(pdev)) {
                ps_pagelayout(pdev);
                pdev->PageFlags &= ~PF_PlotModeDue;
            }
            ps_sendpage(pdev);
        } else if (LongPlot(pdev)) {
            ps_startdoc(pdev);
            pdev->PageFlags |= PF_PlotDataStarted;
            ps_sendpage(pdev);
        }
        pdev->FirstPage = 0;
    }
    // Only the band counter is reset here; unlike EndPageBits, this leaves the page flags as they
    // are.
    pdev->BandIndex = 0;
    return 1;
}
