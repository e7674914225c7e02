// Band flow: DrvStartBanding, DrvNextBand and SetBandInfo walk a banded page
// through its vector and raster passes. The driver always reports the band
// origin (0, 0) and clips to its own band; (-1, -1) ends the page.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lib/family.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/header.h"
#include "render/pageend.h"
#include "render/rasterpage.h"

#define FS_BAND_CLEAR (FS_VECTORPASS | FS_RASTERPASS | FS_RASTERMET | FS_RASTERSTARTED | FS_CUTLINEMET)
#define KV_WHITE_PIXEL 0x00FFFFFFu

// Half the dots of 10 mm at the resolution: the margin strokes may reach past a band.
static LONG lBandMargin(const PDEV* pdev)
{
    return (LONG)(((int64_t)pdev->dm.dmPublic.dmPrintQuality * 1000 / 2540 + 1) / 2);
}

static void vReport(POINTL* pptl, LONG x, LONG y)
{
    if (pptl) {
        pptl->x = x;
        pptl->y = y;
    }
}

// Clears the band memory to white before the band is drawn.
static void vClearBand(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (pdev->cjPlane <= 0) return;
    if (px->DriverUses == 1) {
        BYTE white = px->Dithering == DITHER_DIFFUSION ? 0xFF : 0x00;
        for (BYTE* pj : pdev->pjPlane) {
            if (pj) std::memset(pj, white, (size_t)pdev->cjPlane);
        }
    } else if (pdev->pulRgbBand) {
        std::fill_n(pdev->pulRgbBand, (size_t)pdev->cjPlane, KV_WHITE_PIXEL);
    }
}

void SetBandInfo(PDEV* pdev, POINTL* pptl)
{
    RECTL rcl;
    LONG rot = pdev->sRasterRotation;
    int64_t W = pdev->cxPageRaster, H = pdev->cyPageRaster;
    if (pdev->flState & FS_VECTORPASS) {
        rcl = {0, 0, pdev->cxSurface, pdev->cySurface};
        W = pdev->cxSurface;
        H = pdev->cySurface;
    } else {
        vClearBand(pdev);
        int64_t i = pdev->iBand, bw = pdev->cxBand, bh = pdev->cyBand;
        int64_t left = 0, top = 0, right = W, bottom = H;
        BOOL past;
        if (rot == 90 || rot == 270) {
            left = bw <= 0 ? -1 : rot == 90 ? W - i * bw - W % bw : i * bw;
            right = left + bw < W ? left + bw : W;
            past = bw <= 0 || (rot == 90 ? left < 0 : left >= W);
        } else {
            top = bh <= 0 ? -1 : rot == 180 ? H - i * bh - H % bh : i * bh;
            bottom = top + bh < H ? top + bh : H;
            past = bh <= 0 || (rot == 180 ? top < 0 : top >= H);
        }
        if (past) left = top = -1;
        rcl = {(LONG)left, (LONG)top, (LONG)right, (LONG)bottom};
    }
    pdev->rclBand = rcl;

    // The band grown across the band direction, for the raster-first modes.
    LONG m = (pdev->flState & FS_RASTERFIRST) ? lBandMargin(pdev) : 0;
    RECTL grown = rcl;
    if (rot == 90 || rot == 270) {
        grown.left = rcl.left - m > 0 ? rcl.left - m : 0;
        grown.right = (int64_t)rcl.right + m < W ? rcl.right + m : (LONG)W;
    } else {
        grown.top = rcl.top - m > 0 ? rcl.top - m : 0;
        grown.bottom = (int64_t)rcl.bottom + m < H ? rcl.bottom + m : (LONG)H;
    }
    pdev->rclBandStroke = grown;

    LONG q = lBandMargin(pdev);
    pdev->rclStyleBand = {-q, -q, rcl.right - rcl.left + q, rcl.bottom - rcl.top + q};
    vReport(pptl, rcl.left, rcl.top);
}

// TRUE for a TIFF job past its first page, which draws nothing.
static BOOL bTiffPastFirst(const PDEV* pdev)
{
    return (pdev->dm.dmExtra.OptionFlags & OF_TiffOutput) && pdev->cPage > 1;
}

BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev) return FALSE;
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG fl = px->OptionFlags;
    pdev->cRowsSent = 0;
    pdev->flState &= ~FS_BAND_CLEAR;
    pdev->flState |= (fl & (OF_Raster | OF_RasterVector)) ? FS_RASTERPASS : FS_VECTORPASS;
    pdev->iBand = 0;
    BOOL longRasterLater = (fl & OF_Raster) && (fl & OF_LongPlot) && pdev->cPage > 1;
    if ((fl & OF_RASTER_MODES) && px->Dithering == DITHER_DIFFUSION && !longRasterLater) InitializeErrorStatus(pdev);
    SetBandInfo(pdev, nullptr);
    if (bTiffPastFirst(pdev))
        vReport(pptl, -1, -1);
    else
        vReport(pptl, 0, 0);
    return TRUE;
}

// The first page header of the job, when it has not gone out yet.
static void vHeaderOnce(PDEV* pdev)
{
    if (!(pdev->flState & FS_HEADERSENT)) {
        bOutputHeader(pdev);
        pdev->flState |= FS_HEADERSENT;
    }
}

// Ends the page after its last pass; after pass-through data the driver
// adds no page end of its own.
static void vEndPage(PDEV* pdev)
{
    if ((pdev->flState & (FS_HEADERSENT | FS_PASSTHROUGH)) == FS_HEADERSENT) ps_sendpage(pdev);
    pdev->flState &= ~FS_PAGESTARTED;
}

// Writes the band just drawn in a raster pass, with the raster start and the
// blank bands before it when this is the page's first band with output.
static void vRasterBand(PDEV* pdev)
{
    BOOL longPlot = (pdev->dm.dmExtra.OptionFlags & OF_LongPlot) != 0;
    BOOL output = (pdev->flState & FS_RASTERMET) || longPlot;
    if (pdev->iBand == 0 && output) {
        vHeaderOnce(pdev);
        PlotStartRaster(pdev);
        pdev->flState |= FS_RASTERSTARTED;
    }
    if (output) {
        vHeaderOnce(pdev);
        if (!(pdev->flState & FS_RASTERSTARTED)) {
            PlotStartRaster(pdev);
            pdev->flState |= FS_RASTERSTARTED;
            for (LONG i = 0; i < pdev->iBand; i++) PlotWhiteData(pdev, i);
        }
        PlotDump(pdev);
    }
}

// Moves to the next band; TRUE when the page has one.
static BOOL bAdvanceBand(PDEV* pdev)
{
    POINTL ptl;
    pdev->iBand++;
    SetBandInfo(pdev, &ptl);
    return !(ptl.x == -1 && ptl.y == -1);
}

// The common end of a band: the next band, or the end of the page.
static BOOL bNextOrEnd(PDEV* pdev, POINTL* pptl)
{
    if (bAdvanceBand(pdev)) {
        vReport(pptl, 0, 0);
        return TRUE;
    }
    ULONG fl = pdev->dm.dmExtra.OptionFlags;
    BOOL longRaster = (fl & OF_Raster) && (fl & OF_LongPlot);
    if (!longRaster && (pdev->flState & FS_RASTERSTARTED)) PlotEndRaster(pdev);
    vEndPage(pdev);
    vReport(pptl, -1, -1);
    return TRUE;
}

// Ends the page without a further pass.
static BOOL bEndWithoutPass(PDEV* pdev, POINTL* pptl)
{
    pdev->flState &= ~FS_BAND_CLEAR;
    vEndPage(pdev);
    vReport(pptl, -1, -1);
    return TRUE;
}

BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl)
{
    PDEV* pdev = PdevFromSurface(pso);
    if (!pdev) return FALSE;
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG fl = px->OptionFlags;
    if (bTiffPastFirst(pdev)) {
        vReport(pptl, -1, -1);
        return TRUE;
    }

    if (fl & OF_Raster) {
        vRasterBand(pdev);
        return bNextOrEnd(pdev, pptl);
    }

    if (fl & OF_VectorRaster) {
        if (pdev->flState & FS_VECTORPASS) {
            if (!(pdev->flState & FS_RASTERMET)) return bEndWithoutPass(pdev, pptl);
            pdev->flState &= ~(FS_VECTORPASS | FS_RASTERMET);
            pdev->flState |= FS_RASTERPASS;
            vHeaderOnce(pdev);
            pdev->iBand = -1;
            PlotStartRaster(pdev);
            pdev->flState |= FS_RASTERSTARTED;
        } else {
            PlotDump(pdev);
        }
        return bNextOrEnd(pdev, pptl);
    }

    if (fl & OF_RasterVector) {
        if (!(pdev->flState & FS_RASTERPASS)) return bEndWithoutPass(pdev, pptl);
        vRasterBand(pdev);
        if (bAdvanceBand(pdev)) {
            vReport(pptl, 0, 0);
            return TRUE;
        }
        if (pdev->flState & FS_RASTERSTARTED) PlotEndRaster(pdev);
        if (!(pdev->flState & FS_CUTLINEMET)) return bEndWithoutPass(pdev, pptl);
        // The cut pass: the whole page once more, in vector commands.
        pdev->flState &= ~FS_RASTERPASS;
        pdev->flState |= FS_VECTORPASS;
        if (!(pdev->flState & FS_HEADERSENT) || (pdev->flState & FS_RASTERMET)) {
            bOutputHeader(pdev);
            pdev->flState |= FS_HEADERSENT;
        }
        pdev->iBand = 0;
        SetBandInfo(pdev, nullptr);
        vReport(pptl, 0, 0);
        return TRUE;
    }

    // Vector only: a cutter pen plays the page a second time.
    if ((fl & OF_CutterPenAvailable) && (fl & OF_CutterPenSet) && pdev->iBand == 0) return bNextOrEnd(pdev, pptl);
    if (IsPrintCut(px->DeviceFamily)) return bEndWithoutPass(pdev, pptl);
    vReport(pptl, -1, -1);
    return TRUE;
}
