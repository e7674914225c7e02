// The device entries of the 16-bit driver: ENABLE (capabilities or the
// device record), DISABLE, and EnablePDevice with the page and band geometry
// of the device record. Geometry is computed with 64-bit intermediates and
// kept in the record's 32-bit fields; where the 16-bit and 32-bit values of
// the original did not overflow the results are the same.
#include <cstdint>
#include <cstring>

#include "lib/filters16.h"
#include "platform/win16/kernel16.h"
#include "platform/win16/memory16.h"
#include "win16/driver/arith16.h"
#include "win16/driver/entry16.h"
#include "win16/driver/pdevice.h"
#include "win16/raster/raster16.h"

namespace {

constexpr LONG kMm01PerInch = 254;
constexpr int64_t kScaleMm01 = 25400;  // percent x 0.1 mm per inch
constexpr LONG kBandMax = 32752;       // device dots stay inside 16 bits
constexpr LONG kBandStep = 16;
constexpr int64_t kSegment = 65536;
constexpr UINT16 kHugeSegmentIndex = 8;
constexpr WORD kScaleMax = 0xFFFF;

LONG RoundUp16(int64_t v)
{
    if (v <= 0) return 0;
    const int64_t r = (v + kBandStep - 1) / kBandStep * kBandStep;
    return r > INT32_MAX ? INT32_MAX : (LONG)r;
}

LONG Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (LONG)v; }

// The resolution of the raster and binary forms of a family, 0 for none.
LONG TargetResolution(const DRIVEREXTRA16& x)
{
    switch (x.DeviceFamily) {
    case FAMILY_INKJET:
    case FAMILY_INKJET9:
    case FAMILY_RTL:
    case FAMILY_PRINTCUT20:
        return 300;
    case FAMILY_PJL7:
    case FAMILY_PJL10:
        return 360;
    case FAMILY_PJL16:
        return x.PrintQuality == 3 ? 720 : 360;
    case FAMILY_SOLVANE:
    case FAMILY_PRINTCUT19:
        return x.RasterResolution;
    case FAMILY_PENLESS:
    case FAMILY_PENLESS_SO:
    case FAMILY_PENLESS21:
    case FAMILY_PENLESS22:
        return 400;
    default:
        return 0;
    }
}

// Budget of one band in bytes, by RasterUseMem.
int64_t BandBudget(const DRIVEREXTRA16& x)
{
    int64_t units;
    switch (x.RasterUseMem) {
    case 2:
        units = 64;
        break;
    case 3:
        units = 128;
        break;
    case 4:
        units = 256;
        break;
    case 5:
        units = 512;
        break;
    case 6:
        units = 960;
        break;
    default:
        units = 32;
        break;
    }
    if (x.PrintMethod == 0 || x.DriverUses != USES16_CAD) units /= 4;
    return units * kSegment;
}

}  // namespace

void SetDeviceGeometry(PDEVICE* pdev)
{
    DRIVEREXTRA16& x = pdev->dm.dmExtra;
    const DWORD f = x.OptionFlags;
    const SHORT dpi = pdev->dm.dmPublic.dmPrintQuality;

    // 4. settings the record keeps
    x.Mirror = 0;
    pdev->OriginOffsetX = x.OffsetPoint[0];
    pdev->OriginOffsetY = x.OffsetPoint[1];
    pdev->Scale = x.Scale;
    pdev->EffectiveDpi = dpi;

    // 5. resolution of the raster and binary forms
    if (f & (OF_Raster | OF_VectorRaster | OF_RasterVector | OF16_Binary)) {
        const LONG target = TargetResolution(x);
        if (target > 0 && target != dpi && dpi > 0) {
            const LONG q = target / dpi;
            // a resolution above the family's keeps the ratio instead of a scale of 0
            int64_t s = q >= 1 ? (int64_t)pdev->Scale * q : (int64_t)pdev->Scale * target / dpi;
            if (s < 1) s = 1;
            pdev->Scale = (WORD)(s > kScaleMax ? kScaleMax : s);
            pdev->EffectiveDpi = (INT16)target;
        }
    }

    // 6. page size
    const int64_t w01 = (int64_t)x.PrintableArea[2] - x.PrintableArea[0];
    const int64_t l01 = (int64_t)x.PrintableArea[1] - x.PrintableArea[3];
    pdev->PageWidthDots = Clamp32(w01 * dpi / kMm01PerInch);
    pdev->PageLengthDots = Clamp32(l01 * dpi / kMm01PerInch);
    pdev->ScaledWidth = Clamp32(w01 * dpi * pdev->Scale / kScaleMm01);
    pdev->ScaledLength = Clamp32(l01 * dpi * pdev->Scale / kScaleMm01);

    // 7. rotation of the bands
    INT16 rot;
    if (f & OF_HPGL2) {
        LONG r = (pdev->dm.dmPublic.dmOrientation == DMORIENT_LANDSCAPE ? 270 : 0) + x.Rotate;
        const DWORD fam = x.DeviceFamily;
        if ((fam == FAMILY_PJL7 || fam == FAMILY_PJL10 || fam == FAMILY_PJL16) && IsNotRotatePaperSize16(&pdev->dm))
            r += 90;
        while (r >= 360) r -= 360;
        rot = (INT16)r;
    } else if (f & OF_TiffOutput) {
        rot = (INT16)x.Rotate;
    } else {
        rot = x.Rotate == 90 ? 0 : 270;
    }
    pdev->Rotation = rot;

    // 8. band width and rows
    const bool turned = rot == 90 || rot == 270;
    pdev->PageAcross = turned ? pdev->ScaledLength : pdev->ScaledWidth;
    pdev->PageAlong = turned ? pdev->ScaledWidth : pdev->ScaledLength;
    LONG W = RoundUp16(pdev->PageAcross);
    if (W > kBandMax) W = kBandMax;
    if (W < kBandStep) W = kBandStep;
    const bool oneBit = x.DriverUses == USES16_CAD && x.Dithering != DITHER16_DIFFUSION;
    const LONG rowBytes = oneBit ? W / 8 : W;
    pdev->PlaneCount = x.PrintMethod == 0 ? 4 : 1;
    pdev->Band.bmPlanes = 1;

    // 9. rows per band
    LONG rows = RoundUp16(BandBudget(x) / rowBytes);
    const LONG along = RoundUp16(pdev->PageAlong);
    if (rows > along) rows = along;
    if (rows > kBandMax) rows = kBandMax;
    if (rows < kBandStep) rows = kBandStep;

    // 10. vector modes: whole-page bands, no bitmap
    if (!(f & OF_RASTER_MODES)) {
        pdev->BandCount = ((f & OF_CutterPenSet) && (f & OF_CutterPenAvailable)) ? 2 : 1;
        return;
    }

    // 11. raster modes
    const LONG along0 = pdev->PageAlong > 0 ? pdev->PageAlong : 0;
    LONG bands = (LONG)(((int64_t)along0 + rows - 1) / rows);
    if (bands < 1) bands = 1;  // a page with no printable length still has its one band
    if (f & (OF_VectorRaster | OF_RasterVector)) bands++;
    pdev->BandCount = (INT16)(bands > 0x7FFF ? 0x7FFF : bands);
    BITMAP16& b = pdev->Band;
    if (turned) {
        b.bmWidth = (INT16)rows;
        b.bmHeight = (INT16)W;
        b.bmWidthBytes = (INT16)(oneBit ? rows / 8 : rows);
    } else {
        b.bmWidth = (INT16)W;
        b.bmHeight = (INT16)rows;
        b.bmWidthBytes = (INT16)rowBytes;
    }
    b.bmBitsPixel = oneBit ? 1 : 8;
    b.bmBits = nullptr;
    const int64_t product = (int64_t)b.bmWidthBytes * b.bmHeight;
    b.bmWidthPlanes = (DWORD)product;
    if (product > kSegment) {
        const int64_t scan = kSegment / b.bmWidthBytes;
        b.bmSegmentIndex = kHugeSegmentIndex;
        b.bmScanSegment = (UINT16)scan;
        b.bmFillBytes = (UINT16)(kSegment - scan * b.bmWidthBytes);
        pdev->BandSize = (DWORD)((b.bmHeight / scan) * kSegment + (b.bmHeight % scan) * b.bmWidthBytes);
    } else {
        pdev->BandSize = (DWORD)product;
    }
}

INT16 EnablePDevice(PDEVICE* pdev, const char* device, const char* port, const void* appRecord)
{
    // 1. the record and its settings
    std::memset(pdev, 0, sizeof *pdev);
    if (ExtDeviceModeMinimal(&pdev->dm, device, port, appRecord, nullptr, DM16_COPY | DM16_MODIFY) <= 0) return 0;

    // 2. the job state; a port name that does not fit would print elsewhere
    const char* p = port ? port : "";
    size_t n = 0;
    while (n < KV16_PORT_CHARS && p[n]) n++;
    if (n == KV16_PORT_CHARS) {
        std::memset(pdev, 0, sizeof *pdev);
        return 0;
    }
    std::memcpy(pdev->PortName, p, n);
    pdev->JobHandle = -1;
    pdev->AbortDC = 0;
    pdev->Tag = PDEVICE_TAG;
    pdev->Copies = pdev->dm.dmPublic.dmCopies;

    // 3. the hatch table
    SetUserHatching16(pdev);

    // 4-11.
    SetDeviceGeometry(pdev);

    // 12. the coprocessor bit of the settings copy
    if (GetWinFlags() & WF16_80x87)
        pdev->dm.dmExtra.OptionFlags |= OF16_FpuPresent;
    else
        pdev->dm.dmExtra.OptionFlags &= ~OF16_FpuPresent;
    return (INT16)sizeof(PDEVICE);
}

INT16 ENABLE(void* lpDevInfo, UINT16 wStyle, const char* lpDestDevType, const char* lpOutputFile, void* lpData)
{
    if (!lpDevInfo || !lpDestDevType) return 0;
    if (wStyle == ENABLE_STYLE_DEVICE || wStyle == ENABLE_STYLE_INFO_DC)
        return EnablePDevice((PDEVICE*)lpDevInfo, lpDestDevType, lpOutputFile, lpData);
    return FillGdiInfo((GDIINFO16*)lpDevInfo, lpDestDevType, lpOutputFile, lpData);
}

void DISABLE(void* lpDestDev)
{
    PDEVICE* pdev = (PDEVICE*)lpDestDev;
    if (!pdev || pdev->Tag != PDEVICE_TAG) return;
    if (pdev->OutlineBuffer && pdev->OutlineBufferSize) GlobalUnlockFree(pdev->OutlineBuffer);
    pdev->OutlineBuffer = nullptr;
    pdev->OutlineBufferSize = 0;
    // what a job left open still holds
    if (pdev->FontScratch) {
        while (GlobalUnlock(pdev->FontScratch)) {}
        GlobalFree(pdev->FontScratch);
        pdev->FontScratch = 0;
    }
    bool raster = false;
    for (int i = 0; i < KV16_RASTER_PLANES; i++)
        raster = raster || pdev->BandPlanes[i] || pdev->DiffusionBuffers[i] || pdev->ColorBlocks[i];
    if (raster) FreeRasterMemory(pdev);
}
