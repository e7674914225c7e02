// The 16-bit settings record DRIVERDEVMODE16 of KORVANTA: the 148-byte ANSI
// public DEVMODE followed by the 3068-byte private DRIVEREXTRA16, 3216 bytes,
// 2-byte packed, little-endian, byte-exact. The same settings as the NT record
// (lib/devmode.h) at other offsets, some of them narrower and some in other
// codes; also the OptionFlags positions of this layout and those codes.
#pragma once
#include <cstddef>

#include "lib/devmode.h"

// ---------------------------------------------------------------------------
// Sizes and versions
// ---------------------------------------------------------------------------
#define KV16_SPEC_VERSION 0x0400
#define KV16_DRIVER_VERSION 0x070C
#define KV16_DEVMODE_SIZE 148
#define KV16_DRIVEREXTRA_SIZE 3068
#define KV16_DRIVERDEVMODE_SIZE 3216

#define KV16_MODEL_COUNT 63            // rows of the 16-bit model list
#define KV16_SOLVANE_QUALITY_CHARS 64  // bytes of SolvaneQuality, terminator included
#define KV16_PAGE_LIMIT 160000         // free feed and paper lengths, 0.1 mm (no LongFeed here)

// Fields every default record carries; DM_COPIES is added by the copy flag.
// The layout has no form-name field bit.
#define KV16_DEFAULT_FIELDS 0x00000C0F

// ---------------------------------------------------------------------------
// Codes of this layout that differ from the NT ones
// ---------------------------------------------------------------------------
// PaperSource and OutputSource.
#define SOURCE16_ROLL 1
#define SOURCE16_CUT 2
#define SOURCE16_PLOTTER 3
#define SOURCE16_AROLL 4
#define SOURCE16_BROLL 5
#define SOURCE16_AUTO 6
#define SOURCE16_TAKEUP 7

// Dithering.
#define DITHER16_NONE 1
#define DITHER16_COARSE 2
#define DITHER16_FINE 3
#define DITHER16_DIFFUSION 5

// DriverUses.
#define USES16_PHOTO 1  // PHOTO/CG
#define USES16_CAD 2    // CAD/TEXT

// MediaType 1-3 (NT 0-2).
#define MEDIA16_PREMIUMMAT 1
#define MEDIA16_PHOTOGLOSS 2
#define MEDIA16_PHOTOSEMIGLOSS 3

// InkType.
#define INK16_GS 1
#define INK16_GA 2

// ---------------------------------------------------------------------------
// OptionFlags in this layout: bits 0-14, 16-18 and 27-30 are those of the NT
// record (OF_*); the others move.
// ---------------------------------------------------------------------------
#define OF16_Clipping 0x00080000u        // NT bit 20
#define OF16_Binary 0x00100000u          // NT bit 21
#define OF16_DefaultPenSet 0x00200000u   // NT bit 22
#define OF16_AdjustWidth 0x00400000u     // NT bit 23
#define OF16_PaperCut 0x00800000u        // NT bit 24
#define OF16_LongPlot 0x01000000u        // NT bit 25
#define OF16_Layout 0x02000000u          // NT bit 26
#define OF16_TrueTypeFilled 0x04000000u  // NT bit 19
#define OF16_FpuPresent 0x80000000u      // never stored; set in the device record's copy

// The positions shared with the NT layout: bits 0-14, 16-18 and 27-30.
#define OF16_SHARED_BITS 0x78077FFFu
// Bit 15 (no Priority here) and bit 31 are never settings of this layout.
#define OF16_NOT_STORED 0x80008000u

// NT OptionFlags to this layout: bits 19-26 move, bits 15 (Priority) and 31
// (LongFeed) are dropped.
constexpr DWORD OptionFlagsNtTo16(DWORD nt)
{
    DWORD f = nt & OF16_SHARED_BITS;
    if (nt & OF_TrueTypeFilled) f |= OF16_TrueTypeFilled;
    if (nt & OF_Clipping) f |= OF16_Clipping;
    if (nt & OF_Binary) f |= OF16_Binary;
    if (nt & OF_DefaultPenSet) f |= OF16_DefaultPenSet;
    if (nt & OF_AdjustWidth) f |= OF16_AdjustWidth;
    if (nt & OF_PaperCut) f |= OF16_PaperCut;
    if (nt & OF_LongPlot) f |= OF16_LongPlot;
    if (nt & OF_Layout) f |= OF16_Layout;
    return f;
}

// This layout's OptionFlags to the NT positions; bits 15 and 31 are dropped.
constexpr DWORD OptionFlags16ToNt(DWORD f16)
{
    DWORD f = f16 & OF16_SHARED_BITS;
    if (f16 & OF16_TrueTypeFilled) f |= OF_TrueTypeFilled;
    if (f16 & OF16_Clipping) f |= OF_Clipping;
    if (f16 & OF16_Binary) f |= OF_Binary;
    if (f16 & OF16_DefaultPenSet) f |= OF_DefaultPenSet;
    if (f16 & OF16_AdjustWidth) f |= OF_AdjustWidth;
    if (f16 & OF16_PaperCut) f |= OF_PaperCut;
    if (f16 & OF16_LongPlot) f |= OF_LongPlot;
    if (f16 & OF16_Layout) f |= OF_Layout;
    return f;
}

static_assert(OptionFlagsNtTo16(0x200000) == 0x100000);
static_assert(OptionFlagsNtTo16(0x80000) == 0x4000000);
static_assert(OptionFlagsNtTo16(0x02000000) == 0x01000000);
static_assert(OptionFlagsNtTo16(0x80008000) == 0);
static_assert(OptionFlags16ToNt(OptionFlagsNtTo16(0x7FFF7FFF)) == 0x7FFF7FFF);

#pragma pack(push, 2)

// Public part: the ANSI DEVMODE of the 16-bit interface.
struct DEVMODE16 {
    char dmDeviceName[CCHDEVICENAME];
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
    char dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
};

// One user paper size of this layout.
struct USERPAPER16 {
    char Name[KV_USERPAPER_NAME_CHARS];
    LONG Width;   // 0.1 mm
    LONG Length;  // 0.1 mm
};

// Monochrome bitmap colours with a 16-bit switch.
struct MONOBMPCOLOR16 {
    SHORT Mode;
    COLORREF Color0;
    COLORREF Color1;
};

// Private part; the names are those of the NT record.
struct DRIVEREXTRA16 {
    char DeviceName[CCHDEVICENAME];
    WORD ModelIndex;  // row 0-62 of the 16-bit model list
    WORD Scale;
    DWORD DeviceFamily;
    DWORD OptionFlags;  // OF16_* positions
    LONG FeedLength;
    WORD DefaultPen;
    WORD CutterPen;
    WORD PenCount;
    PENENTRY Pens[KV_MAX_PENS];
    WORD LineScaleAuto;
    SHORT LineScale[KV_LINE_STYLES];
    SHORT LineType[KV_LINE_STYLES];
    LONG ImageableArea[2];
    char FormName[CCHFORMNAME];  // takes the place of dmFormName
    LONG PaperWidth;
    LONG PaperLength;
    LONG PrintableArea[4];
    WORD ColorRange;
    WORD PaperSource;   // SOURCE16_*
    WORD OutputSource;  // SOURCE16_*
    WORD PaperMargin;
    WORD PrintMethod;
    WORD PrintQuality;
    WORD DryTime;
    WORD Compression;
    WORD Rotate;
    WORD TTResolution;
    WORD DefaultPenWidth;
    WORD Mirror;
    WORD DriverUses;  // USES16_*
    WORD RasterUseMem;
    WORD MediaType;  // MEDIA16_*
    WORD InkType;    // INK16_*
    WORD Brightness;
    WORD Contrast;
    WORD Lightness;
    WORD Saturation;
    WORD BlackPrint;
    WORD BlackIntensity;
    BYTE ColorDetail[KV_TONE_CURVES][KV_TONE_POINTS];
    char ColorTableFileName[MAX_PATH];
    WORD ColorTableFileSel;
    MONOBMPCOLOR16 MonoBmpColor;
    COLORREF MonoCustColors[KV_CUST_COLORS];
    WORD FontCode;
    USERPAPER16 UserPaperSize[KV_USER_PAPERS];
    USERPAPER16 AppPaperSize;
    WORD UserHatching;
    LONG OffsetPoint[2];
    WORD Media_Type;
    WORD DryingTime;
    WORD ColorAdjustMode;
    WORD IccFileSel;
    char IccProfileName[MAX_PATH];
    WORD RasterResolution;
    char SolvaneQuality[KV16_SOLVANE_QUALITY_CHARS];
    WORD Dithering;  // DITHER16_*
    WORD OutputMode;
    WORD SaveMedia;
    WORD CutterMode;
    WORD RegistrationMark;
    COLORREF CutLineColor;
    COLORREF CutLineCustColors[KV_CUST_COLORS];
    WORD CutLineType;
    BYTE Reserved3150[2];
    SHORT CutLinePitch[KV_LINE_STYLES];
    BYTE Reserved3160[8];
    WORD CutLineWidth;
    WORD CutLineRange;
    WORD StepPass;
    WORD CutLineDraw;
    WORD CutUser;
    WORD DottedLine;
    char InkTypeName[KV_INK_NAME_CHARS];
    WORD PrintPass;
    WORD AlignRegistrationMark;
};

// The whole record as it is stored and exchanged.
struct DRIVERDEVMODE16 {
    DEVMODE16 dmPublic;
    DRIVEREXTRA16 dmExtra;
};

#pragma pack(pop)

// The 18 bytes from the reserved word after CutLineType through the reserved
// block after CutLinePitch, which the merge copies as one piece.
#define KV16_RESERVED_SPAN_OFFSET 3150
#define KV16_RESERVED_SPAN_SIZE 18

// Sizes.
static_assert(sizeof(DEVMODE16) == KV16_DEVMODE_SIZE, "16-bit public DEVMODE is 148 bytes");
static_assert(sizeof(USERPAPER16) == 40, "16-bit USERPAPER is 40 bytes");
static_assert(sizeof(MONOBMPCOLOR16) == 10);
static_assert(sizeof(DRIVEREXTRA16) == KV16_DRIVEREXTRA_SIZE, "16-bit DRIVEREXTRA is 3068 bytes");
static_assert(sizeof(DRIVERDEVMODE16) == KV16_DRIVERDEVMODE_SIZE, "16-bit DRIVERDEVMODE is 3216 bytes");

// Public offsets.
static_assert(offsetof(DEVMODE16, dmDeviceName) == 0);
static_assert(offsetof(DEVMODE16, dmSpecVersion) == 32);
static_assert(offsetof(DEVMODE16, dmDriverVersion) == 34);
static_assert(offsetof(DEVMODE16, dmSize) == 36);
static_assert(offsetof(DEVMODE16, dmDriverExtra) == 38);
static_assert(offsetof(DEVMODE16, dmFields) == 40);
static_assert(offsetof(DEVMODE16, dmOrientation) == 44);
static_assert(offsetof(DEVMODE16, dmPaperSize) == 46);
static_assert(offsetof(DEVMODE16, dmPaperLength) == 48);
static_assert(offsetof(DEVMODE16, dmPaperWidth) == 50);
static_assert(offsetof(DEVMODE16, dmCopies) == 54);
static_assert(offsetof(DEVMODE16, dmPrintQuality) == 58);
static_assert(offsetof(DEVMODE16, dmColor) == 60);
static_assert(offsetof(DEVMODE16, dmFormName) == 70);

// Private offsets, counted from the start of the whole record.
#define KV16_OFFSET(f) offsetof(DRIVERDEVMODE16, dmExtra.f)
static_assert(offsetof(DRIVERDEVMODE16, dmExtra) == 148);
static_assert(KV16_OFFSET(DeviceName) == 148);
static_assert(KV16_OFFSET(ModelIndex) == 180);
static_assert(KV16_OFFSET(Scale) == 182);
static_assert(KV16_OFFSET(DeviceFamily) == 184);
static_assert(KV16_OFFSET(OptionFlags) == 188);
static_assert(KV16_OFFSET(FeedLength) == 192);
static_assert(KV16_OFFSET(DefaultPen) == 196);
static_assert(KV16_OFFSET(CutterPen) == 198);
static_assert(KV16_OFFSET(PenCount) == 200);
static_assert(KV16_OFFSET(Pens) == 202);
static_assert(KV16_OFFSET(LineScaleAuto) == 1738);
static_assert(KV16_OFFSET(LineScale) == 1740);
static_assert(KV16_OFFSET(LineType) == 1748);
static_assert(KV16_OFFSET(ImageableArea) == 1756);
static_assert(KV16_OFFSET(FormName) == 1764);
static_assert(KV16_OFFSET(PaperWidth) == 1796);
static_assert(KV16_OFFSET(PaperLength) == 1800);
static_assert(KV16_OFFSET(PrintableArea) == 1804);
static_assert(KV16_OFFSET(ColorRange) == 1820);
static_assert(KV16_OFFSET(PaperSource) == 1822);
static_assert(KV16_OFFSET(OutputSource) == 1824);
static_assert(KV16_OFFSET(PaperMargin) == 1826);
static_assert(KV16_OFFSET(PrintMethod) == 1828);
static_assert(KV16_OFFSET(PrintQuality) == 1830);
static_assert(KV16_OFFSET(DryTime) == 1832);
static_assert(KV16_OFFSET(Compression) == 1834);
static_assert(KV16_OFFSET(Rotate) == 1836);
static_assert(KV16_OFFSET(TTResolution) == 1838);
static_assert(KV16_OFFSET(DefaultPenWidth) == 1840);
static_assert(KV16_OFFSET(Mirror) == 1842);
static_assert(KV16_OFFSET(DriverUses) == 1844);
static_assert(KV16_OFFSET(RasterUseMem) == 1846);
static_assert(KV16_OFFSET(MediaType) == 1848);
static_assert(KV16_OFFSET(InkType) == 1850);
static_assert(KV16_OFFSET(Brightness) == 1852);
static_assert(KV16_OFFSET(Contrast) == 1854);
static_assert(KV16_OFFSET(Lightness) == 1856);
static_assert(KV16_OFFSET(Saturation) == 1858);
static_assert(KV16_OFFSET(BlackPrint) == 1860);
static_assert(KV16_OFFSET(BlackIntensity) == 1862);
static_assert(KV16_OFFSET(ColorDetail) == 1864);
static_assert(KV16_OFFSET(ColorTableFileName) == 1948);
static_assert(KV16_OFFSET(ColorTableFileSel) == 2208);
static_assert(KV16_OFFSET(MonoBmpColor) == 2210);
static_assert(KV16_OFFSET(MonoCustColors) == 2220);
static_assert(KV16_OFFSET(FontCode) == 2284);
static_assert(KV16_OFFSET(UserPaperSize) == 2286);
static_assert(KV16_OFFSET(UserPaperSize[0].Width) == 2318);
static_assert(KV16_OFFSET(AppPaperSize) == 2286 + 10 * 40);
static_assert(KV16_OFFSET(UserHatching) == 2726);
static_assert(KV16_OFFSET(OffsetPoint) == 2728);
static_assert(KV16_OFFSET(Media_Type) == 2736);
static_assert(KV16_OFFSET(DryingTime) == 2738);
static_assert(KV16_OFFSET(ColorAdjustMode) == 2740);
static_assert(KV16_OFFSET(IccFileSel) == 2742);
static_assert(KV16_OFFSET(IccProfileName) == 2744);
static_assert(KV16_OFFSET(RasterResolution) == 3004);
static_assert(KV16_OFFSET(SolvaneQuality) == 3006);
static_assert(KV16_OFFSET(Dithering) == 3070);
static_assert(KV16_OFFSET(OutputMode) == 3072);
static_assert(KV16_OFFSET(SaveMedia) == 3074);
static_assert(KV16_OFFSET(CutterMode) == 3076);
static_assert(KV16_OFFSET(RegistrationMark) == 3078);
static_assert(KV16_OFFSET(CutLineColor) == 3080);
static_assert(KV16_OFFSET(CutLineCustColors) == 3084);
static_assert(KV16_OFFSET(CutLineType) == 3148);
static_assert(KV16_OFFSET(Reserved3150) == KV16_RESERVED_SPAN_OFFSET);
static_assert(KV16_OFFSET(CutLinePitch) == 3152);
static_assert(KV16_OFFSET(Reserved3160) == 3160);
static_assert(KV16_OFFSET(Reserved3160) + 8 == KV16_RESERVED_SPAN_OFFSET + KV16_RESERVED_SPAN_SIZE);
static_assert(KV16_OFFSET(CutLineWidth) == 3168);
static_assert(KV16_OFFSET(CutLineRange) == 3170);
static_assert(KV16_OFFSET(StepPass) == 3172);
static_assert(KV16_OFFSET(CutLineDraw) == 3174);
static_assert(KV16_OFFSET(CutUser) == 3176);
static_assert(KV16_OFFSET(DottedLine) == 3178);
static_assert(KV16_OFFSET(InkTypeName) == 3180);
static_assert(KV16_OFFSET(PrintPass) == 3212);
static_assert(KV16_OFFSET(AlignRegistrationMark) == 3214);
