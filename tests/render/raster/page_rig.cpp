// Test rig of the raster page output: set-up, band walk and painting.
#include "page_rig.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/nt/files.h"
#include "render/raster/colortable.h"
#include "render/raster/pageout.h"
#include "render/raster/planeout.h"
#include "render/raster/raster_nt.h"
#include "render/raster/raster_setup.h"

namespace {

// Receives each chunk the page output writes. RigContext passes the rig as pv, so chunks from
// successive bands append to one string, and the TRUE result means a write never fails here.
BOOL CaptureWrite(void* pv, const void* p, ULONG cb)
{
    PageRig* rig = (PageRig*)pv;
    rig->out.append((const char*)p, cb);
    rig->cWrites++;
    return TRUE;
}

bool Turned(const PDEV* pdev) { return pdev->sRasterRotation == 90 || pdev->sRasterRotation == 270; }

// The record's neutral colour settings (adjustments at 50, straight tone
// curves) and, for the driver's own tables, a colour table file.
bool NeutralColour(DRIVEREXTRA* x)
{
    x->Brightness = x->Contrast = x->Lightness = x->Saturation = 50;
    for (BYTE* curve : x->ColorDetail) {
        // Only the two end points are set, 0 and 100; the points between are marked as absent,
        // which leaves a straight line.
        std::memset(curve, KV_TONE_NO_POINT, KV_TONE_POINTS);
        curve[0] = 0;
        curve[KV_TONE_POINTS - 1] = 100;
    }
    if (x->ColorAdjustMode != 1) return true;
    static const char16_t kFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\rig.tbl";
    static BYTE file[CT_FILE_BYTES] = {};
    file[CT_P0_AT] = 1;  // black curve exponent 1.0: a file that is not refused
    std::memcpy(x->ColorTableFileName, kFile, sizeof kFile);
    return KvFilesPut(kFile, file, sizeof file);
}

}  // namespace

// A false result can leave the record allocated in rig->pdev, so CloseRig still has to be called
// to release it.
bool OpenRig(PageRig* rig, const RigJob& j)
{
    // Zeroed memory, so every field not set below starts as 0 or null.
    PDEV* pdev = (PDEV*)std::calloc(1, sizeof(PDEV));
    rig->pdev = pdev;
    pdev->dwSignature = pdev->dwSignatureEnd = PDEV_SIGNATURE;
    pdev->dm.dmPublic.dmSize = sizeof(DEVMODEW);
    pdev->dm.dmPublic.dmOrientation = DMORIENT_PORTRAIT;
    pdev->dm.dmPublic.dmPaperSize = PAPER_ISO_A4;
    pdev->dm.dmPublic.dmPrintQuality = j.dpi;
    DRIVEREXTRA& x = pdev->dm.dmExtra;
    x.OptionFlags = OF_Raster | j.flags;
    x.DeviceFamily = j.family;
    x.Compression = j.compression;
    x.Rotate = j.rotate;
    x.DriverUses = j.uses;
    x.Dithering = j.dithering;
    x.PrintMethod = j.method;
    x.ColorAdjustMode = j.adjust;
    x.RasterUseMem = 1;
    // The plotter's own quality: no print setting file on families 15 and 19.
    x.PrintQuality = j.family == FAMILY_SOLVANE ? 0 : 4;
    x.Mirror = j.mirror;
    pdev->cPage = 1;
    pdev->RasterDpi = j.dpi;
    pdev->cxPageRaster = j.cxPage;
    pdev->cyPageRaster = j.cyPage;
    if (!NeutralColour(&x) || !InitializeRaster(pdev)) return false;
    pdev->cgs.cBlankRows = 0;
    if (j.bandLines > 0) {
        // Smaller bands than the budget gives, in the set-up's own buffers.
        LONG L = j.bandLines;
        bool bits = j.uses == 1 && j.dithering != DITHER_DIFFUSION;
        if (Turned(pdev)) {
            // Bands may only shrink: the buffers were sized by InitializeRaster, and a larger
            // strip would run past them.
            if (L > pdev->cxBand) return false;
            pdev->cxBand = L;
            // A row of bit planes packs eight dots to a byte, the other forms hold one entry per
            // dot: a strip of 16 gives 2 or 16.
            pdev->cjBandRow = bits ? L / 8 : L;
        } else {
            if (L > pdev->cyBand) return false;
            pdev->cyBand = L;
        }
        // The plane size follows the smaller band. It counts bytes for planes but pixels for the
        // colour band, as the fills in RigBand show.
        pdev->cjPlane = pdev->cjBandRow * pdev->cyBand;
    }
    RigContext(rig);
    return true;
}

void CloseRig(PageRig* rig)
{
    if (!rig->pdev) return;
    // The raster memory goes first because its release works from the record freed next.
    FreeRasterMemory(rig->pdev);
    std::free(rig->pdev);
    rig->pdev = nullptr;
}

void RigContext(PageRig* rig) { FillRasterCtx(rig->pdev, &rig->ctx, CaptureWrite, rig); }

bool RigBand(PageRig* rig, LONG i)
{
    PDEV* pdev = rig->pdev;
    LONG rot = pdev->sRasterRotation;
    int64_t W = pdev->cxPageRaster, H = pdev->cyPageRaster;
    int64_t left = 0, top = 0, right = W, bottom = H;
    if (Turned(pdev)) {
        int64_t bw = pdev->cxBand;
        // At 90 degrees the walk starts at the right edge with the remainder strip. With W 37 and
        // bw 16, band 0 is 32 to 37, band 1 is 16 to 32, band 2 is 0 to 16, and band 3 starts at
        // -16, which ends the walk. A width that is a multiple of bw makes band 0 empty.
        left = rot == 90 ? W - i * bw - W % bw : i * bw;
        right = std::min(left + bw, W);
        if (rot == 90 ? left < 0 : left >= W) return false;
    } else {
        int64_t bh = pdev->cyBand;
        // At 180 degrees the same walk runs from the bottom: H 70 and bh 32 give 64 to 70, 32 to
        // 64, then 0 to 32.
        top = rot == 180 ? H - i * bh - H % bh : i * bh;
        bottom = std::min(top + bh, H);
        if (rot == 180 ? top < 0 : top >= H) return false;
    }
    pdev->iBand = (SHORT)i;
    pdev->rclBand = {(LONG)left, (LONG)top, (LONG)right, (LONG)bottom};
    const DRIVEREXTRA& x = pdev->dm.dmExtra;
    if (x.DriverUses == 1) {
        BYTE white = x.Dithering == DITHER_DIFFUSION ? 0xFF : 0x00;
        // Planes the job doesn't use are null and are skipped.
        for (BYTE* pj : pdev->pjPlane)
            if (pj) std::memset(pj, white, (size_t)pdev->cjPlane);
    } else {
        std::fill_n(pdev->pulRgbBand, (size_t)pdev->cjPlane, 0x00FFFFFFu);
    }
    RigContext(rig);
    return true;
}

// Calls f(line, pos, x, y) for every dot of the band: band line and position, page raster dot.
static void ForBandDots(const PDEV* pdev, const std::function<void(LONG, LONG, LONG, LONG)>& f)
{
    const RECTL& b = pdev->rclBand;
    if (Turned(pdev)) {
        // A turned band spans the full page height, so the line is the page row itself and only
        // the position is relative to the strip.
        for (LONG y = 0; y < pdev->cyPageRaster; y++)
            for (LONG x = b.left; x < b.right; x++) f(y, x - b.left, x, y);
    } else {
        for (LONG y = b.top; y < b.bottom; y++)
            for (LONG x = 0; x < pdev->cxPageRaster; x++) f(y - b.top, x, x, y);
    }
}

// Ink is only added, never cleared, so RigBand must have whitened the band first.
void PaintBand(PageRig* rig, const PagePicture& ink)
{
    PDEV* pdev = rig->pdev;
    bool bytes = pdev->dm.dmExtra.Dithering == DITHER_DIFFUSION;
    for (int p = 0; p < pdev->cPlanes; p++) {
        BYTE* plane = pdev->pjPlane[p];
        ForBandDots(pdev, [&](LONG line, LONG pos, LONG x, LONG y) {
            if (!ink(p, x, y)) return;
            // Bit planes are filled from the high bit down, so position 10 sets 0x20 in byte 1 and
            // OR keeps its neighbours.
            if (bytes)
                plane[(size_t)line * pdev->cjBandRow + pos] = 0;
            else
                plane[(size_t)line * pdev->cjBandRow + pos / 8] |= (BYTE)(0x80 >> (pos & 7));
        });
    }
}

void PaintRgbBand(PageRig* rig, const std::function<ULONG(LONG x, LONG y)>& colour)
{
    PDEV* pdev = rig->pdev;
    ForBandDots(pdev, [&](LONG line, LONG pos, LONG x, LONG y) {
        ULONG c = colour(x, y);
        // A colour of kind 0 is not stored, whatever its low bytes, so the pixel keeps the undrawn
        // white from RigBand.
        if (c >> 24) pdev->pulRgbBand[(size_t)line * pdev->cjBandRow + pos] = c;
    });
}

static void DumpNoRgb(void*, const RASTERCTX*) {}

void PlotWholePage(PageRig* rig, const std::function<void(PageRig*)>& paint)
{
    // Bands go out in walk order and their bytes accumulate in rig->out until RigBand reports the
    // end of the page.
    for (LONG i = 0; RigBand(rig, i); i++) {
        paint(rig);
        if (rig->pdev->dm.dmExtra.DriverUses == 1)
            PlotDump(&rig->ctx, DumpNoRgb, DumpNoRgb, rig->pdev);
        else
            PlotDump(&rig->ctx, PlotRGB, PlotMirrorRGB, rig->pdev);
    }
}

bool AsymmetricInk(int p, LONG x, LONG y)
{
    // An "F": a stem and two arms of different length, near the top-left corner.
    bool f = (x >= 2 && x < 6 && y >= 2 && y < 30) || (y >= 2 && y < 6 && x >= 2 && x < 24) ||
             (y >= 14 && y < 17 && x >= 2 && x < 16);
    bool diagonal = x == 2 * y + 5 || x + 3 == y;
    // Unsigned arithmetic wraps, so the noise is the same on every run; including p gives each
    // plane its own dots.
    unsigned h = (unsigned)(x * 73856093u) ^ (unsigned)(y * 19349663u) ^ (unsigned)(p * 83492791u);
    bool noise = (h % 23u) == 0;
    // Plane 1 is inverted in every seventh column, so swapped planes show up: dot (3, 2) lies in
    // the "F" and has ink on plane 0 but none on plane 1.
    return (f || diagonal || noise) != (p == 1 && x % 7 == 3);
}
