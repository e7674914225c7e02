// What the files of the page header share: the small readers of the job's
// settings and page metrics, the plot-window cache reset, and the parts one
// header file writes for another (the HP-GL/2 job header, the native page
// layout, the native page headers, the graphic-state reset). Only the
// render/header*.cpp files include it.
#pragma once
#include "platform/nt/windef.h"
#include "render/output.h"
#include "render/pdev.h"

#define PAGE_LENGTH_LONGPLOT 160000  // paper extent written for long plots, 0.1 mm

// Writes psz unless it is null (a table's "nothing to write").
inline void Put(PDEV* pdev, const char* psz)
{
    if (psz) psputs(pdev, psz);
}

inline BOOL HeaderSent(const PDEV* pdev) { return (pdev->flState & FS_HEADERSENT) != 0; }
inline BOOL Landscape(const PDEV* pdev) { return pdev->dm.dmPublic.dmOrientation == DMORIENT_LANDSCAPE; }

// Raster resolution R with a usable value.
inline LONG RasterDpiOf(const PDEV* pdev)
{
    if (pdev->RasterDpi > 0) return pdev->RasterDpi;
    return pdev->lResolution > 0 ? pdev->lResolution : 1;
}
inline LONG ResolutionOf(const PDEV* pdev) { return pdev->lResolution > 0 ? pdev->lResolution : 1; }

// Forgets the window cache so that the next window command goes out.
inline void ForgetWindow(PDEV* pdev)
{
    RECTL* w = &pdev->cgs.rclWindow;
    w->left = w->top = w->right = w->bottom = -1;
}

// The HP-GL/2 job header: the family block, then the common set-up; on a
// later page of a long plot the continuation instead (render/header_hpgl2.cpp).
void Hpgl2PageLayout(PDEV* pdev);

// Native page set-up of families 2, 3, 21, 22: NP/ZP (text) or the 0x0B page
// command (binary) (render/header_layout.cpp).
void NativePageLayout(PDEV* pdev);
// The page block of families 2, 3, 21, 22 in HP-GL/2: feed and paper source on
// the first header, NP, ZP, BPINPS (render/header_layout.cpp).
void PutPenlessHpgl2Block(PDEV* pdev);

// Page headers of the native forms (render/header_native.cpp): the penless
// families, and the pen plotters, cutting plotters and family 5.
void PenlessNativeHeader(PDEV* pdev);
void PlotterNativeHeader(PDEV* pdev);

// init_cgs in place of a header (HP-GL/2 family 6, TIFF output) (render/header.cpp).
void ResetGraphicState(PDEV* pdev);
