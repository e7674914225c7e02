// Raster set-up and band memory. Every size is worked out in 64 bits; a page
// whose rows or bands would not fit a buffer is refused rather than cut.
#include "render/raster/raster_setup.h"

#include <cstdint>

#include "lib/family.h"
#include "lib/filters.h"
#include "lib/kvsys.h"
#include "platform/nt/lasterror.h"
#include "render/pdev.h"
#include "render/raster/pending.h"

#define KV_BAND_BUDGET_ROWS 5  // RasterUseMem 2-6
#define KV_BANDS_MAX 32767     // bands of one page the 16-bit band index can count

static const ULONG BandBudget[KV_BAND_BUDGET_ROWS] = {
    4194304,   // 2: 4 MB
    8388608,   // 3: 8 MB
    16777216,  // 4: 16 MB
    33554432,  // 5: 32 MB
    39845888,  // 6: 38 MB
};

static int64_t RoundUp16(int64_t v) { return (v + KV_RASTER_ALIGN - 1) / KV_RASTER_ALIGN * KV_RASTER_ALIGN; }

// CAD/text use draws ink planes; any other use draws the colour band.
static BOOL bCadUse(const PDEV* pdev) { return pdev->dm.dmExtra.DriverUses == 1; }

// Bit planes: CAD/text use without error diffusion.
static BOOL bBitPlanes(const PDEV* pdev) { return bCadUse(pdev) && pdev->dm.dmExtra.Dithering != DITHER_DIFFUSION; }

// The angle the page image is turned by for output; -1 when a Rotate setting
// that is not one of the four angles would enter the angle.
static LONG lRasterRotation(const PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG rotate = px->Rotate;
    // Most native-language families only ask whether the setting is 90.
    if (!(px->OptionFlags & OF_HPGL2) && px->DeviceFamily != FAMILY_TIFF) return rotate == 90 ? 0 : 270;
    if (rotate != 0 && rotate != 90 && rotate != 180 && rotate != 270) return -1;
    if (!(px->OptionFlags & OF_HPGL2)) return rotate;
    LONG angle = (pdev->dm.dmPublic.dmOrientation == DMORIENT_LANDSCAPE ? 270 : 0) + rotate;
    if (IsPjlFamily(px->DeviceFamily) && IsNotRotatePaperSize(&pdev->dm)) angle += 90;
    if (angle >= 360) angle -= 360;
    return angle;
}

// Takes one zeroed raster buffer; FALSE when it is too large or refused.
static BOOL bTake(void** ppv, int64_t cb)
{
    if (cb <= 0 || cb > KV_RASTER_BUFFER_MAX) return FALSE;
    *ppv = EngAllocMem(FL_ZERO_MEMORY, (ULONG)cb, KV_MEM_TAG);
    return *ppv != nullptr;
}

BOOL AllocRasterMemory(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    BOOL cad = bCadUse(pdev);
    BOOL colour = px->PrintMethod == 0;
    BOOL diffusion = px->Dithering == DITHER_DIFFUSION;
    BOOL turned = pdev->sRasterRotation == 90 || pdev->sRasterRotation == 270;
    int planes = colour ? RASTER_PLANES : 1;
    int64_t b8 = ((int64_t)pdev->cxRaster + 7) / 8;
    int64_t b16 = ((int64_t)pdev->cxRaster + 15) / 16;
    int64_t g4 = ((8 * b8 + 255) / 256 + 1) * 1024;

    for (int p = 0; p < RASTER_PLANES; p++) pdev->pjPlane[p] = nullptr;
    pdev->pulRgbBand = nullptr;
    for (int p = 0; p < RASTER_PLANES; p++) pdev->pErrorLine[p] = nullptr;
    for (int p = 0; p < RASTER_PLANES; p++) pdev->pRotateRow[p] = nullptr;
    pdev->pRowBuffer = nullptr;
    pdev->pCompressBuffer = nullptr;
    pdev->pMmrLine[0] = pdev->pMmrLine[1] = nullptr;
    for (int p = 0; p < RASTER_PLANES; p++) pdev->pConvertTable[p] = nullptr;

    if (cad) {
        for (int p = 0; p < planes; p++)
            if (!bTake((void**)&pdev->pjPlane[p], pdev->cjPlane)) return FALSE;
    } else if (!bTake((void**)&pdev->pulRgbBand, (int64_t)pdev->cjPlane * 4)) {
        return FALSE;
    }
    if (diffusion) {
        for (int p = 0; p < planes; p++)
            if (!bTake((void**)&pdev->pErrorLine[p], (b8 + 2) * 16)) return FALSE;
    }
    if (turned && cad && !diffusion) {
        for (int p = 0; p < planes; p++)
            if (!bTake((void**)&pdev->pRotateRow[p], b16 * 32)) return FALSE;
    }
    int64_t row = cad ? (int64_t)pdev->cPlanes * b16 * 32 : ((int64_t)pdev->cPlanes + 1) * b16 * 16;
    if (!bTake((void**)&pdev->pRowBuffer, row)) return FALSE;
    WORD comp = px->Compression;
    if (comp == 3 || comp == 6 || comp == 7) {
        if (!bTake((void**)&pdev->pCompressBuffer, b8 * 16)) return FALSE;
    } else if (comp == 4 || comp == 5) {
        if (!bTake((void**)&pdev->pCompressBuffer, g4)) return FALSE;
        if (!bTake((void**)&pdev->pMmrLine[0], g4)) return FALSE;
        if (!bTake((void**)&pdev->pMmrLine[1], g4)) return FALSE;
    }
    BOOL tables = px->ColorAdjustMode != 3 && (px->DeviceFamily != FAMILY_PRINTCUT19 ? !cad : colour);
    if (tables) {
        for (int p = 0; p < RASTER_PLANES; p++)
            if (!bTake((void**)&pdev->pConvertTable[p], KV_CONVERT_TABLE_SIZE)) return FALSE;
    }
    return TRUE;
}

// Frees one buffer and forgets it.
template <typename T> static void vRelease(T*& p)
{
    if (p) {
        EngFreeMem(p);
        p = nullptr;
    }
}

void FreeRasterMemory(PDEV* pdev)
{
    for (int p = 0; p < RASTER_PLANES; p++) vRelease(pdev->pConvertTable[p]);
    vRelease(pdev->pMmrLine[0]);
    vRelease(pdev->pMmrLine[1]);
    pdev->pMmrReference = pdev->pMmrCoding = nullptr;
    vRelease(pdev->pCompressBuffer);
    vRelease(pdev->pRowBuffer);
    for (int p = RASTER_PLANES - 1; p >= 0; p--) vRelease(pdev->pRotateRow[p]);
    for (int p = RASTER_PLANES - 1; p >= 0; p--) vRelease(pdev->pErrorLine[p]);
    for (int p = RASTER_PLANES - 1; p >= 0; p--) vRelease(pdev->pjPlane[p]);
    vRelease(pdev->pulRgbBand);
}

// Rotation, row and band geometry; FALSE when the page gives no band that
// can be represented.
static BOOL bBandGeometry(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG angle = lRasterRotation(pdev);
    if (angle < 0) return FALSE;
    pdev->sRasterRotation = (SHORT)angle;
    BOOL turned = angle == 90 || angle == 270;
    pdev->cxRaster = turned ? pdev->cyPageRaster : pdev->cxPageRaster;
    pdev->cyRaster = turned ? pdev->cxPageRaster : pdev->cyPageRaster;
    if (pdev->cxRaster < 1 || pdev->cyRaster < 1) return FALSE;

    int64_t W = RoundUp16(pdev->cxRaster);
    int64_t R = bBitPlanes(pdev) ? W / 8 : W;
    pdev->cPlanes = px->PrintMethod == 0 ? RASTER_PLANES : 1;

    int64_t M =
        (px->RasterUseMem >= 2 && px->RasterUseMem <= 6) ? BandBudget[px->RasterUseMem - 2] : KV_BAND_MEMORY_DEFAULT;
    if (!(px->PrintMethod != 0 && bCadUse(pdev))) M /= 4;
    // A row longer than the budget would give no rows at all: keep the smallest band.
    int64_t L = RoundUp16(M / R);
    int64_t cap = RoundUp16(pdev->cyRaster);
    if (L > cap) L = cap;
    if (L < KV_BAND_ROWS_MIN) L = KV_BAND_ROWS_MIN;

    int64_t cxBand, cyBand, rowPitch;
    if (!turned) {
        cxBand = W;
        cyBand = L;
        rowPitch = R;
    } else {
        cxBand = L;
        cyBand = W;
        rowPitch = bBitPlanes(pdev) ? L / 8 : L;
    }
    // The band index is kept in 16 bits: a page of more bands cannot be walked.
    if ((pdev->cyRaster + L - 1) / L + 1 > KV_BANDS_MAX) return FALSE;
    int64_t plane = rowPitch * cyBand;
    int64_t bytes = bCadUse(pdev) ? plane : plane * 4;
    if (cxBand > INT32_MAX || cyBand > INT32_MAX || bytes > KV_RASTER_BUFFER_MAX) return FALSE;
    pdev->cxBand = (LONG)cxBand;
    pdev->cyBand = (LONG)cyBand;
    pdev->cjBandRow = (LONG)rowPitch;
    pdev->cjPlane = lMul(pdev->cjBandRow, pdev->cyBand);
    return TRUE;
}

BOOL InitializeRaster(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (!bBandGeometry(pdev)) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!AllocRasterMemory(pdev)) {
        FreeRasterMemory(pdev);
        return FALSE;
    }
    pdev->cgs.lRandSeed = 1;
    pdev->cgs.cRandSteps = 1;
    pdev->cgs.cBlankRows = 0;
    BOOL ok = TRUE;
    if (px->DeviceFamily == FAMILY_SOLVANE && px->PrintQuality != 0) ok = ReadSolvane(pdev);
    if (ok && px->DeviceFamily == FAMILY_PRINTCUT19 && px->PrintQuality != 4) ok = ReadPlotMode(pdev);
    if (ok) ok = MakeColorTable(pdev);
    if (!ok) {
        FreeRasterMemory(pdev);
        return FALSE;
    }
    MakeDitherPattern(pdev);
    return TRUE;
}

LONG lMul(LONG a, LONG b) { return (LONG)(uint32_t)((uint64_t)(int64_t)a * (uint64_t)(int64_t)b); }

LONG lDiv(LONG a, LONG b)
{
    if (b == 0) return 0;
    return (LONG)((int64_t)a / b);
}
