// The converter between the 16-bit and the NT settings record.
#include <cstring>

#include "lib/convert16.h"
#include "lib/kvstring.h"

namespace {

constexpr WORD kWordMax = 0xFFFF;
constexpr LONG kShortMin = -32768;
constexpr LONG kShortMax = 32767;

// A pair of one code in either layout.
struct CODEPAIR {
    WORD Nt;
    WORD Code16;
};

const CODEPAIR kSources[] = {
    {SOURCE_ROLL, SOURCE16_ROLL},     {SOURCE_CUT, SOURCE16_CUT},     {SOURCE_PLOTTER, SOURCE16_PLOTTER},
    {SOURCE_AROLL, SOURCE16_AROLL},   {SOURCE_BROLL, SOURCE16_BROLL}, {SOURCE_AUTO, SOURCE16_AUTO},
    {SOURCE_TAKEUP, SOURCE16_TAKEUP},
};
const CODEPAIR kDitherings[] = {
    {DITHER_NONE, DITHER16_NONE},
    {DITHER_COARSE, DITHER16_COARSE},
    {DITHER_FINE, DITHER16_FINE},
    {DITHER_DIFFUSION, DITHER16_DIFFUSION},
};

template <size_t N> WORD ToCode16(const CODEPAIR (&map)[N], WORD nt)
{
    for (const CODEPAIR& p : map)
        if (p.Nt == nt) return p.Code16;
    return 0;
}

template <size_t N> WORD ToNt(const CODEPAIR (&map)[N], WORD code16)
{
    for (const CODEPAIR& p : map)
        if (p.Code16 == code16) return p.Nt;
    return 0;
}

WORD Narrow(DWORD v) { return v > kWordMax ? kWordMax : (WORD)v; }

SHORT NarrowSigned(LONG v) { return (SHORT)(v < kShortMin ? kShortMin : v > kShortMax ? kShortMax : v); }

// An ANSI field of cbSrc bytes (ended by its terminator or its size) into a wide field of cchDst.
void AnsiToWideField(WCHAR* dst, size_t cchDst, const char* src, size_t cbSrc)
{
    char tmp[MAX_PATH + 1];
    size_t n = 0;
    while (n < cbSrc && n < MAX_PATH && src[n]) {
        tmp[n] = src[n];
        n++;
    }
    tmp[n] = 0;
    std::memset(dst, 0, cchDst * sizeof(WCHAR));
    strcpy2WChar(dst, tmp, (INT)cchDst);
}

// A wide field of cchSrc characters into an ANSI field of cbDst bytes, whole characters, terminated.
void WideToAnsiField(char* dst, size_t cbDst, const WCHAR* src, size_t cchSrc)
{
    WCHAR tmp[MAX_PATH + 1];  // the longest wide field
    size_t n = 0;
    while (n < cchSrc && n < sizeof tmp / sizeof tmp[0] - 1 && src[n]) {
        tmp[n] = src[n];
        n++;
    }
    tmp[n] = 0;
    std::memset(dst, 0, cbDst);
    CopyUnicode2Str(dst, tmp, (INT)cbDst);
}

#define KV_FIELD_A2W(dst, src) AnsiToWideField(dst, sizeof(dst) / sizeof((dst)[0]), src, sizeof(src))
#define KV_FIELD_W2A(dst, src) WideToAnsiField(dst, sizeof(dst), src, sizeof(src) / sizeof((src)[0]))

}  // namespace

WORD SourceNtTo16(WORD nt) { return ToCode16(kSources, nt); }
WORD Source16ToNt(WORD code16) { return ToNt(kSources, code16); }
WORD DitheringNtTo16(WORD nt) { return ToCode16(kDitherings, nt); }
WORD Dithering16ToNt(WORD code16) { return ToNt(kDitherings, code16); }

void Dm16ToNt(const DRIVERDEVMODE16* pdm16, DRIVERDEVMODE* pdm)
{
    std::memset(pdm, 0, sizeof *pdm);
    const DEVMODE16& a = pdm16->dmPublic;
    DEVMODEW& p = pdm->dmPublic;
    KV_FIELD_A2W(p.dmDeviceName, a.dmDeviceName);
    p.dmSpecVersion = DM_SPECVERSION;
    p.dmDriverVersion = a.dmDriverVersion;
    p.dmSize = DEVMODE_SIZE_0401;
    p.dmDriverExtra = KV_DRIVEREXTRA_SIZE;
    p.dmFields = a.dmFields | DM_FORMNAME;  // the NT record names its form in dmFormName
    p.dmOrientation = a.dmOrientation;
    p.dmPaperSize = a.dmPaperSize;
    p.dmPaperLength = a.dmPaperLength;
    p.dmPaperWidth = a.dmPaperWidth;
    p.dmScale = a.dmScale;
    p.dmCopies = a.dmCopies;
    p.dmDefaultSource = a.dmDefaultSource;
    p.dmPrintQuality = a.dmPrintQuality;
    p.dmColor = a.dmColor;
    p.dmDuplex = a.dmDuplex;
    p.dmYResolution = a.dmYResolution;
    p.dmTTOption = a.dmTTOption;
    p.dmCollate = a.dmCollate;
    p.dmLogPixels = a.dmLogPixels;
    p.dmBitsPerPel = a.dmBitsPerPel;
    p.dmPelsWidth = a.dmPelsWidth;
    p.dmPelsHeight = a.dmPelsHeight;
    p.dmNup = a.dmDisplayFlags;
    p.dmDisplayFrequency = a.dmDisplayFrequency;
    p.dmICMMethod = a.dmICMMethod;
    p.dmICMIntent = a.dmICMIntent;
    p.dmMediaType = a.dmMediaType;
    p.dmDitherType = a.dmDitherType;
    p.dmReserved1 = a.dmReserved1;
    p.dmReserved2 = a.dmReserved2;

    const DRIVEREXTRA16& x = pdm16->dmExtra;
    DRIVEREXTRA& n = pdm->dmExtra;
    std::memcpy(n.Signature, KV_SIGNATURE, KV_SIGNATURE_SIZE);
    KV_FIELD_A2W(n.DeviceName, x.DeviceName);
    n.ModelIndex = x.ModelIndex;
    n.DeviceFamily = x.DeviceFamily;
    n.OptionFlags = OptionFlags16ToNt(x.OptionFlags);
    n.FeedLength = x.FeedLength;
    n.Scale = x.Scale;
    n.DefaultPen = x.DefaultPen;
    n.PenCount = x.PenCount;
    n.CutterPen = x.CutterPen;
    std::memcpy(n.Pens, x.Pens, sizeof n.Pens);
    n.LineScaleAuto = x.LineScaleAuto;
    std::memcpy(n.LineScale, x.LineScale, sizeof n.LineScale);
    std::memcpy(n.LineType, x.LineType, sizeof n.LineType);
    std::memcpy(n.ImageableArea, x.ImageableArea, sizeof n.ImageableArea);
    KV_FIELD_A2W(p.dmFormName, x.FormName);
    n.PaperWidth = x.PaperWidth;
    n.PaperLength = x.PaperLength;
    std::memcpy(n.PrintableArea, x.PrintableArea, sizeof n.PrintableArea);
    n.ColorRange = x.ColorRange;
    n.PaperSource = Source16ToNt(x.PaperSource);
    n.OutputSource = Source16ToNt(x.OutputSource);
    n.PaperMargin = x.PaperMargin;
    n.PrintMethod = x.PrintMethod;
    n.PrintQuality = x.PrintQuality;
    n.DryTime = x.DryTime;
    n.Compression = x.Compression;
    n.Rotate = x.Rotate;
    n.TTResolution = x.TTResolution;
    n.DefaultPenWidth = x.DefaultPenWidth;
    n.Mirror = x.Mirror;
    n.DriverUses = Shift16ToNt(x.DriverUses);
    n.RasterUseMem = x.RasterUseMem;
    n.MediaType = Shift16ToNt(x.MediaType);
    n.InkType = Shift16ToNt(x.InkType);
    n.Brightness = x.Brightness;
    n.Contrast = x.Contrast;
    n.Lightness = x.Lightness;
    n.Saturation = x.Saturation;
    n.BlackPrint = x.BlackPrint;
    n.BlackIntensity = x.BlackIntensity;
    std::memcpy(n.ColorDetail, x.ColorDetail, sizeof n.ColorDetail);
    KV_FIELD_A2W(n.ColorTableFileName, x.ColorTableFileName);
    n.ColorTableFileSel = x.ColorTableFileSel;
    n.MonoBmpColor.Mode = x.MonoBmpColor.Mode;
    n.MonoBmpColor.Color0 = x.MonoBmpColor.Color0;
    n.MonoBmpColor.Color1 = x.MonoBmpColor.Color1;
    std::memcpy(n.MonoCustColors, x.MonoCustColors, sizeof n.MonoCustColors);
    n.FontCode = x.FontCode;
    for (int k = 0; k <= KV_USER_PAPERS; k++) {
        const USERPAPER16& u = k < KV_USER_PAPERS ? x.UserPaperSize[k] : x.AppPaperSize;
        USERPAPER& v = k < KV_USER_PAPERS ? n.UserPaperSize[k] : n.AppPaperSize;
        KV_FIELD_A2W(v.Name, u.Name);
        v.Width = u.Width;
        v.Length = u.Length;
    }
    n.OffsetPoint[0] = x.OffsetPoint[0];
    n.OffsetPoint[1] = x.OffsetPoint[1];
    n.UserHatching = x.UserHatching;
    n.Media_Type = x.Media_Type;
    n.DryingTime = x.DryingTime;
    n.ColorAdjustMode = x.ColorAdjustMode;
    n.IccFileSel = x.IccFileSel;
    KV_FIELD_A2W(n.IccProfileName, x.IccProfileName);
    n.RasterResolution = x.RasterResolution;
    KV_FIELD_A2W(n.SolvaneQuality, x.SolvaneQuality);
    n.Dithering = Dithering16ToNt(x.Dithering);
    n.OutputMode = x.OutputMode;
    n.SaveMedia = x.SaveMedia;
    n.CutterMode = x.CutterMode;
    n.RegistrationMark = x.RegistrationMark;
    n.CutLineColor = x.CutLineColor;
    std::memcpy(n.CutLineCustColors, x.CutLineCustColors, sizeof n.CutLineCustColors);
    n.CutLineType = x.CutLineType;
    // The reserved 18 bytes around CutLinePitch travel with it.
    std::memcpy(n.Reserved4574, x.Reserved3150, sizeof x.Reserved3150);
    std::memcpy(n.CutLinePitch, x.CutLinePitch, sizeof n.CutLinePitch);
    std::memcpy(n.Reserved4588, x.Reserved3160, sizeof n.Reserved4588);
    n.CutLineWidth = x.CutLineWidth;
    n.CutLineRange = x.CutLineRange;
    n.StepPass = x.StepPass;
    n.CutLineDraw = x.CutLineDraw;
    n.CutUser = x.CutUser;
    n.DottedLine = x.DottedLine;
    KV_FIELD_A2W(n.InkTypeName, x.InkTypeName);
    n.PrintPass = x.PrintPass;
    n.AlignRegistrationMark = x.AlignRegistrationMark;
}

void DmNtTo16(const DRIVERDEVMODE* pdm, DRIVERDEVMODE16* pdm16)
{
    std::memset(pdm16, 0, sizeof *pdm16);
    const DEVMODEW& p = pdm->dmPublic;
    DEVMODE16& a = pdm16->dmPublic;
    KV_FIELD_W2A(a.dmDeviceName, p.dmDeviceName);
    a.dmSpecVersion = KV16_SPEC_VERSION;
    a.dmDriverVersion = p.dmDriverVersion;
    a.dmSize = KV16_DEVMODE_SIZE;
    a.dmDriverExtra = KV16_DRIVEREXTRA_SIZE;
    a.dmFields = p.dmFields & ~(DWORD)DM_FORMNAME;  // no form-name bit in this layout
    a.dmOrientation = p.dmOrientation;
    a.dmPaperSize = p.dmPaperSize;
    a.dmPaperLength = p.dmPaperLength;
    a.dmPaperWidth = p.dmPaperWidth;
    a.dmScale = p.dmScale;
    a.dmCopies = p.dmCopies;
    a.dmDefaultSource = p.dmDefaultSource;
    a.dmPrintQuality = p.dmPrintQuality;
    a.dmColor = p.dmColor;
    a.dmDuplex = p.dmDuplex;
    a.dmYResolution = p.dmYResolution;
    a.dmTTOption = p.dmTTOption;
    a.dmCollate = p.dmCollate;
    a.dmLogPixels = p.dmLogPixels;
    a.dmBitsPerPel = p.dmBitsPerPel;
    a.dmPelsWidth = p.dmPelsWidth;
    a.dmPelsHeight = p.dmPelsHeight;
    a.dmDisplayFlags = p.dmNup;
    a.dmDisplayFrequency = p.dmDisplayFrequency;
    a.dmICMMethod = p.dmICMMethod;
    a.dmICMIntent = p.dmICMIntent;
    a.dmMediaType = p.dmMediaType;
    a.dmDitherType = p.dmDitherType;
    a.dmReserved1 = p.dmReserved1;
    a.dmReserved2 = p.dmReserved2;

    const DRIVEREXTRA& n = pdm->dmExtra;
    DRIVEREXTRA16& x = pdm16->dmExtra;
    KV_FIELD_W2A(x.DeviceName, n.DeviceName);
    x.ModelIndex = Narrow(n.ModelIndex);
    x.Scale = n.Scale;
    x.DeviceFamily = n.DeviceFamily;
    x.OptionFlags = OptionFlagsNtTo16(n.OptionFlags);
    x.FeedLength = n.FeedLength;
    x.DefaultPen = n.DefaultPen;
    x.CutterPen = n.CutterPen;
    x.PenCount = n.PenCount;
    std::memcpy(x.Pens, n.Pens, sizeof x.Pens);
    x.LineScaleAuto = Narrow(n.LineScaleAuto);
    std::memcpy(x.LineScale, n.LineScale, sizeof x.LineScale);
    std::memcpy(x.LineType, n.LineType, sizeof x.LineType);
    std::memcpy(x.ImageableArea, n.ImageableArea, sizeof x.ImageableArea);
    KV_FIELD_W2A(x.FormName, p.dmFormName);
    x.PaperWidth = n.PaperWidth;
    x.PaperLength = n.PaperLength;
    std::memcpy(x.PrintableArea, n.PrintableArea, sizeof x.PrintableArea);
    x.ColorRange = n.ColorRange;
    x.PaperSource = SourceNtTo16(n.PaperSource);
    x.OutputSource = SourceNtTo16(n.OutputSource);
    x.PaperMargin = n.PaperMargin;
    x.PrintMethod = n.PrintMethod;
    x.PrintQuality = n.PrintQuality;
    x.DryTime = n.DryTime;
    x.Compression = n.Compression;
    x.Rotate = n.Rotate;
    x.TTResolution = n.TTResolution;
    x.DefaultPenWidth = n.DefaultPenWidth;
    x.Mirror = n.Mirror;
    x.DriverUses = ShiftNtTo16(n.DriverUses);
    x.RasterUseMem = n.RasterUseMem;
    x.MediaType = ShiftNtTo16(n.MediaType);
    x.InkType = ShiftNtTo16(n.InkType);
    x.Brightness = n.Brightness;
    x.Contrast = n.Contrast;
    x.Lightness = n.Lightness;
    x.Saturation = n.Saturation;
    x.BlackPrint = n.BlackPrint;
    x.BlackIntensity = n.BlackIntensity;
    std::memcpy(x.ColorDetail, n.ColorDetail, sizeof x.ColorDetail);
    KV_FIELD_W2A(x.ColorTableFileName, n.ColorTableFileName);
    x.ColorTableFileSel = Narrow(n.ColorTableFileSel);
    x.MonoBmpColor.Mode = NarrowSigned(n.MonoBmpColor.Mode);
    x.MonoBmpColor.Color0 = n.MonoBmpColor.Color0;
    x.MonoBmpColor.Color1 = n.MonoBmpColor.Color1;
    std::memcpy(x.MonoCustColors, n.MonoCustColors, sizeof x.MonoCustColors);
    x.FontCode = n.FontCode;
    for (int k = 0; k <= KV_USER_PAPERS; k++) {
        const USERPAPER& v = k < KV_USER_PAPERS ? n.UserPaperSize[k] : n.AppPaperSize;
        USERPAPER16& u = k < KV_USER_PAPERS ? x.UserPaperSize[k] : x.AppPaperSize;
        KV_FIELD_W2A(u.Name, v.Name);
        u.Width = v.Width;
        u.Length = v.Length;
    }
    x.UserHatching = Narrow(n.UserHatching);
    x.OffsetPoint[0] = n.OffsetPoint[0];
    x.OffsetPoint[1] = n.OffsetPoint[1];
    x.Media_Type = n.Media_Type;
    x.DryingTime = n.DryingTime;
    x.ColorAdjustMode = n.ColorAdjustMode;
    x.IccFileSel = Narrow(n.IccFileSel);
    KV_FIELD_W2A(x.IccProfileName, n.IccProfileName);
    x.RasterResolution = n.RasterResolution;
    KV_FIELD_W2A(x.SolvaneQuality, n.SolvaneQuality);
    x.Dithering = DitheringNtTo16(n.Dithering);
    x.OutputMode = n.OutputMode;
    x.SaveMedia = Narrow(n.SaveMedia);
    x.CutterMode = n.CutterMode;
    x.RegistrationMark = Narrow(n.RegistrationMark);
    x.CutLineColor = n.CutLineColor;
    std::memcpy(x.CutLineCustColors, n.CutLineCustColors, sizeof x.CutLineCustColors);
    x.CutLineType = n.CutLineType;
    std::memcpy(x.Reserved3150, n.Reserved4574, sizeof x.Reserved3150);
    std::memcpy(x.CutLinePitch, n.CutLinePitch, sizeof x.CutLinePitch);
    std::memcpy(x.Reserved3160, n.Reserved4588, sizeof x.Reserved3160);
    x.CutLineWidth = n.CutLineWidth;
    x.CutLineRange = n.CutLineRange;
    x.StepPass = n.StepPass;
    x.CutLineDraw = Narrow(n.CutLineDraw);
    x.CutUser = n.CutUser;
    x.DottedLine = n.DottedLine;
    KV_FIELD_W2A(x.InkTypeName, n.InkTypeName);
    x.PrintPass = n.PrintPass;
    x.AlignRegistrationMark = Narrow(n.AlignRegistrationMark);
}
