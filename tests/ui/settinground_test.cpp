// Setting file round trip with every carried setting changed: for each model
// the default record has each key's field set to another value the reader
// takes for that model, is saved, loaded into a fresh default record of the
// same model, and must come back field by field; the file shows each change.
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

#include "lib/family.h"
#include "lib/filters.h"
#include "lib/forms.h"
#include "lib/kvstring.h"
#include "lib/kvsys.h"
#include "platform/nt/profile.h"
#include "tests/ui/ui_support.h"
#include "ui/settingfile.h"

namespace {

const WCHAR kDefaults[] = u"C:\\WINDOWS\\system32\\Defaults.kvt";
// A second path keeps the defaults' file intact, so the test can set the keys of both files side
// by side after the second save.
const WCHAR kChanged[] = u"C:\\WINDOWS\\system32\\Changed.kvt";
const WCHAR kIccName[] = KV_COLOR_DIRECTORY u"\\Mine.icc";
// Adjacent literals are joined at compile time, so the directory macro has to expand to a string
// literal. The same holds for the profile name above.
const WCHAR kTableName[] = KV_DRIVER_VERSION_DIRECTORY u"\\MINE.TBL";

// The file's keys and values.
std::map<std::string, std::string> FileKeys(const WCHAR* path)
{
    // Reads up to 65536 bytes. A negative count, as for a failed read, becomes an empty text and
    // so an empty map; callers notice it by the keys they miss.
    std::string text(1 << 16, '\0');
    LONG n = KvFilesGet(path, text.data(), text.size());
    text.resize(n < 0 ? 0 : (size_t)n);
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        // A last line without a line end runs to the end of the text. The step of two past it then
        // puts at beyond the size, which ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // The split is at the first equals sign, so a value may hold more of them. The section
        // line has none and is left out of the map.
        const size_t eq = line.find('=');
        // If a key stands in the file twice, the later value replaces the earlier one.
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
        at = end + 2;
    }
    return out;
}

typedef DRIVEREXTRA X;
// ModelIndex is used as it stands, without a range check, so the record must come from
// DefaultRecord or hold a valid row of DeviceInfo.
const DEVICE_INFO* Row(const DRIVERDEVMODE& d) { return &DeviceInfo[d.dmExtra.ModelIndex]; }
DWORD Family(const DRIVERDEVMODE& d) { return d.dmExtra.DeviceFamily; }
// Toggling a bit twice brings back the old value, so two rows of kChanges that act on the same bit
// of one model can cancel each other.
void Toggle(DRIVERDEVMODE& d, DWORD bit) { d.dmExtra.OptionFlags ^= bit; }
// Clearing comes before setting, so a bit named in both masks ends up set. Bits named in neither
// are kept.
void Flags(DRIVERDEVMODE& d, DWORD clear, DWORD set) { d.dmExtra.OptionFlags = (d.dmExtra.OptionFlags & ~clear) | set; }
// a if the field does not hold it already, else b.
template <typename T> void Other(T& field, long a, long b) { field = (T)(field == (T)a ? b : a); }
// Any nonzero value goes to 0, not just 1, so the result is 0 or 1 whatever the field held.
template <typename T> void Flip(T& field) { field = field ? 0 : 1; }
// The XOR with a nonzero constant makes the result differ from any 24 bit colour given, and the
// mask keeps the top byte zero. Black becomes 0x203040 and white 0xFFFFFF becomes 0xDFCFBF.
COLORREF OtherColor(COLORREF c) { return (c ^ 0x00203040u) & 0xFFFFFFu; }

void ChangeUserSizes(DRIVERDEVMODE& d)
{
    // The loop goes one step past the user sizes on purpose: the last pass takes AppPaperSize,
    // which is why the AppPaperSize row of kChanges has an empty change.
    for (int i = 0; i <= KV_USER_PAPERS; i++) {
        USERPAPER& up = i < KV_USER_PAPERS ? d.dmExtra.UserPaperSize[i] : d.dmExtra.AppPaperSize;
        // The buffer starts as zeros and is copied in full, so no part of the old name stays
        // behind the new one. That matters because Same compares the whole array, including what
        // follows the terminator.
        char name[KV_USERPAPER_NAME_CHARS] = {};
        std::snprintf(name, sizeof name, "Mine %d", i + 1);
        for (int k = 0; k < KV_USERPAPER_NAME_CHARS; k++) up.Name[k] = (WCHAR)(unsigned char)name[k];
        // Each entry gets its own size, so entries mixed up on the way through the file would
        // show. The fifth, at index 4, is 1040 by 5040.
        up.Width = 1000 + 10 * i;
        up.Length = 5000 + 10 * i;
    }
}

// Another form of the record's class: a user size where the class lists them,
// else the first fixed form of another name.
void ChangePaperSize(DRIVERDEVMODE& d)
{
    DWORD n = 0;
    // The list belongs to this function until KvFreeMem below. It may be null, and both loops test
    // for that before they read it.
    PAPERENTRY* forms = GetDatabaseForms(&n, GetValidFormFlag(&d));
    const WCHAR* pick = nullptr;
    // One application size entry in the list is taken as the sign that the class offers user
    // sizes. The name picked is "Mine 5" when the UserPaperSize row has already run, so that row
    // has to stay above PaperSize in kChanges.
    for (DWORD i = 0; forms && i < n && !pick; i++)
        if (PAPER_KEY_CODE(forms[i].Key) == PAPER_APPLICATION) pick = d.dmExtra.UserPaperSize[4].Name;
    // Runs on only while nothing is picked. It passes over the free size and the form in use now;
    // if no other form is left, pick stays null and the record keeps its form.
    for (DWORD i = 0; forms && i < n && !pick; i++) {
        const DWORD code = PAPER_KEY_CODE(forms[i].Key);
        if (code != PAPER_FREE_SIZE && std::u16string(forms[i].FormName) != std::u16string(d.dmPublic.dmFormName))
            pick = forms[i].FormName;
    }
    if (pick) {
        // The name may point into the forms list, so it is copied before the list is freed.
        CopyStringW(d.dmPublic.dmFormName, pick, CCHFORMNAME);
        // The form is now chosen by name, so the free size flag must not stay on from the old
        // choice.
        d.dmExtra.OptionFlags &= ~OF_FreeSizeForm;
    }
    KvFreeMem(forms);
}

void ChangeTrueType(DRIVERDEVMODE& d)
{
    // The three bits are treated as one choice. If any is set, all are cleared; if none is,
    // outline is set. Either way the group differs from before.
    const DWORD all = OF_TrueTypeRaster | OF_TrueTypeOutline | OF_TrueTypeFilled;
    Flags(d, all, (d.dmExtra.OptionFlags & all) ? 0 : OF_TrueTypeOutline);
}

void ChangePen(DRIVERDEVMODE& d, int i)
{
    PENENTRY& p = d.dmExtra.Pens[i];
    // Holds the opposite of the pen's present off bit. It has to be taken here, because PenNumber
    // is overwritten below in both branches.
    const DWORD off = (p.PenNumber & PEN_OFF) ^ PEN_OFF;
    p.Color = OtherColor(p.Color);
    if (d.dmExtra.OptionFlags & OF_HPGL2) {
        // With OF_HPGL2 set, Speed is handled as a second colour value and not as a number from 0
        // to 99, so it gets a colour change.
        p.Speed = (LONG)OtherColor((COLORREF)p.Speed);
        // Built from the new Speed, so it must follow the line above. An old Speed of 0xDFCFBF
        // becomes 0xFFFFFF, which gives 3 plus the off bit; other colours give 1 plus the off bit.
        p.PenNumber = 1 | ((p.Speed & 0xFFFFFF) == 0xFFFFFF ? 2 : 0) | off;
        Other(p.Width, 50 + i, 51 + i);
        return;
    }
    // The off bit is masked out before the arithmetic and the reversed one added after it. The
    // number stays within 1 to 10: 8 becomes 9, and 10 becomes 1.
    p.PenNumber = ((p.PenNumber & ~PEN_OFF) % 10 + 1) | off;
    // The width depends on the pen's index, so pens that change places in the file are noticed.
    Other(p.Width, 40 + i, 41 + i);
    // Wraps within 0 to 99 and cannot land on the old value, since 7 is less than 100: 0 becomes 7
    // and 95 becomes 2.
    p.Speed = (p.Speed + 7) % 100;
    if (Family(d) == FAMILY_CUTTER) {
        // Force stays within 0 to 100 and Quality within 0 to 10. A force of 95 becomes 106 % 101
        // = 5, and a quality of 9 becomes 12 % 11 = 1.
        p.Force = (p.Force + 11) % 101;
        p.Quality = (p.Quality + 3) % 11;
    }
}

// Every pen in use changed, and one pen more where the table has room.
void ChangePens(DRIVERDEVMODE& d)
{
    X& x = d.dmExtra;
    // The added pen starts from whatever the default record holds in that slot and is then changed
    // like the others. A model with no pens gets its first one here.
    if (x.PenCount < KV_MAX_PENS) x.PenCount++;
    for (int i = 0; i < x.PenCount; i++) ChangePen(d, i);
}

void ChangeOutputMode(DRIVERDEVMODE& d)
{
    // Indexed by OutputMode, this keeps the raster bits of OptionFlags in step with the mode. Mode
    // 2 has no raster bit.
    static const DWORD bits[3] = {OF_RasterVector, OF_Raster, 0};
    X& x = d.dmExtra;
    // The mode moves on before the table is read, so mode and flags describe the same new choice:
    // 2 wraps to 0 and gets OF_RasterVector.
    x.OutputMode = (WORD)((x.OutputMode + 1) % 3);
    Flags(d, OF_RASTER_MODES, bits[x.OutputMode]);
}

void ChangeCutType(DRIVERDEVMODE& d)
{
    // Leaves just one of the two cut bits set. It works on the flags as the CutLine and PaperCut
    // rows above may have left them, so its place in the table matters.
    if (d.dmExtra.OptionFlags & OF_CutLine)
        Flags(d, OF_CutLine, OF_PaperCut);
    else
        Flags(d, OF_PaperCut, OF_CutLine);
}

void ChangeColorDetail(DRIVERDEVMODE& d)
{
    for (int ink = 0; ink < KV_TONE_CURVES; ink++)
        for (int i = 0; i < KV_TONE_POINTS; i++) {
            BYTE& v = d.dmExtra.ColorDetail[ink][i];
            // A point that is not set gets a number of its own, such as 4 * 4 + 2 = 18 for ink 2
            // at point 4, so swapped inks or points would show. A point that is set becomes unset,
            // which has the no point value go through the file too.
            v = v == KV_TONE_NO_POINT ? (BYTE)(4 * i + ink) : (BYTE)KV_TONE_NO_POINT;
        }
}

// One key (or a numbered run of keys, named by its prefix) and the change of
// its field; carried, when given, narrows the models whose reader takes it.
struct CHANGE {
    // Must be spelled as in the file. For a run it is the part before the number, or up to and
    // including the underscore.
    const char* key;
    bool run;  // the key's name is the prefix of a run
    // A plain function pointer, so the lambdas of the table cannot capture anything; what they
    // need must come from the record.
    void (*change)(DRIVERDEVMODE& d);
    // Null means that holding the key is enough. The test asks this of the half changed record and
    // later of the defaults, so it should depend on things no change touches, such as the model
    // index and the family.
    bool (*carried)(const DRIVERDEVMODE& d) = nullptr;
};

// In file order; the changes of a row may build on those above it.
const CHANGE kChanges[] = {
    {"PaperSource", false,
     [](DRIVERDEVMODE& d) {
         // The families IsPenless accepts choose between two rolls and the others between cut
         // sheet and roll, to keep the value one the reader takes for the model.
         if (IsPenless(Family(d)))
             Other(d.dmExtra.PaperSource, SOURCE_AROLL, SOURCE_BROLL);
         else
             Other(d.dmExtra.PaperSource, SOURCE_CUT, SOURCE_ROLL);
     }},
    {"OutputSource", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.OutputSource, SOURCE_AROLL, SOURCE_BROLL); }},
    {"UserPaperSize", true, ChangeUserSizes},
    {"AppPaperSize", false, [](DRIVERDEVMODE&) {}},  // with the user sizes
    {"PaperSize", false, ChangePaperSize},
    {"ImageableArea", false,
     [](DRIVERDEVMODE& d) {
         // The two numbers differ from each other, so width and length exchanged on the way would
         // be found.
         Other(d.dmExtra.ImageableArea[0], 3210, 3211);
         Other(d.dmExtra.ImageableArea[1], 4321, 4322);
     }},
    {"PaperMargin", false, [](DRIVERDEVMODE& d) { d.dmExtra.PaperMargin = (WORD)((d.dmExtra.PaperMargin + 1) % 3); }},
    {"Orientation", false,
     [](DRIVERDEVMODE& d) { Other(d.dmPublic.dmOrientation, DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE); }},
    {"OriginOffset", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_OriginOffset); }},
    {"OffsetPoint", false,
     [](DRIVERDEVMODE& d) {
         Other(d.dmExtra.OffsetPoint[0], 10, 11);
         // The second offset is negative, so the sign has to survive the file as well.
         Other(d.dmExtra.OffsetPoint[1], -20, -21);
     }},
    {"Copies", false, [](DRIVERDEVMODE& d) { Other(d.dmPublic.dmCopies, 7, 8); }},
    {"Feed", false,
     [](DRIVERDEVMODE& d) {
         // Two bits hold this setting. From OF_Feed both are cleared; from either other state
         // OF_Feed alone is set, so the state differs in each case.
         if (d.dmExtra.OptionFlags & OF_Feed)
             Flags(d, OF_Feed | OF_FreeFeed, 0);
         else
             Flags(d, OF_FreeFeed, OF_Feed);
     }},
    {"FeedLength", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.FeedLength, 5000, 6000); }},
    {"CutLine", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_CutLine); }},
    {"PaperCut", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_PaperCut); }},
    {"Layout", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_Layout); }},
    {"TrueType", false, ChangeTrueType, [](const DRIVERDEVMODE& d) { return Family(d) != FAMILY_CUTTER; }},
    {"FontCode", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.FontCode, 7, 8); }},
    {"Scale", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.Scale, 150, 151); }},
    {"Resolution", false, [](DRIVERDEVMODE& d) { Other(d.dmPublic.dmPrintQuality, 300, 301); }},
    {"Clipping", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_Clipping); }},
    {"Binary", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_Binary); },
     [](const DRIVERDEVMODE& d) { return Row(d)->BinaryClass > 1; }},
    {"Priority", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_Priority); }},
    {"Rotate", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.Rotate, 90, 180); }},
    {"LongPlot", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_LongPlot); },
     [](const DRIVERDEVMODE& d) { return Row(d)->LongPlotClass != 0; }},
    {"PrintQuality", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.PrintQuality, 1, 3); }},
    {"PrintMethod", false, [](DRIVERDEVMODE& d) { d.dmExtra.PrintMethod = (WORD)((d.dmExtra.PrintMethod + 1) % 3); }},
    {"PlotMode", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.PrintQuality, 1, 0); }},
    {"CutterMode", false, [](DRIVERDEVMODE& d) { d.dmExtra.CutterMode = (WORD)((d.dmExtra.CutterMode + 1) % 3); }},
    {"DryTime", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.DryTime, 100, 200); }},
    {"Media_Type", false, [](DRIVERDEVMODE& d) { d.dmExtra.Media_Type = (WORD)((d.dmExtra.Media_Type + 1) % 4); }},
    {"CutType", false, ChangeCutType},
    {"DryingTime", false, [](DRIVERDEVMODE& d) { d.dmExtra.DryingTime = (WORD)((d.dmExtra.DryingTime + 1) % 12); }},
    {"SaveMedia", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.SaveMedia); }},
    {"FeedMode", false, [](DRIVERDEVMODE& d) { d.dmExtra.CutterMode = (WORD)((d.dmExtra.CutterMode + 1) % 3); }},
    {"LineScale", false,
     [](DRIVERDEVMODE& d) {
         static const SHORT k[KV_LINE_STYLES] = {2, 3, 4, -5};
         // The automatic scale goes off because explicit scales follow. The fourth of them is
         // negative, or -4 if the field held -5 already, so signed values are covered.
         d.dmExtra.LineScaleAuto = 0;
         for (int i = 0; i < KV_LINE_STYLES; i++) Other(d.dmExtra.LineScale[i], k[i], k[i] + 1);
     }},
    {"LineType", false,
     [](DRIVERDEVMODE& d) {
         // The second choice is one above the first, so the styles use the numbers 1, 2, 5, 6, 7
         // and 8.
         static const SHORT lo[KV_LINE_STYLES] = {1, 1, 5, 7};
         for (int i = 0; i < KV_LINE_STYLES; i++) Other(d.dmExtra.LineType[i], lo[i], lo[i] + 1);
     }},
    {"DefaultPen", false,
     [](DRIVERDEVMODE& d) {
         Toggle(d, OF_DefaultPenSet);
         // The number moves on only when the flag has just come on; when the flag goes off, the
         // number stays. It is kept within 1 to 10, with 0 and 10 both leading to 1.
         if (d.dmExtra.OptionFlags & OF_DefaultPenSet) d.dmExtra.DefaultPen = (WORD)(d.dmExtra.DefaultPen % 10 + 1);
     }},
    {"DefaultPenWidth", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.DefaultPenWidth, 40, 50); }},
    {"CutterPen", false,
     [](DRIVERDEVMODE& d) {
         // Follows the same rule as DefaultPen: the flag is reversed first, and its new state
         // decides whether the number moves.
         Toggle(d, OF_CutterPenSet);
         if (d.dmExtra.OptionFlags & OF_CutterPenSet) d.dmExtra.CutterPen = (WORD)(d.dmExtra.CutterPen % 10 + 1);
     }},
    {"ColorRange", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.ColorRange, 99, 98); }},
    {"AdjustWidth", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_AdjustWidth); }},
    {"Pen", true, ChangePens},
    {"OutputMethod", false,
     [](DRIVERDEVMODE& d) { Flags(d, OF_RASTER_MODES, (d.dmExtra.OptionFlags & OF_RASTER_MODES) ? 0 : OF_Raster); },
     [](const DRIVERDEVMODE& d) { return !IsPrintCut(Family(d)); }},  // print-and-cut: by OutputMode
    {"Dithering", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.Dithering, DITHER_COARSE, DITHER_FINE); }},
    {"Compression", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.Compression, 2, 1); }},
    {"VectorColor", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_Halftone); }},
    {"WideLine", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_WideLine); }},
    {"UserHatching", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.UserHatching); }},
    {"LineShading", false, [](DRIVERDEVMODE& d) { Toggle(d, OF_LineShading); }},
    {"TTResolution", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.TTResolution, 33, 32); }},
    {"DriverUses", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.DriverUses); }},
    {"RasterUseMem", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.RasterUseMem, 5, 4); }},
    {"MonoBmpColor", false,
     [](DRIVERDEVMODE& d) {
         MONOBMPCOLOR& m = d.dmExtra.MonoBmpColor;
         // Mode and both colours share one key, so they are all changed here; a part left alone
         // would not be tested.
         Flip(m.Mode);
         m.Color0 = OtherColor(m.Color0);
         m.Color1 = OtherColor(m.Color1);
     }},
    {"OutputMode", false, ChangeOutputMode},
    {"RegistrationMark", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.RegistrationMark); }},
    {"AlignRegistrationMark", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.AlignRegistrationMark); }},
    {"ColorAdjustMode", false,
     [](DRIVERDEVMODE& d) { d.dmExtra.ColorAdjustMode = (WORD)(d.dmExtra.ColorAdjustMode % 4 + 1); }},
    {"ICC ProfileName", false, [](DRIVERDEVMODE& d) { CopyStringW(d.dmExtra.IccProfileName, kIccName, MAX_PATH); }},
    {"IccFileSel", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.IccFileSel); }},
    {"SolvaneQuality", false,
     [](DRIVERDEVMODE& d) { CopyStringW(d.dmExtra.SolvaneQuality, u"Mine 720x1440", KV_SOLVANE_QUALITY_CHARS); }},
    {"InkTypeName", false, [](DRIVERDEVMODE& d) { CopyStringW(d.dmExtra.InkTypeName, u"Mine B", KV_INK_NAME_CHARS); }},
    {"InkTypeNum", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.InkType, 2, 3); }},
    {"NotColorAdjust", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.ColorAdjustMode, 3, 1); }},
    {"MediaType", false, [](DRIVERDEVMODE& d) { d.dmExtra.MediaType = (WORD)((d.dmExtra.MediaType + 1) % 3); }},
    {"InkType", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.InkType); }},
    {"ColorTableFileSel", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.ColorTableFileSel); }},
    {"ColorTableFileName", false,
     [](DRIVERDEVMODE& d) { CopyStringW(d.dmExtra.ColorTableFileName, kTableName, MAX_PATH); }},
    {"PrintPass", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.PrintPass, 3, 4); }},
    {"BlackPrint", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.BlackPrint, 11, 12); }},
    {"BlackIntensity", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.BlackIntensity, 13, 14); }},
    {"Brightness", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.Brightness, 40, 41); }},
    {"Contrast", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.Contrast, 42, 43); }},
    {"Lightness", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.Lightness, 60, 61); }},
    {"Saturation", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.Saturation, 62, 63); }},
    {"ColorDetail_", true, ChangeColorDetail},
    {"CutLineColor", false, [](DRIVERDEVMODE& d) { d.dmExtra.CutLineColor = OtherColor(d.dmExtra.CutLineColor); }},
    {"CutLineType", false,
     [](DRIVERDEVMODE& d) { d.dmExtra.CutLineType = (WORD)((d.dmExtra.CutLineType ^ 0x15) & 0x1F); }},
    {"CutLinePitch", false,
     [](DRIVERDEVMODE& d) {
         // The second choice here is one lower, unlike in LineScale, so the entry of 8191 falls
         // back to 8190 and does not go above it.
         static const SHORT k[KV_LINE_STYLES] = {5, -6, 7, 8191};
         for (int i = 0; i < KV_LINE_STYLES; i++) Other(d.dmExtra.CutLinePitch[i], k[i], k[i] - 1);
     }},
    {"CutLineWidth", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.CutLineWidth, 5, 6); }},
    {"CutLineRange", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.CutLineRange, 77, 78); }},
    {"StepPass", false, [](DRIVERDEVMODE& d) { Other(d.dmExtra.StepPass, 7, 6); }},
    {"CutLineDraw", false, [](DRIVERDEVMODE& d) { Flip(d.dmExtra.CutLineDraw); }},
    {"CutUser", false, [](DRIVERDEVMODE& d) { d.dmExtra.CutUser = (WORD)(d.dmExtra.CutUser % 4 + 1); }},
    {"DottedLine", false, [](DRIVERDEVMODE& d) { d.dmExtra.DottedLine = (WORD)((d.dmExtra.DottedLine + 1) % 11); }},
};

// Keys written that hold no setting of the record.
const char* const kNoSetting[] = {"DeviceName", "Version", "Unit", "PlotterType"};

bool Matches(const CHANGE& c, const std::string& key)
{
    const std::string k = c.key;
    if (!c.run) return key == k;
    // A prefix alone is no member of its run: "Pen" does not match the Pen row, "Pen1" does.
    if (key.compare(0, k.size(), k) != 0 || key.size() == k.size()) return false;
    // After a prefix that ends in an underscore anything may follow, as in "ColorDetail_K0".
    // Otherwise just digits may, so "UserPaperSize10" belongs to its run but a longer word that
    // starts with "Pen" does not.
    return k.back() == '_' || key.find_first_not_of("0123456789", k.size()) == std::string::npos;
}

// Gives the first row that matches, or null. The pointer leads into kChanges itself, so two keys
// of one run give equal pointers, which the test uses to recognise added pens.
const CHANGE* ChangeOf(const std::string& key)
{
    for (const CHANGE& c : kChanges)
        if (Matches(c, key)) return &c;
    return nullptr;
}

bool NoSetting(const std::string& key)
{
    for (const char* k : kNoSetting)
        if (key == k) return true;
    return false;
}

// Named fields of the record, for the report of a difference.
struct FIELD {
    const char* name;
    // Both are in bytes, and the offset counts from the start of the whole record, not of the
    // public or the extra part.
    size_t offset, size;
};
// The offset is taken through the whole record but the size from the member's own structure; the
// name is the member's spelling, which the lists of exceptions below must match.
#define PUB(f)                                                                                                         \
    {                                                                                                                  \
#f, offsetof(DRIVERDEVMODE, dmPublic.f), sizeof(DEVMODEW::f)                                                   \
    }
#define EXT(f)                                                                                                         \
    {                                                                                                                  \
#f, offsetof(DRIVERDEVMODE, dmExtra.f), sizeof(DRIVEREXTRA::f)                                                 \
    }
// The sizes here must add up to the size of the record, so reserved members are listed too and a
// new member needs a line. Where members share storage, name one of them, or the bytes are counted
// twice.
const FIELD kFields[] = {
    PUB(dmDeviceName),
    PUB(dmSpecVersion),
    PUB(dmDriverVersion),
    PUB(dmSize),
    PUB(dmDriverExtra),
    PUB(dmFields),
    PUB(dmOrientation),
    PUB(dmPaperSize),
    PUB(dmPaperLength),
    PUB(dmPaperWidth),
    PUB(dmScale),
    PUB(dmCopies),
    PUB(dmDefaultSource),
    PUB(dmPrintQuality),
    PUB(dmColor),
    PUB(dmDuplex),
    PUB(dmYResolution),
    PUB(dmTTOption),
    PUB(dmCollate),
    PUB(dmFormName),
    PUB(dmLogPixels),
    PUB(dmBitsPerPel),
    PUB(dmPelsWidth),
    PUB(dmPelsHeight),
    PUB(dmNup),
    PUB(dmDisplayFrequency),
    PUB(dmICMMethod),
    PUB(dmICMIntent),
    PUB(dmMediaType),
    PUB(dmDitherType),
    PUB(dmReserved1),
    PUB(dmReserved2),
    PUB(dmPanningWidth),
    PUB(dmPanningHeight),
    EXT(Signature),
    EXT(DeviceName),
    EXT(ModelIndex),
    EXT(DeviceFamily),
    EXT(OptionFlags),
    EXT(FeedLength),
    EXT(Scale),
    EXT(DefaultPen),
    EXT(PenCount),
    EXT(CutterPen),
    EXT(Pens),
    EXT(LineScaleAuto),
    EXT(LineScale),
    EXT(LineType),
    EXT(ImageableArea),
    EXT(PaperWidth),
    EXT(PaperLength),
    EXT(PrintableArea),
    EXT(ColorRange),
    EXT(PaperSource),
    EXT(OutputSource),
    EXT(PaperMargin),
    EXT(PrintMethod),
    EXT(PrintQuality),
    EXT(DryTime),
    EXT(Compression),
    EXT(Rotate),
    EXT(TTResolution),
    EXT(DefaultPenWidth),
    EXT(Mirror),
    EXT(DriverUses),
    EXT(RasterUseMem),
    EXT(MediaType),
    EXT(InkType),
    EXT(Brightness),
    EXT(Contrast),
    EXT(Lightness),
    EXT(Saturation),
    EXT(BlackPrint),
    EXT(BlackIntensity),
    EXT(ColorDetail),
    EXT(ColorTableFileName),
    EXT(ColorTableFileSel),
    EXT(MonoBmpColor),
    EXT(MonoCustColors),
    EXT(FontCode),
    EXT(Reserved2634),
    EXT(UserPaperSize),
    EXT(AppPaperSize),
    EXT(OffsetPoint),
    EXT(UserHatching),
    EXT(Media_Type),
    EXT(DryingTime),
    EXT(ColorAdjustMode),
    EXT(Reserved3446),
    EXT(IccFileSel),
    EXT(IccProfileName),
    EXT(RasterResolution),
    EXT(SolvaneQuality),
    EXT(Dithering),
    EXT(OutputMode),
    EXT(Reserved4490),
    EXT(SaveMedia),
    EXT(CutterMode),
    EXT(Reserved4498),
    EXT(RegistrationMark),
    EXT(CutLineColor),
    EXT(CutLineCustColors),
    EXT(CutLineType),
    EXT(Reserved4574),
    EXT(CutLinePitch),
    EXT(Reserved4588),
    EXT(CutLineWidth),
    EXT(CutLineRange),
    EXT(StepPass),
    EXT(Reserved4602),
    EXT(CutLineDraw),
    EXT(CutUser),
    EXT(DottedLine),
    EXT(InkTypeName),
    EXT(PrintPass),
    EXT(Reserved4678),
    EXT(AlignRegistrationMark),
};

const BYTE* At(const DRIVERDEVMODE& d, const FIELD& f) { return (const BYTE*)&d + f.offset; }
bool Same(const DRIVERDEVMODE& a, const DRIVERDEVMODE& b, const FIELD& f)
{
    // Compares raw bytes, so text after a terminator and unused array entries count as well. The
    // reader has to restore these too, not just the visible value.
    return std::memcmp(At(a, f), At(b, f), f.size) == 0;
}

// Fields without a key: the reader leaves the target's values.
const char* const kNotCarried[] = {"MonoCustColors", "CutLineCustColors", "Mirror"};
// Fields without a key that the reader makes again from the form it reads.
const char* const kRecomputed[] = {"PaperWidth", "PaperLength", "PrintableArea"};

bool Named(const char* name, const char* const* list, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (std::string(name) == list[i]) return true;
    return false;
}

// Files are cleared on both sides of a test, so neither leftovers from an earlier test nor its own
// files can affect a result.
struct RoundTripTest : testing::Test {
    void SetUp() override { KvFilesReset(); }
    void TearDown() override
    {
        KvFilesReset();
        KvProfileReset();
    }
};

TEST_F(RoundTripTest, EveryCarriedSettingChangedOnEveryModel)
{
    size_t covered = 0;
    for (const FIELD& f : kFields) covered += f.size;
    // Also fails if the compiler puts padding between members, since those bytes would belong to
    // no field. It stops the test, as the comparison below would otherwise pass over bytes without
    // a word.
    ASSERT_EQ(covered, sizeof(DRIVERDEVMODE));  // every byte belongs to a named field

    for (DWORD row = 0; row < KV_MODEL_COUNT; row++) {
        SCOPED_TRACE(testing::Message() << "row " << row << " family " << DeviceInfo[row].DeviceFamily);
        // Saving over an existing file can leave keys in place that the present model does not
        // write, so each model starts without files.
        KvFilesReset();
        // Kept unchanged through the pass: it is the start of the changed record and also what the
        // fields without a key must still hold after loading.
        const DRIVERDEVMODE def = DefaultRecord(row, nullptr);
        ASSERT_TRUE(SaveConfigurationFile(&def, kDefaults));
        // The keys the writer puts out for this model decide which changes are applied below.
        const std::map<std::string, std::string> defKeys = FileKeys(kDefaults);

        // Each change whose key the model's file holds and whose reader takes it.
        DRIVERDEVMODE changed = def;
        for (const CHANGE& c : kChanges) {
            bool held = std::string(c.key) == "Pen";  // a model without pens gets one
            for (const auto& kv : defKeys) held |= Matches(c, kv.first);
            // The condition is asked of the record as changed so far, and each change builds on
            // the one before, so the order of the table is the order of work.
            if (held && (!c.carried || c.carried(changed))) c.change(changed);
        }
        // These fields have no key. They are changed all the same, so that a value which did get
        // through the file would differ from the default expected after loading.
        Other(changed.dmExtra.Mirror, 1, 2);
        for (int i = 0; i < KV_CUST_COLORS; i++) {
            changed.dmExtra.MonoCustColors[i] = OtherColor(changed.dmExtra.MonoCustColors[i]);
            changed.dmExtra.CutLineCustColors[i] = OtherColor(changed.dmExtra.CutLineCustColors[i]);
        }
        // The reader makes the paper measures from the form, so the expected record needs them
        // made the same way. This must follow the changes of form and user sizes, or the
        // comparison would use the old form's measures.
        SetFormSize(&changed, changed.dmPublic.dmFormName);
        ASSERT_TRUE(SaveConfigurationFile(&changed, kChanged));

        // The file shows every change: each key of the defaults' file that holds a setting the reader takes has another value.
        const std::map<std::string, std::string> newKeys = FileKeys(kChanged);
        for (const auto& kv : defKeys) {
            if (NoSetting(kv.first)) continue;
            const CHANGE* c = ChangeOf(kv.first);
            if (!c) {
                // A key the writer puts out without a row in kChanges is reported by name, so a
                // new setting cannot stay untested. The loop goes on to report further ones.
                ADD_FAILURE() << kv.first << " has no change";
                continue;
            }
            // The change was not applied for this model, so the value may rightly be the same in
            // both files.
            if (c->carried && !c->carried(def)) continue;
            auto it = newKeys.find(kv.first);
            // Ends the whole test, later models included, because the line below reads through the
            // iterator.
            ASSERT_NE(it, newKeys.end()) << kv.first;
            EXPECT_NE(it->second, kv.second) << kv.first << " unchanged";
        }
        // A changed setting must not bring new keys with it. The one exception is the added pen,
        // recognised by having the same row of kChanges as "Pen1".
        for (const auto& kv : newKeys)
            EXPECT_TRUE(defKeys.count(kv.first) || ChangeOf(kv.first) == ChangeOf("Pen1")) << kv.first << " is new";

        // Loading starts from defaults and not from the changed record, so a setting the reader
        // passes over keeps its default and is found as a difference.
        DRIVERDEVMODE loaded = DefaultRecord(row, nullptr);
        ASSERT_TRUE(LoadSettingsRecord(&loaded, kChanged));
        for (const FIELD& f : kFields) {
            const size_t n = sizeof kNotCarried / sizeof kNotCarried[0];
            // Fields without a key must still hold the default; the rest must hold the changed
            // value. The recomputed ones are compared with the changed record too.
            const DRIVERDEVMODE& want = Named(f.name, kNotCarried, n) ? def : changed;
            if (Same(loaded, want, f)) continue;
            // This one field holds many settings, so the report gives the bits that differ: 0x5
            // would mean that two of them, 0x1 and 0x4, went wrong.
            if (std::string(f.name) == "OptionFlags")
                ADD_FAILURE() << "OptionFlags differ in bits 0x" << std::hex
                              << (loaded.dmExtra.OptionFlags ^ want.dmExtra.OptionFlags);
            else if (Named(f.name, kRecomputed, sizeof kRecomputed / sizeof kRecomputed[0]))
                ADD_FAILURE() << f.name << " (made from the form) differs";
            else
                ADD_FAILURE() << f.name << " differs";
        }
    }
}

}  // namespace
