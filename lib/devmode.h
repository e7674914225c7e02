// The NT settings record DRIVERDEVMODE: the 220-byte public DEVMODE followed by
// the 4464-byte private DRIVEREXTRA, 4684 bytes, little-endian, byte-exact.
// Also the OptionFlags bits, the DeviceFamily codes, the DEVMODE field bits and
// the paper, paper-source and orientation codes the library uses.
#pragma once
#include <cstddef>

#include "platform/nt/windef.h"

// ---------------------------------------------------------------------------
// Sizes and versions
// ---------------------------------------------------------------------------
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#define DM_SPECVERSION 0x0401       // public part of 220 bytes
#define DM_SPECVERSION_0400 0x0400  // public part of 212 bytes
#define DM_SPECVERSION_0320 0x0320  // public part of 188 bytes
#define DEVMODE_SIZE_0401 220
#define DEVMODE_SIZE_0400 212
#define DEVMODE_SIZE_0320 188

#define KV_DRIVER_VERSION 0x070C      // dmDriverVersion of the current record
#define KV_DRIVER_VERSION_351 0x0350  // driver version of the old public-only form
#define KV_DRIVEREXTRA_SIZE 4464      // dmDriverExtra of the current record
#define KV_DRIVERDEVMODE_SIZE 4684    // whole record

#define KV_SIGNATURE "KORVANTA"  // eight bytes, no terminator
#define KV_SIGNATURE_SIZE 8

#define KV_MAX_PENS 64
#define KV_USER_PAPERS 10  // named user sizes, codes 280-289
#define KV_LINE_STYLES 4
#define KV_TONE_CURVES 4   // K, C, M, Y
#define KV_TONE_POINTS 21  // input 0, 5, ... 100 percent
#define KV_TONE_NO_POINT 255
#define KV_CUST_COLORS 16
#define KV_SOLVANE_QUALITY_CHARS 256
#define KV_INK_NAME_CHARS 32
#define KV_USERPAPER_NAME_CHARS 32

// ---------------------------------------------------------------------------
// DEVMODE field bits (dmFields)
// ---------------------------------------------------------------------------
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_SCALE 0x00000010
#define DM_COPIES 0x00000100
#define DM_DEFAULTSOURCE 0x00000200
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_DUPLEX 0x00001000
#define DM_YRESOLUTION 0x00002000
#define DM_TTOPTION 0x00004000
#define DM_COLLATE 0x00008000
#define DM_FORMNAME 0x00010000

// Fields every default record carries (DM_COPIES is added by the copy flag).
#define KV_DEFAULT_FIELDS 0x00010C0F

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

// Standard DEVMODE paper codes that the driver maps onto its own.
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_B4 12
#define DMPAPER_B5 13
#define DMPAPER_CSHEET 24
#define DMPAPER_DSHEET 25
#define DMPAPER_ESHEET 26
#define DMPAPER_A2 66

// ---------------------------------------------------------------------------
// The driver's paper codes (dmPaperSize; low word of a PaperTable key)
// ---------------------------------------------------------------------------
#define PAPER_APPLICATION 256  // "User Size 1" template row, the application's size
#define PAPER_ISO_A0 258
#define PAPER_ISO_A1 259
#define PAPER_ISO_A2 260
#define PAPER_ISO_A3 261
#define PAPER_ISO_A4 262
#define PAPER_ISO_B1 263
#define PAPER_ISO_B2 264
#define PAPER_ISO_B3 265
#define PAPER_ISO_B4 266
#define PAPER_ISO_B5 267
#define PAPER_DIN_A0 268
#define PAPER_DIN_A1 269
#define PAPER_DIN_A2 270
#define PAPER_DIN_A3 271
#define PAPER_DIN_A4 272
#define PAPER_ANSI_30_42 273
#define PAPER_ANSI_E 274
#define PAPER_ANSI_D 275
#define PAPER_ANSI_C 276
#define PAPER_ANSI_B 277
#define PAPER_ANSI_A 278
#define PAPER_FREE_SIZE 279
#define PAPER_USER_FIRST 280  // "User Size 1"
#define PAPER_USER_LAST 289   // "User Size 10"

// PaperSource and OutputSource codes.
#define SOURCE_AUTO 7
#define SOURCE_ROLL 257
#define SOURCE_CUT 258
#define SOURCE_PLOTTER 259
#define SOURCE_AROLL 260
#define SOURCE_BROLL 261
#define SOURCE_TAKEUP 262

// Page limits in 0.1 mm for free feed and user paper lengths.
#define KV_PAGE_LIMIT 160000
#define KV_PAGE_LIMIT_LONGFEED 460000

// ---------------------------------------------------------------------------
// OptionFlags bits (NT positions)
// ---------------------------------------------------------------------------
#define OF_TrueTypeRaster 0x00000001u
#define OF_PaperMarginSelect 0x00000002u
#define OF_OriginOffset 0x00000004u
#define OF_LineShading 0x00000008u
#define OF_TiffOutput 0x00000010u
#define OF_RasterVector 0x00000080u
#define OF_Flat 0x00000100u
#define OF_FreeSizeForm 0x00000200u
#define OF_Raster 0x00000400u
#define OF_VectorRaster 0x00000800u
#define OF_CutLine 0x00001000u
#define OF_HPGL2 0x00002000u
#define OF_Halftone 0x00004000u
#define OF_Priority 0x00008000u
#define OF_Feed 0x00010000u
#define OF_FreeFeed 0x00020000u
#define OF_TrueTypeOutline 0x00040000u
#define OF_TrueTypeFilled 0x00080000u
#define OF_Clipping 0x00100000u
#define OF_Binary 0x00200000u
#define OF_DefaultPenSet 0x00400000u
#define OF_AdjustWidth 0x00800000u
#define OF_PaperCut 0x01000000u
#define OF_LongPlot 0x02000000u
#define OF_Layout 0x04000000u
#define OF_RasterCopies 0x08000000u
#define OF_WideLine 0x10000000u
#define OF_CutterPenSet 0x20000000u
#define OF_CutterPenAvailable 0x40000000u
#define OF_LongFeed 0x80000000u

// Any of these selects raster output.
#define OF_RASTER_MODES (OF_RasterVector | OF_Raster | OF_VectorRaster)

// Pen number bit: the pen is switched off.
#define PEN_OFF 0x80000000u

// ---------------------------------------------------------------------------
// DeviceFamily codes (8, 11, 12, 13 and 18 are not used)
// ---------------------------------------------------------------------------
#define FAMILY_PEN 0          // pen plotters
#define FAMILY_CUTTER 1       // cutting plotters
#define FAMILY_PENLESS 2      // penless plotters
#define FAMILY_PENLESS_SO 3   // penless plotters of the "SO" kind
#define FAMILY_INKJET 4       // ink-jet plotters
#define FAMILY_COORD5080 5    // coordinates in 1/5080 inch
#define FAMILY_RTL 6          // RTL ink-jet plotters
#define FAMILY_PJL7 7         // HP-GL/2 ink-jet with PJL
#define FAMILY_INKJET9 9      // ink-jet plotters, second kind
#define FAMILY_PJL10 10       // HP-GL/2 ink-jet with PJL
#define FAMILY_TIFF 14        // TIFF output
#define FAMILY_SOLVANE 15     // ink-jet driven by print setting files
#define FAMILY_PJL16 16       // HP-GL/2 ink-jet with PJL
#define FAMILY_PEN17 17       // pen plotters of a second kind
#define FAMILY_PRINTCUT19 19  // print-and-cut
#define FAMILY_PRINTCUT20 20  // print-and-cut
#define FAMILY_PENLESS21 21   // penless with "%P," setting lines
#define FAMILY_PENLESS22 22   // penless with "%P," setting lines
#define FAMILY_MAX 22

// Values of Dithering.
#define DITHER_NONE 1         // threshold only
#define DITHER_COARSE 2       // coarse pattern
#define DITHER_FINE 3         // fine pattern
#define DITHER_DIFFUSION 257  // error diffusion

#pragma pack(push, 4)

// Public part: the wide-character DEVMODE, printer fields only.
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;
    DWORD dmDisplayFrequency;  // end of the 188-byte form
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;  // end of the 212-byte form
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
typedef DEVMODEW* PDEVMODEW;

// One pen of the pen table.
struct PENENTRY {
    DWORD PenNumber;  // PEN_OFF set: pen switched off
    COLORREF Color;
    LONG Speed;  // with HPGL2: the output colour
    LONG Width;  // 0.01 mm
    LONG Force;
    LONG Quality;
};

// One user paper size.
struct USERPAPER {
    WCHAR Name[KV_USERPAPER_NAME_CHARS];
    LONG Width;   // 0.1 mm
    LONG Length;  // 0.1 mm
};

// Monochrome bitmap colours: a switch and the colours of palette index 0 and 1.
struct MONOBMPCOLOR {
    LONG Mode;
    COLORREF Color0;
    COLORREF Color1;
};

// Private part; field names are the setting-file keys where there is one.
struct DRIVEREXTRA {
    char Signature[KV_SIGNATURE_SIZE];
    WCHAR DeviceName[CCHDEVICENAME];
    DWORD ModelIndex;
    DWORD DeviceFamily;
    DWORD OptionFlags;
    LONG FeedLength;
    WORD Scale;
    WORD DefaultPen;
    WORD PenCount;
    WORD CutterPen;
    PENENTRY Pens[KV_MAX_PENS];
    DWORD LineScaleAuto;
    SHORT LineScale[KV_LINE_STYLES];
    SHORT LineType[KV_LINE_STYLES];
    LONG ImageableArea[2];  // width, length of "Free Size"
    LONG PaperWidth;
    LONG PaperLength;
    LONG PrintableArea[4];  // left, top, right, bottom, y upwards
    WORD ColorRange;
    WORD PaperSource;
    WORD OutputSource;
    WORD PaperMargin;
    WORD PrintMethod;
    WORD PrintQuality;
    WORD DryTime;
    WORD Compression;
    WORD Rotate;
    WORD TTResolution;
    WORD DefaultPenWidth;
    WORD Mirror;
    WORD DriverUses;
    WORD RasterUseMem;
    WORD MediaType;
    WORD InkType;
    WORD Brightness;
    WORD Contrast;
    WORD Lightness;
    WORD Saturation;
    WORD BlackPrint;
    WORD BlackIntensity;
    BYTE ColorDetail[KV_TONE_CURVES][KV_TONE_POINTS];
    WCHAR ColorTableFileName[MAX_PATH];
    DWORD ColorTableFileSel;
    MONOBMPCOLOR MonoBmpColor;
    COLORREF MonoCustColors[KV_CUST_COLORS];
    WORD FontCode;
    BYTE Reserved2634[2];
    USERPAPER UserPaperSize[KV_USER_PAPERS];
    USERPAPER AppPaperSize;
    LONG OffsetPoint[2];  // x, y
    DWORD UserHatching;
    WORD Media_Type;
    WORD DryingTime;
    WORD ColorAdjustMode;
    BYTE Reserved3446[2];
    DWORD IccFileSel;
    WCHAR IccProfileName[MAX_PATH];
    WORD RasterResolution;
    WCHAR SolvaneQuality[KV_SOLVANE_QUALITY_CHARS];
    WORD Dithering;
    WORD OutputMode;
    BYTE Reserved4490[2];
    DWORD SaveMedia;
    WORD CutterMode;
    BYTE Reserved4498[2];
    DWORD RegistrationMark;
    COLORREF CutLineColor;
    COLORREF CutLineCustColors[KV_CUST_COLORS];
    WORD CutLineType;
    BYTE Reserved4574[6];
    SHORT CutLinePitch[KV_LINE_STYLES];
    BYTE Reserved4588[8];
    WORD CutLineWidth;
    WORD CutLineRange;
    WORD StepPass;
    BYTE Reserved4602[2];
    DWORD CutLineDraw;
    WORD CutUser;
    WORD DottedLine;
    WCHAR InkTypeName[KV_INK_NAME_CHARS];
    WORD PrintPass;
    BYTE Reserved4678[2];
    DWORD AlignRegistrationMark;
};

// The whole record as it is stored and exchanged.
struct DRIVERDEVMODE {
    DEVMODEW dmPublic;
    DRIVEREXTRA dmExtra;
};
typedef DRIVERDEVMODE* PDRIVERDEVMODE;

#pragma pack(pop)

// Sizes.
static_assert(sizeof(DEVMODEW) == DEVMODE_SIZE_0401, "public DEVMODE is 220 bytes");
static_assert(sizeof(PENENTRY) == 24, "PENENTRY is 24 bytes");
static_assert(sizeof(USERPAPER) == 72, "USERPAPER is 72 bytes");
static_assert(sizeof(DRIVEREXTRA) == KV_DRIVEREXTRA_SIZE, "DRIVEREXTRA is 4464 bytes");
static_assert(sizeof(DRIVERDEVMODE) == KV_DRIVERDEVMODE_SIZE, "DRIVERDEVMODE is 4684 bytes");

// Public offsets; the older forms end at 188 and 212.
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmDriverVersion) == 66);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82);
static_assert(offsetof(DEVMODEW, dmScale) == 84);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmICMMethod) == DEVMODE_SIZE_0320);
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmReserved2) + 4 == DEVMODE_SIZE_0400);

// Private offsets, counted from the start of the whole record.
#define KV_DDM_OFFSET(f) offsetof(DRIVERDEVMODE, dmExtra.f)
static_assert(offsetof(DRIVERDEVMODE, dmExtra) == 220);
static_assert(KV_DDM_OFFSET(Signature) == 220);
static_assert(KV_DDM_OFFSET(DeviceName) == 228);
static_assert(KV_DDM_OFFSET(ModelIndex) == 292);
static_assert(KV_DDM_OFFSET(DeviceFamily) == 296);
static_assert(KV_DDM_OFFSET(OptionFlags) == 300);
static_assert(KV_DDM_OFFSET(FeedLength) == 304);
static_assert(KV_DDM_OFFSET(Scale) == 308);
static_assert(KV_DDM_OFFSET(DefaultPen) == 310);
static_assert(KV_DDM_OFFSET(PenCount) == 312);
static_assert(KV_DDM_OFFSET(CutterPen) == 314);
static_assert(KV_DDM_OFFSET(Pens) == 316);
static_assert(KV_DDM_OFFSET(LineScaleAuto) == 1852);
static_assert(KV_DDM_OFFSET(LineScale) == 1856);
static_assert(KV_DDM_OFFSET(LineType) == 1864);
static_assert(KV_DDM_OFFSET(ImageableArea) == 1872);
static_assert(KV_DDM_OFFSET(PaperWidth) == 1880);
static_assert(KV_DDM_OFFSET(PaperLength) == 1884);
static_assert(KV_DDM_OFFSET(PrintableArea) == 1888);
static_assert(KV_DDM_OFFSET(ColorRange) == 1904);
static_assert(KV_DDM_OFFSET(PaperSource) == 1906);
static_assert(KV_DDM_OFFSET(OutputSource) == 1908);
static_assert(KV_DDM_OFFSET(PaperMargin) == 1910);
static_assert(KV_DDM_OFFSET(PrintMethod) == 1912);
static_assert(KV_DDM_OFFSET(PrintQuality) == 1914);
static_assert(KV_DDM_OFFSET(DryTime) == 1916);
static_assert(KV_DDM_OFFSET(Compression) == 1918);
static_assert(KV_DDM_OFFSET(Rotate) == 1920);
static_assert(KV_DDM_OFFSET(TTResolution) == 1922);
static_assert(KV_DDM_OFFSET(DefaultPenWidth) == 1924);
static_assert(KV_DDM_OFFSET(Mirror) == 1926);
static_assert(KV_DDM_OFFSET(DriverUses) == 1928);
static_assert(KV_DDM_OFFSET(RasterUseMem) == 1930);
static_assert(KV_DDM_OFFSET(MediaType) == 1932);
static_assert(KV_DDM_OFFSET(InkType) == 1934);
static_assert(KV_DDM_OFFSET(Brightness) == 1936);
static_assert(KV_DDM_OFFSET(BlackIntensity) == 1946);
static_assert(KV_DDM_OFFSET(ColorDetail) == 1948);
static_assert(KV_DDM_OFFSET(ColorTableFileName) == 2032);
static_assert(KV_DDM_OFFSET(ColorTableFileSel) == 2552);
static_assert(KV_DDM_OFFSET(MonoBmpColor) == 2556);
static_assert(KV_DDM_OFFSET(MonoCustColors) == 2568);
static_assert(KV_DDM_OFFSET(FontCode) == 2632);
static_assert(KV_DDM_OFFSET(UserPaperSize) == 2636);
static_assert(KV_DDM_OFFSET(AppPaperSize) == 2636 + 10 * 72);
static_assert(KV_DDM_OFFSET(OffsetPoint) == 3428);
static_assert(KV_DDM_OFFSET(UserHatching) == 3436);
static_assert(KV_DDM_OFFSET(Media_Type) == 3440);
static_assert(KV_DDM_OFFSET(DryingTime) == 3442);
static_assert(KV_DDM_OFFSET(ColorAdjustMode) == 3444);
static_assert(KV_DDM_OFFSET(IccFileSel) == 3448);
static_assert(KV_DDM_OFFSET(IccProfileName) == 3452);
static_assert(KV_DDM_OFFSET(RasterResolution) == 3972);
static_assert(KV_DDM_OFFSET(SolvaneQuality) == 3974);
static_assert(KV_DDM_OFFSET(Dithering) == 4486);
static_assert(KV_DDM_OFFSET(OutputMode) == 4488);
static_assert(KV_DDM_OFFSET(SaveMedia) == 4492);
static_assert(KV_DDM_OFFSET(CutterMode) == 4496);
static_assert(KV_DDM_OFFSET(RegistrationMark) == 4500);
static_assert(KV_DDM_OFFSET(CutLineColor) == 4504);
static_assert(KV_DDM_OFFSET(CutLineCustColors) == 4508);
static_assert(KV_DDM_OFFSET(CutLineType) == 4572);
static_assert(KV_DDM_OFFSET(CutLinePitch) == 4580);
static_assert(KV_DDM_OFFSET(CutLineWidth) == 4596);
static_assert(KV_DDM_OFFSET(CutLineRange) == 4598);
static_assert(KV_DDM_OFFSET(StepPass) == 4600);
static_assert(KV_DDM_OFFSET(CutLineDraw) == 4604);
static_assert(KV_DDM_OFFSET(CutUser) == 4608);
static_assert(KV_DDM_OFFSET(DottedLine) == 4610);
static_assert(KV_DDM_OFFSET(InkTypeName) == 4612);
static_assert(KV_DDM_OFFSET(PrintPass) == 4676);
static_assert(KV_DDM_OFFSET(AlignRegistrationMark) == 4680);

// The private part of a record: at the record's start plus dmSize.
inline DRIVEREXTRA* DevmodeExtra(DRIVERDEVMODE* pdm) { return (DRIVEREXTRA*)((BYTE*)pdm + pdm->dmPublic.dmSize); }
inline const DRIVEREXTRA* DevmodeExtra(const DRIVERDEVMODE* pdm)
{
    return (const DRIVEREXTRA*)((const BYTE*)pdm + pdm->dmPublic.dmSize);
}
