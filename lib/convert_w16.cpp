// The converter between the 16-bit and the NT settings record.
#include <cstring>

#include "lib/convert16.h"
#include "lib/kvstring.h"

namespace {

// The limits at which the narrowing helpers stop, so that a value too large for a 16-bit field
// becomes the nearest one that fits instead of losing its high bits.
constexpr WORD kWordMax = 0xFFFF;
constexpr LONG kShortMin = -32768;
constexpr LONG kShortMax = 32767;

// A pair of one code in either layout.
struct CODEPAIR {
    WORD Nt;
    WORD Code16;
};

// One table serves both directions, so a source added here is known to SourceNtTo16 and
// Source16ToNt at once. The searches take the first match, so a code repeated in either column
// would not convert back to its own partner.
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

// The array is taken by reference so that its length comes from the table itself, and a table can
// grow without a count to keep in step.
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

// 70000 becomes 65535, where a plain cast would give 4464. The argument is unsigned, so a negative
// value passed in also ends up as 65535.
WORD Narrow(DWORD v) { return v > kWordMax ? kWordMax : (WORD)v; }

// Keeps the sign: -1 stays -1, 40000 becomes 32767 and -40000 becomes -32768.
SHORT NarrowSigned(LONG v) { return (SHORT)(v < kShortMin ? kShortMin : v > kShortMax ? kShortMax : v); }

// An ANSI field of cbSrc bytes (ended by its terminator or its size) into a wide field of cchDst.
void AnsiToWideField(WCHAR* dst, size_t cchDst, const char* src, size_t cbSrc)
{
    char tmp[MAX_PATH + 1];
    size_t n = 0;
    // The field may be full and have no terminator, so the loop tests its size before reading each
    // byte. The copy in tmp always gets one, which the string converter needs.
    while (n < cbSrc && n < MAX_PATH && src[n]) {
        tmp[n] = src[n];
        n++;
    }
    tmp[n] = 0;
    // The whole field is cleared first, so no old characters remain behind a shorter string.
    std::memset(dst, 0, cchDst * sizeof(WCHAR));
    strcpy2WChar(dst, tmp, (INT)cchDst);
}

// A wide field of cchSrc characters into an ANSI field of cbDst bytes, whole characters, terminated.
void WideToAnsiField(char* dst, size_t cbDst, const WCHAR* src, size_t cchSrc)
{
    // A full source field has no terminator of its own, so the text is gathered here first, up to
    // MAX_PATH characters plus the one added below.
    WCHAR tmp[MAX_PATH + 1];  // the longest wide field
    size_t n = 0;
    while (n < cchSrc && n < sizeof tmp / sizeof tmp[0] - 1 && src[n]) {
        tmp[n] = src[n];
        n++;
    }
    tmp[n] = 0;
    std::memset(dst, 0, cbDst);
    // The limit is the field size in bytes, not characters: text with double-byte characters can
    // fill the field with fewer characters than cbDst.
    CopyUnicode2Str(dst, tmp, (INT)cbDst);
}

// A text field of one layout into the same field of the other.
template <size_t N, size_t M> void CopyText(WCHAR (&dst)[N], const char (&src)[M]) { AnsiToWideField(dst, N, src, M); }
// The two overloads differ only in which side is wide. This lets the common copy templates below
// use one CopyText call for both directions, with both field sizes taken from the array types.
template <size_t N, size_t M> void CopyText(char (&dst)[N], const WCHAR (&src)[M]) { WideToAnsiField(dst, N, src, M); }

// The public fields both layouts hold under one name, as they are.
template <typename DST, typename SRC> void CopyCommonPublic(DST& d, const SRC& s)
{
    // dmSpecVersion, dmSize, dmDriverExtra and dmFields are left out of this template because they
    // differ between the layouts. Each converter sets them itself after the call.
    CopyText(d.dmDeviceName, s.dmDeviceName);
    d.dmDriverVersion = s.dmDriverVersion;
    d.dmOrientation = s.dmOrientation;
    d.dmPaperSize = s.dmPaperSize;
    d.dmPaperLength = s.dmPaperLength;
    d.dmPaperWidth = s.dmPaperWidth;
    d.dmScale = s.dmScale;
    d.dmCopies = s.dmCopies;
    d.dmDefaultSource = s.dmDefaultSource;
    d.dmPrintQuality = s.dmPrintQuality;
    d.dmColor = s.dmColor;
    d.dmDuplex = s.dmDuplex;
    d.dmYResolution = s.dmYResolution;
    d.dmTTOption = s.dmTTOption;
    d.dmCollate = s.dmCollate;
    d.dmLogPixels = s.dmLogPixels;
    d.dmBitsPerPel = s.dmBitsPerPel;
    d.dmPelsWidth = s.dmPelsWidth;
    d.dmPelsHeight = s.dmPelsHeight;
    d.dmDisplayFrequency = s.dmDisplayFrequency;
    d.dmICMMethod = s.dmICMMethod;
    d.dmICMIntent = s.dmICMIntent;
    d.dmMediaType = s.dmMediaType;
    d.dmDitherType = s.dmDitherType;
    d.dmReserved1 = s.dmReserved1;
    d.dmReserved2 = s.dmReserved2;
}

// The private fields both layouts hold under one name and in one form, as
// they are; arrays at the size of the destination's.
template <typename DST, typename SRC> void CopyCommonPrivate(DST& d, const SRC& s)
{
    // Only fields that need no code mapping or saturation belong here. A field whose width or
    // codes differ must be handled in both converters instead, since a plain assignment would cut
    // it without notice.
    CopyText(d.DeviceName, s.DeviceName);
    d.DeviceFamily = s.DeviceFamily;
    d.FeedLength = s.FeedLength;
    d.Scale = s.Scale;
    d.DefaultPen = s.DefaultPen;
    d.PenCount = s.PenCount;
    d.CutterPen = s.CutterPen;
    // The count is the destination's size, so both layouts must hold the array with the same
    // element form, and the source must be at least as long.
    std::memcpy(d.Pens, s.Pens, sizeof d.Pens);
    std::memcpy(d.LineScale, s.LineScale, sizeof d.LineScale);
    std::memcpy(d.LineType, s.LineType, sizeof d.LineType);
    std::memcpy(d.ImageableArea, s.ImageableArea, sizeof d.ImageableArea);
    d.PaperWidth = s.PaperWidth;
    d.PaperLength = s.PaperLength;
    std::memcpy(d.PrintableArea, s.PrintableArea, sizeof d.PrintableArea);
    d.ColorRange = s.ColorRange;
    d.PaperMargin = s.PaperMargin;
    d.PrintMethod = s.PrintMethod;
    d.PrintQuality = s.PrintQuality;
    d.DryTime = s.DryTime;
    d.Compression = s.Compression;
    d.Rotate = s.Rotate;
    d.TTResolution = s.TTResolution;
    d.DefaultPenWidth = s.DefaultPenWidth;
    d.Mirror = s.Mirror;
    d.RasterUseMem = s.RasterUseMem;
    d.Brightness = s.Brightness;
    d.Contrast = s.Contrast;
    d.Lightness = s.Lightness;
    d.Saturation = s.Saturation;
    d.BlackPrint = s.BlackPrint;
    d.BlackIntensity = s.BlackIntensity;
    std::memcpy(d.ColorDetail, s.ColorDetail, sizeof d.ColorDetail);
    CopyText(d.ColorTableFileName, s.ColorTableFileName);
    // Only the two colors are common; Mode has a different width in each layout, so the converters
    // move it separately.
    d.MonoBmpColor.Color0 = s.MonoBmpColor.Color0;
    d.MonoBmpColor.Color1 = s.MonoBmpColor.Color1;
    std::memcpy(d.MonoCustColors, s.MonoCustColors, sizeof d.MonoCustColors);
    d.FontCode = s.FontCode;
    // The loop runs one step past the user papers, and that last step handles AppPaperSize. The
    // entries go field by field because Name is ANSI in one layout and wide in the other, which
    // rules out a block copy.
    for (int k = 0; k <= KV_USER_PAPERS; k++) {
        auto& v = k < KV_USER_PAPERS ? d.UserPaperSize[k] : d.AppPaperSize;
        const auto& u = k < KV_USER_PAPERS ? s.UserPaperSize[k] : s.AppPaperSize;
        CopyText(v.Name, u.Name);
        v.Width = u.Width;
        v.Length = u.Length;
    }
    d.OffsetPoint[0] = s.OffsetPoint[0];
    d.OffsetPoint[1] = s.OffsetPoint[1];
    d.Media_Type = s.Media_Type;
    d.DryingTime = s.DryingTime;
    d.ColorAdjustMode = s.ColorAdjustMode;
    CopyText(d.IccProfileName, s.IccProfileName);
    d.RasterResolution = s.RasterResolution;
    CopyText(d.SolvaneQuality, s.SolvaneQuality);
    d.OutputMode = s.OutputMode;
    d.CutterMode = s.CutterMode;
    d.CutLineColor = s.CutLineColor;
    std::memcpy(d.CutLineCustColors, s.CutLineCustColors, sizeof d.CutLineCustColors);
    d.CutLineType = s.CutLineType;
    std::memcpy(d.CutLinePitch, s.CutLinePitch, sizeof d.CutLinePitch);
    d.CutLineWidth = s.CutLineWidth;
    d.CutLineRange = s.CutLineRange;
    d.StepPass = s.StepPass;
    d.CutUser = s.CutUser;
    d.DottedLine = s.DottedLine;
    CopyText(d.InkTypeName, s.InkTypeName);
    d.PrintPass = s.PrintPass;
}

}  // namespace

// These wrappers give other code the maps while the tables and templates stay private to this
// file.
WORD SourceNtTo16(WORD nt) { return ToCode16(kSources, nt); }
WORD Source16ToNt(WORD code16) { return ToNt(kSources, code16); }
WORD DitheringNtTo16(WORD nt) { return ToCode16(kDitherings, nt); }
WORD Dithering16ToNt(WORD code16) { return ToNt(kDitherings, code16); }

void Dm16ToNt(const DRIVERDEVMODE16* pdm16, DRIVERDEVMODE* pdm)
{
    // Clearing first means that any field not assigned below reads as zero, not as whatever the
    // caller's buffer held.
    std::memset(pdm, 0, sizeof *pdm);
    const DEVMODE16& a = pdm16->dmPublic;
    DEVMODEW& p = pdm->dmPublic;
    CopyCommonPublic(p, a);
    p.dmSpecVersion = DM_SPECVERSION;
    p.dmSize = DEVMODE_SIZE_0401;
    p.dmDriverExtra = KV_DRIVEREXTRA_SIZE;
    // The bit is set even when FormName is empty, and DmNtTo16 clears it again, so its state in an
    // NT record does not survive a trip through the 16-bit layout.
    p.dmFields = a.dmFields | DM_FORMNAME;  // the NT record names its form in dmFormName
    // The same value sits under a different name in each layout; DmNtTo16 moves it back the same
    // way.
    p.dmNup = a.dmDisplayFlags;

    const DRIVEREXTRA16& x = pdm16->dmExtra;
    DRIVEREXTRA& n = pdm->dmExtra;
    CopyCommonPrivate(n, x);
    // The 16-bit record carries no signature, so it is written fresh here. The copy has a fixed
    // size and takes no terminator into account.
    std::memcpy(n.Signature, KV_SIGNATURE, KV_SIGNATURE_SIZE);
    n.ModelIndex = x.ModelIndex;
    n.OptionFlags = OptionFlags16ToNt(x.OptionFlags);
    n.LineScaleAuto = x.LineScaleAuto;
    CopyText(p.dmFormName, x.FormName);
    n.PaperSource = Source16ToNt(x.PaperSource);
    n.OutputSource = Source16ToNt(x.OutputSource);
    // The shift wraps in 16 bits: code 1 becomes 0, and code 0 becomes 0xFFFF. ShiftNtTo16 turns
    // 0xFFFF back into 0, so even a zeroed 16-bit field survives the round trip.
    n.DriverUses = Shift16ToNt(x.DriverUses);
    n.MediaType = Shift16ToNt(x.MediaType);
    n.InkType = Shift16ToNt(x.InkType);
    n.ColorTableFileSel = x.ColorTableFileSel;
    n.MonoBmpColor.Mode = x.MonoBmpColor.Mode;
    n.UserHatching = x.UserHatching;
    n.IccFileSel = x.IccFileSel;
    n.Dithering = Dithering16ToNt(x.Dithering);
    n.SaveMedia = x.SaveMedia;
    n.RegistrationMark = x.RegistrationMark;
    // The reserved 18 bytes around CutLinePitch travel with it.
    std::memcpy(n.Reserved4574, x.Reserved3150, sizeof x.Reserved3150);
    std::memcpy(n.Reserved4588, x.Reserved3160, sizeof n.Reserved4588);
    n.CutLineDraw = x.CutLineDraw;
    n.AlignRegistrationMark = x.AlignRegistrationMark;
}

void DmNtTo16(const DRIVERDEVMODE* pdm, DRIVERDEVMODE16* pdm16)
{
    std::memset(pdm16, 0, sizeof *pdm16);
    const DEVMODEW& p = pdm->dmPublic;
    DEVMODE16& a = pdm16->dmPublic;
    CopyCommonPublic(a, p);
    a.dmSpecVersion = KV16_SPEC_VERSION;
    a.dmSize = KV16_DEVMODE_SIZE;
    a.dmDriverExtra = KV16_DRIVEREXTRA_SIZE;
    // Only the bit is dropped. The name itself still goes into FormName below, so the way back can
    // restore it.
    a.dmFields = p.dmFields & ~(DWORD)DM_FORMNAME;  // no form-name bit in this layout
    a.dmDisplayFlags = p.dmNup;

    const DRIVEREXTRA& n = pdm->dmExtra;
    DRIVEREXTRA16& x = pdm16->dmExtra;
    CopyCommonPrivate(x, n);
    // The fields passed through Narrow are wider in the NT record. Up to 65535 they come back
    // unchanged from Dm16ToNt; anything larger returns as 65535.
    x.ModelIndex = Narrow(n.ModelIndex);
    x.OptionFlags = OptionFlagsNtTo16(n.OptionFlags);
    x.LineScaleAuto = Narrow(n.LineScaleAuto);
    CopyText(x.FormName, p.dmFormName);
    // A source missing from the table becomes 0 and its original code is lost, unlike the shifted
    // settings below, which can be undone for every value.
    x.PaperSource = SourceNtTo16(n.PaperSource);
    x.OutputSource = SourceNtTo16(n.OutputSource);
    x.DriverUses = ShiftNtTo16(n.DriverUses);
    x.MediaType = ShiftNtTo16(n.MediaType);
    x.InkType = ShiftNtTo16(n.InkType);
    x.ColorTableFileSel = Narrow(n.ColorTableFileSel);
    // Mode is signed, so it needs the signed helper: Narrow would turn -1 into 65535 before the
    // value was stored.
    x.MonoBmpColor.Mode = NarrowSigned(n.MonoBmpColor.Mode);
    x.UserHatching = Narrow(n.UserHatching);
    x.IccFileSel = Narrow(n.IccFileSel);
    x.Dithering = DitheringNtTo16(n.Dithering);
    x.SaveMedia = Narrow(n.SaveMedia);
    x.RegistrationMark = Narrow(n.RegistrationMark);
    // Both counts are the sizes of the 16-bit arrays, which are the destinations here, so neither
    // copy can run past its field.
    std::memcpy(x.Reserved3150, n.Reserved4574, sizeof x.Reserved3150);
    std::memcpy(x.Reserved3160, n.Reserved4588, sizeof x.Reserved3160);
    x.CutLineDraw = Narrow(n.CutLineDraw);
    x.AlignRegistrationMark = Narrow(n.AlignRegistrationMark);
}
