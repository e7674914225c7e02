// Device surface: its size, the raster page behind it, the drawing calls the
// driver hooks by output method, and banding where the passes need it.
#include <cstdint>

#include "lib/family.h"
#include "lib/units.h"
#include "platform/nt/lasterror.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/raster/raster_setup.h"

#define KV_HOOKS_VECTOR 0x4F9u                        // bitblt, text, paint, stroke, fill, stroke-and-fill, copybits
#define KV_HOOKS_VECTORRASTER 0x47Bu                  // bitblt, stretch, text, paint, stroke, fill, copybits
#define KV_HOOKS_RASTER 0x43Bu                        // bitblt, stretch, text, paint, stroke, copybits
#define KV_RASTER_PAGE_DIVISOR (MM01_PER_INCH * 100)  // 0.1 mm x dpi x percent to dots

// The hooks of the job's output method, and whether the surface is banded.
static FLONG flSurfaceHooks(const PDEV* pdev, BOOL* pbBanded)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    BOOL printCutCut = IsPrintCut(px->DeviceFamily) && px->OutputMode == 2;
    if (!(px->OptionFlags & OF_RASTER_MODES) && !printCutCut) {
        *pbBanded = (px->OptionFlags & OF_CutterPenAvailable) && (px->OptionFlags & OF_CutterPenSet);
        return KV_HOOKS_VECTOR;
    }
    *pbBanded = TRUE;
    return (px->OptionFlags & OF_VectorRaster) ? KV_HOOKS_VECTORRASTER : KV_HOOKS_RASTER;
}

// One side of the raster page: size x resolution x RasterScale / 25400 in the
// engine's floating point, truncated.
static LONG lRasterPageSide(LONG size, LONG res, LONG scale)
{
    FLOATOBJ f;
    FLOATOBJ_SetLong(&f, size);
    FLOATOBJ_MulLong(&f, res);
    FLOATOBJ_MulLong(&f, scale);
    FLOATOBJ_DivLong(&f, KV_RASTER_PAGE_DIVISOR);
    return FLOATOBJ_GetLong(&f);
}

// The surface and raster page sizes; FALSE when the printable area or the
// raster scale gives no page that can be represented.
static BOOL bSetSurfaceSize(PDEV* pdev)
{
    int64_t w = (int64_t)pdev->rclPrintable.right - pdev->rclPrintable.left;
    int64_t h = (int64_t)pdev->rclPrintable.bottom - pdev->rclPrintable.top;
    int64_t r = pdev->dm.dmPublic.dmPrintQuality;
    if (w <= 0 || h <= 0 || w > KV_PAGE_SIZE_LIMIT || h > KV_PAGE_SIZE_LIMIT || r <= 0) return FALSE;
    int64_t cx = Dots01(w, r), cy = Dots01(h, r);
    if (cx < 1 || cy < 1 || cx > INT32_MAX || cy > INT32_MAX) return FALSE;
    pdev->cxSurface = (LONG)cx;
    pdev->cySurface = (LONG)cy;
    if (!bRasterMode(pdev)) return TRUE;
    if (pdev->RasterScale < 1) return FALSE;
    pdev->cxPageRaster = lRasterPageSide((LONG)w, (LONG)r, pdev->RasterScale);
    pdev->cyPageRaster = lRasterPageSide((LONG)h, (LONG)r, pdev->RasterScale);
    return pdev->cxPageRaster >= 1 && pdev->cyPageRaster >= 1;
}

HSURF DrvEnableSurface(DHPDEV dhpdev)
{
    PDEV* pdev = PdevFromHandle(dhpdev);
    if (!pdev) return nullptr;
    if (!bSetSurfaceSize(pdev)) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BOOL raster = bRasterMode(pdev);
    if (raster && !InitializeRaster(pdev)) return nullptr;

    SIZEL sizl = {pdev->cxSurface, pdev->cySurface};
    BOOL banded = FALSE;
    FLONG hooks = flSurfaceHooks(pdev, &banded);
    HSURF hsurf = EngCreateDeviceSurface((DHSURF)pdev, sizl, BMF_24BPP);
    if (hsurf && EngAssociateSurface(hsurf, pdev->hdev, hooks) && (!banded || EngMarkBandingSurface(hsurf))) {
        pdev->hsurf = hsurf;
        return hsurf;
    }
    // The engine does not disable a surface that failed to enable: undo here.
    if (hsurf) EngDeleteSurface(hsurf);
    if (raster) FreeRasterMemory(pdev);
    return nullptr;
}

void DrvDisableSurface(DHPDEV dhpdev)
{
    PDEV* pdev = PdevFromHandle(dhpdev);
    if (!pdev) return;
    if (bRasterMode(pdev)) FreeRasterMemory(pdev);
    if (pdev->hsurf) {
        EngDeleteSurface(pdev->hsurf);
        pdev->hsurf = nullptr;
    }
}
