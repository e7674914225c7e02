// The device capabilities the 16-bit driver reports to GDI: the GDIINFO16
// template, and the rules that turn a settings record into the capabilities
// of its device (FillGdiInfo).
#include <cstring>

#include "lib/devmode16.h"
#include "win16/driver/arith16.h"
#include "win16/driver/entry16.h"
#include "win16/driver/pdevice.h"

namespace {

// Builds the capability record in layers: a constant template is copied whole, the mode flags then
// replace or extend its capability words, and sizes and viewports are last computed from the
// printable area and resolution. GdiInfoOf expects a settings record that is already complete.
// FillGdiInfo makes one on its own stack and passes it on only when ExtDeviceModeMinimal succeeds.
constexpr INT16 kDeviceFonts = 84;      // device font sizes
constexpr INT16 kVectorBrushes = 2295;  // brushes of the vector modes
constexpr INT16 kPens = 1275;
constexpr INT16 kColors = 255;
constexpr INT16 kBitsPixel = 24;
constexpr INT16 kCaps1 = 0x000C;
constexpr INT16 kWord20 = 0x01A0;
constexpr INT16 kTechnologyRaster = 2;
constexpr UINT16 kRasterBanding = 0x0002;
constexpr UINT16 kVectorRasterCaps = 0x2282;
constexpr UINT16 kRasterDpRaster = 0x2A9B;
constexpr UINT16 kClipRectangle = 1;
constexpr LONG kMm01PerMm = 10;
constexpr LONG kMm01PerInch = 254;

GDIINFO16 MakeTemplate()
{
    GDIINFO16 t = {};
    t.dpVersion = 0x0400;
    t.dpTechnology = 0;
    t.dpBitsPixel = 1;
    t.dpPlanes = 1;
    t.dpCurves = 0x00FF;
    t.dpLines = 0x00F2;
    t.dpPolygonals = 0x00FF;
    t.dpText = 0x1E1D;
    t.dpClip = 0;
    t.dpRaster = 0x0819;
    t.dpAspectX = 100;
    t.dpAspectY = 100;
    t.dpAspectXY = 141;
    t.dpStyleLen = 282;
    // Each window extent is one inch in the units of its mapping mode, for example 254 tenths of a
    // millimetre or 1440 twips. The viewports set in GdiInfoOf are one inch in dots, so the two
    // must stay paired.
    t.dpMLoWin = {254, 254};
    t.dpMHiWin = {2540, 2540};
    t.dpELoWin = {100, 100};
    t.dpEHiWin = {1000, 1000};
    t.dpTwpWin = {1440, 1440};
    t.dpDCManage = 1;
    return t;
}

}  // namespace

const GDIINFO16 GdiInfoTemplate = MakeTemplate();

void GdiInfoOf(const DRIVERDEVMODE16* pdm, GDIINFO16* gi)
{
    const DRIVEREXTRA16& x = pdm->dmExtra;
    const DWORD f = x.OptionFlags;
    std::memcpy(gi, &GdiInfoTemplate, sizeof *gi);
    gi->dpDEVICEsize = (UINT16)sizeof(PDEVICE);

    const BOOL rasterPage = (f & (OF_Raster | OF_RasterVector)) != 0;
    const BOOL printCutRaster =
        (x.DeviceFamily == FAMILY_PRINTCUT19 || x.DeviceFamily == FAMILY_PRINTCUT20) && x.OutputMode == 2;
    if (rasterPage || printCutRaster) {
        gi->dpCurves = 0x7F;
        gi->dpLines = 0x72;
        gi->dpPolygonals = 0x7E;
        gi->dpText = 0x1D;
        gi->dpClip = 0;
        gi->dpRaster = kRasterDpRaster;
        gi->dpTechnology = kTechnologyRaster;
    } else if (f & OF_VectorRaster) {
        // OR-ing onto the template's 0x0819 gives 0x2A9B, the same value the raster branch assigns
        // outright.
        gi->dpRaster |= kVectorRasterCaps;
        gi->dpTechnology = kTechnologyRaster;
        if (f & OF_TrueTypeRaster) gi->dpText = 0x1D;
    } else if ((f & OF_CutterPenSet) && (f & OF_CutterPenAvailable)) {
        gi->dpRaster |= kRasterBanding;
    }
    // Must follow the branches, because the raster branch sets dpClip to 0. A print-cut raster
    // device without any of these flags keeps 0.
    if (f & (OF16_Clipping | OF_Raster | OF_RasterVector)) gi->dpClip |= kClipRectangle;

    gi->dpPlanes = 1;
    gi->dpBitsPixel = kBitsPixel;
    gi->dpNumColors = kColors;
    gi->dpNumPens = kPens;
    // Tests rasterPage alone, so a device that is raster only through printCutRaster still reports
    // the vector font and brush counts.
    if (rasterPage) {
        gi->dpNumFonts = -1;
        gi->dpNumBrushes = -1;
    } else {
        gi->dpNumFonts = kDeviceFonts;
        gi->dpNumBrushes = kVectorBrushes;
    }

    // Sizes of the printable area: millimetres, and dots rounded as MulDiv16 rounds.
    const LONG L = x.PrintableArea[0], T = x.PrintableArea[1], R = x.PrintableArea[2], B = x.PrintableArea[3];
    const SHORT dpi = pdm->dmPublic.dmPrintQuality;
    gi->dpHorzSize = (INT16)((R - L) / kMm01PerMm);
    gi->dpVertSize = (INT16)((T - B) / kMm01PerMm);
    // The area is in tenths of a millimetre: a width of 2100 at 600 dpi is 2100 * 600 / 254, about
    // 4960.6 dots before rounding.
    gi->dpHorzRes = MulDiv16L(R - L, dpi, kMm01PerInch);
    gi->dpVertRes = MulDiv16L(T - B, dpi, kMm01PerInch);

    const POINT16 vp = {dpi, (INT16)-dpi};
    gi->dpMLoVpt = gi->dpMHiVpt = gi->dpELoVpt = gi->dpEHiVpt = gi->dpTwpVpt = vp;
    gi->dpLogPixelsX = gi->dpLogPixelsY = dpi;
    gi->dpCaps1 = kCaps1;
    gi->dpFutureUse = kWord20;
}

INT16 FillGdiInfo(GDIINFO16* gi, const char* device, const char* port, const void* appRecord)
{
    DRIVERDEVMODE16 dm;
    std::memset(&dm, 0, sizeof dm);
    // On failure gi is left untouched and 0 is returned.
    if (ExtDeviceModeMinimal(&dm, device, port, appRecord, nullptr, DM16_COPY | DM16_MODIFY) <= 0) return 0;
    GdiInfoOf(&dm, gi);
    return (INT16)sizeof(GDIINFO16);
}
