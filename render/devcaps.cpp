// Device capabilities (GDIINFO) and device information (DEVINFO) reported to
// the engine when a device record is enabled.
#include <cstdint>
#include <cstring>

#include "lib/family.h"
#include "lib/units.h"
#include "platform/nt/lasterror.h"
#include "render/driver.h"
#include "render/halftone.h"

// Both fill functions build a zeroed local structure from the record's merged job settings and
// copy out no more bytes than the caller's size allows. FillPsDevData has to run first, because it
// sets the resolution, paper size and printable rectangle read here. FillPsDevCaps only reads the
// record, while FillPsDevInfo also replaces the record's palette and can fail.
#define KV_GDI_VERSION 0x70C
#define KV_TEXT_CAPS                                                                                                   \
    0x1E1Fu  // character and stroke precision, any rotation, double extent, italic, underline, strike-out
#define KV_NUM_COLORS 255
#define KV_FONT_WEIGHT 400
#define KV_PITCH_FIXED_MODERN 0x31
#define KV_PITCH_VARIABLE_SWISS 0x22
#define KV_PATSIZE_MAX 15

// Colour information used when the printer has no stored halftone set-up.
static const COLORINFO DefDevHTInfo = {
    {6380, 3350, 0},  // red
    {2345, 6075, 0},  // green
    {1410, 932, 0},   // blue
    {2000, 2450, 0},  // cyan
    {5210, 2100, 0},  // magenta
    {4750, 5100, 0},  // yellow
    {3127, 3290, 0},  // alignment white
    12500,
    12500,
    12500,  // red, green, blue gamma
    585,
    120,  // magenta and yellow in cyan
    0,
    0,  // cyan and yellow in magenta
    0,
    10000,  // cyan and magenta in yellow
};

// A wide product or quotient kept inside 32 bits.
static LONG lClamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (LONG)v; }

void FillPsDevCaps(PDEV* pdev, ULONG cjCaps, ULONG* pdevcaps)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    int64_t r = pdev->dm.dmPublic.dmPrintQuality;
    // Widened before subtracting, so extreme rectangle values cannot overflow 32 bits.
    int64_t w = (int64_t)pdev->rclPrintable.right - pdev->rclPrintable.left;
    int64_t h = (int64_t)pdev->rclPrintable.bottom - pdev->rclPrintable.top;
    GDIINFO gi;
    std::memset(&gi, 0, sizeof gi);

    gi.ulVersion = KV_GDI_VERSION;
    // A print-and-cut job with OutputMode 2 counts as raster even when no raster option bit is
    // set.
    BOOL raster = (px->OptionFlags & OF_RASTER_MODES) || (IsPrintCut(px->DeviceFamily) && px->OutputMode == 2);
    gi.ulTechnology = raster ? DT_RASPRINTER : DT_PLOTTER;
    // Lengths are in 0.1 mm, so a printable width of 9140 is reported as 914 mm.
    gi.ulHorzSize = (ULONG)lClamp32(w / 10);
    gi.ulVertSize = (ULONG)lClamp32(h / 10);
    gi.ulHorzRes = (ULONG)lClamp32(Dots01Up(w, r));
    gi.ulVertRes = (ULONG)lClamp32(Dots01Up(h, r));
    gi.cBitsPixel = (px->PrintMethod == 0 && px->DriverUses != 1) ? 24 : 4;
    gi.cPlanes = 1;
    gi.ulNumColors = KV_NUM_COLORS;
    gi.flRaster = 0;
    gi.ulLogPixelsX = (ULONG)pdev->lResolution;
    gi.ulLogPixelsY = (ULONG)pdev->lResolution;
    gi.flTextCaps = KV_TEXT_CAPS;
    gi.ulAspectX = (ULONG)r;
    gi.ulAspectY = (ULONG)r;
    // Diagonal resolution, with 1414/1000 standing for the square root of two: 600 gives 848.
    gi.ulAspectXY = (ULONG)lClamp32(r * 1414 / 1000);
    gi.xStyleStep = 1;
    gi.yStyleStep = 1;
    gi.denStyleStep = (LONG)(r / 25);
    gi.ptlPhysOffset.x = lClamp32(Dots01(pdev->rclPrintable.left, r));
    // The offset is the paper length left beyond the rectangle's bottom value: length 2970 and
    // bottom 2920 leave 50, that is 5 mm, converted to dots.
    gi.ptlPhysOffset.y = lClamp32(Dots01((int64_t)pdev->sizlPaper.cy - pdev->rclPrintable.bottom, r));
    gi.szlPhysSize.cx = lClamp32(Dots01(pdev->sizlPaper.cx, r));
    gi.szlPhysSize.cy = lClamp32(Dots01(pdev->sizlPaper.cy, r));
    gi.ulNumPalReg = 0;

    DEVHTINFO dhti;
    if (GetDeviceHalftoneSetup(pdev->hPrinter, &dhti)) {
        gi.ciDevice = dhti.ColorInfo;
        gi.ulDevicePelsDPI = dhti.DevPelsDPI;
        gi.ulHTPatternSize = dhti.HTPatternSize;
    } else {
        gi.ciDevice = DefDevHTInfo;
        gi.ulDevicePelsDPI = 0;
        gi.ulHTPatternSize = PickDefaultHTPatSize((ULONG)r, (ULONG)r, FALSE);
    }
    // Applies to both branches above, so a stored set-up with a pattern size over 15 is overridden
    // as well.
    if (gi.ulHTPatternSize > KV_PATSIZE_MAX) gi.ulHTPatternSize = KV_HT_PATSIZE_FALLBACK;
    gi.ulPrimaryOrder = PRIMARY_ORDER_CBA;
    gi.ulHTOutputFormat = pdev->dm.dmPublic.dmColor == DMCOLOR_COLOR ? HT_FORMAT_4BPP : HT_FORMAT_1BPP;
    gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;

    // A short buffer receives a truncated structure, and a null one is skipped.
    if (pdevcaps) std::memcpy(pdevcaps, &gi, cjCaps < sizeof gi ? cjCaps : sizeof gi);
}

// One of the three fonts of the device information.
static void vSetFont(LOGFONTW* plf, LONG height, BYTE pitchFamily, const char16_t* face)
{
    std::memset(plf, 0, sizeof *plf);
    plf->lfHeight = height;
    plf->lfWeight = KV_FONT_WEIGHT;
    plf->lfPitchAndFamily = pitchFamily;
    // Stopping one short of LF_FACESIZE keeps the last character zero from the memset, so the name
    // stays terminated.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; i++) plf->lfFaceName[i] = face[i];
}

// On palette failure this returns before pdi is written, and DrvEnablePDEV then drops the whole
// record.
BOOL FillPsDevInfo(PDEV* pdev, ULONG cjDevInfo, DEVINFO* pdi)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    DEVINFO di;
    std::memset(&di, 0, sizeof di);
    di.flGraphicsCaps = GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
    // Only the option bits count here: print-and-cut with OutputMode 2 does not bring halftoning
    // by itself, although it is reported as a raster printer.
    if ((px->OptionFlags & OF_RASTER_MODES) && px->Dithering != 1) di.flGraphicsCaps |= GCAPS_HALFTONE;
    if (px->DeviceFamily == FAMILY_CUTTER) di.flGraphicsCaps |= GCAPS_BEZIERS;

    // Ten points in device dots, rounded to nearest: at 600 dpi, 6036 / 72 gives 83.
    LONG height = lClamp32(((int64_t)10 * pdev->lResolution + 36) / 72);
    vSetFont(&di.lfDefaultFont, height, KV_PITCH_FIXED_MODERN, u"Courier");
    vSetFont(&di.lfAnsiVarFont, height, KV_PITCH_VARIABLE_SWISS, u"Helvetica");
    vSetFont(&di.lfAnsiFixFont, height, KV_PITCH_FIXED_MODERN, u"Courier");
    di.cFonts = 0;
    di.iDitherFormat = BMF_24BPP;
    di.cxDither = 0;
    di.cyDither = 0;

    // Frees the palette of an earlier call, which would leak once the handle is overwritten.
    if (pdev->hpal) EngDeletePalette(pdev->hpal);
    pdev->hpal = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    if (!pdev->hpal) return FALSE;
    // The engine gets the same handle the record holds; DrvDisablePDEV deletes it.
    di.hpalDefault = pdev->hpal;

    if (pdi) std::memcpy(pdi, &di, cjDevInfo < sizeof di ? cjDevInfo : sizeof di);
    return TRUE;
}
