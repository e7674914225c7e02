// The setting file writer: one table of keys in file order, each with the
// condition under which it is written (else deleted, or left untouched) and
// the routine that formats its value from the record.
#include <cstring>

#include "lib/modeldb.h"
#include "platform/nt/profile.h"
#include "platform/nt/ui_strings.h"
#include "ui/resource_ids.h"
#include "ui/settingfile.h"

// Saves a device settings record as one section of a profile file, one key per setting.
// SaveConfigurationFile wraps the record in a page context, and SaveSettingsFile walks kSaveKeys
// from top to bottom. For a table row the condition picks write, delete or leave alone, KeyName
// builds the key, the format routine fills a value buffer, and the profile call stores it, or
// removes the key when given null. Conditions and format routines share a SAVESTATE that is filled
// once before the walk, so the device family must be range-limited there before a condition uses
// it.
const KV_SETTING_DIALECT NtSettingDialect = {TRUE, FALSE, TRUE, IDS_LOAD_CONFIG, IDS_FILE_NOT_FOR_DRIVER};

namespace {

// What a key's condition decides.
enum { SW_WRITE, SW_DELETE, SW_UNTOUCHED };

// The state of one save.
struct SAVESTATE {
    const KV_PAGECTX* ctx;
    const KV_SETTING_DIALECT* dialect;
    // Used by In as a shift count. SaveSettingsFile limits it to FAMILY_MAX + 1 at most before the
    // first condition runs, because shifting by 32 or more is undefined.
    DWORD family;
    // Conditions read its class fields without a null test, so a save needs a context for which
    // KvDeviceInfo finds a row.
    const DEVICE_INFO* row;
};

// Returns one of the SW_ values. It gets no index, so a condition decides for a whole numbered run
// at once.
typedef int (*PFNCOND)(const SAVESTATE* s);
// Gets no buffer size: out must have room for KV_SETTING_VALUE_CHARS characters, the limit PutText
// works to. The index counts from 0 within a run, whatever number the key name shows.
typedef void (*PFNFORMAT)(const SAVESTATE* s, int index, PWSTR out);

// One key (or a numbered run of keys) of the format.
struct SAVEKEY {
    // Serves as a wsprintfW format only when count is above 1; a single key is copied as plain
    // text. The tone curve run takes %s and %d, which KeyName handles as a special case.
    PCWSTR key;  // with %d for a numbered run
    int count;   // keys in the run (1 for one key)
    // Added to the zero-based index to make the name: with first 1, index 0 of UserPaperSize%d
    // becomes UserPaperSize1. The tone curve run does not use it.
    int first;   // number of the run's first key
    PFNCOND cond;
    PFNFORMAT format;
};

// One bit per family, so FAM(5) is 0x20. The sets are 32 bits wide and can hold families 0 to 31
// only.
#define FAM(f) (1u << (f))
BOOL In(const SAVESTATE* s, DWORD set) { return (set & FAM(s->family)) != 0; }
LONG Get(const SAVESTATE* s, int setting, int index = 0) { return KvGet(s->ctx, setting, index); }
BOOL Flag(const SAVESTATE* s, DWORD bit) { return KvFlag(s->ctx, bit); }
// The false case deletes instead of skipping, so a value left in the file by an earlier save for
// another device does not survive. A condition that wants the old value kept must return
// SW_UNTOUCHED itself.
int WriteIf(BOOL on) { return on ? SW_WRITE : SW_DELETE; }

// Decides both PlotterType and FeedLength, so a family added here gains the two keys together.
const DWORD kFamFeedLength = FAM(0) | FAM(1) | FAM(5) | FAM(17);
// Also a building block of kFamCopies and kFamPaperCut: a family added here gains Copies and
// PaperCut as well as Layout, and falls under the flag test for PaperMargin.
const DWORD kFamPenless = FAM(2) | FAM(3) | FAM(21) | FAM(22);
const DWORD kFamCopies = kFamPenless | FAM(4) | FAM(7) | FAM(9) | FAM(10) | FAM(16);
// An exclusion set: CondFeed negates it, so a family that is in no set at all still gets the Feed
// key.
const DWORD kFamNoFeed = FAM(7) | FAM(16) | FAM(19) | FAM(20);
const DWORD kFamPaperCut = kFamPenless | FAM(4) | FAM(6) | FAM(9) | FAM(20);
// Read in both directions: these families get PrintQuality and PrintMethod, and all others get
// Clipping. Moving a family in or out swaps those keys.
const DWORD kFamQuality = FAM(4) | FAM(6) | FAM(7) | FAM(9) | FAM(10) | FAM(15) | FAM(16) | FAM(19) | FAM(20);
// The quality set without family 20. ColorBlock combines it with a nonzero colour class.
const DWORD kFamColorBlock = FAM(4) | FAM(6) | FAM(7) | FAM(9) | FAM(10) | FAM(15) | FAM(16) | FAM(19);
// The colour block set without family 15, which therefore gets no ColorDetail keys.
const DWORD kFamColorDetail = FAM(4) | FAM(6) | FAM(7) | FAM(9) | FAM(10) | FAM(16) | FAM(19);
const DWORD kFamMedia10 = FAM(10) | FAM(16);
const DWORD kFamPrintCut = FAM(19) | FAM(20);

// Texts without characters below 0x20, so a value stays one line.
void PutText(PWSTR out, PCWSTR in)
{
    // Counts the characters kept, not those read, so dropped control characters use up no room in
    // the value.
    INT n = 0;
    // Stops one short of the limit to leave a place for the terminator; a longer text is cut there
    // without an error.
    for (; *in && n < KV_SETTING_VALUE_CHARS - 1; in++)
        if (*in >= 0x20) out[n++] = *in;
    out[n] = 0;
}

void Word(PWSTR out, PCWSTR w) { PutText(out, w); }
void TrueFalse(PWSTR out, BOOL on) { Word(out, on ? u"True" : u"False"); }

// A word of a {value, word} list, or the fallback.
struct CODEWORD {
    LONG value;
    PCWSTR word;
};
// Linear search in which the first match wins. A value outside the list gives the fallback word,
// so an unexpected number in the record still produces a word from the format.
PCWSTR CodeWord(const CODEWORD* list, int n, LONG value, PCWSTR other)
{
    for (int i = 0; i < n; i++)
        if (list[i].value == value) return list[i].word;
    return other;
}
// Expands to two arguments, the array and its element count. It needs a real array: with a
// pointer, sizeof would give a wrong count.
#define CODEWORDS(list) list, (int)(sizeof list / sizeof list[0])

// ---- conditions ----
int Always(const SAVESTATE*) { return SW_WRITE; }
// For the unnumbered UserPaperSize key, which each save removes while the numbered keys are
// written.
int Never(const SAVESTATE*) { return SW_DELETE; }
int CondPlotterType(const SAVESTATE* s) { return WriteIf(In(s, kFamFeedLength)); }
// Feed classes 0 and 2 get no key. CondOutputSource is narrower: it takes class 1 only, and only
// for the kFamPenless families.
int CondPaperSource(const SAVESTATE* s) { return WriteIf(s->row->PaperFeedClass != 0 && s->row->PaperFeedClass != 2); }
int CondOutputSource(const SAVESTATE* s) { return WriteIf(s->row->PaperFeedClass == 1 && In(s, kFamPenless)); }
// Only the kFamPenless families depend on the flag. Family 2 without OF_PaperMarginSelect has the
// key deleted, while family 4 has it written whatever the flag says.
int CondPaperMargin(const SAVESTATE* s) { return WriteIf(!In(s, kFamPenless) || Flag(s, OF_PaperMarginSelect)); }
int CondCopies(const SAVESTATE* s) { return WriteIf(In(s, kFamCopies)); }
int CondFeed(const SAVESTATE* s) { return WriteIf(!In(s, kFamNoFeed)); }
int CondFeedLength(const SAVESTATE* s) { return WriteIf(In(s, kFamFeedLength)); }
int CondCutLine(const SAVESTATE* s) { return WriteIf(s->row->PaperFeedClass == 3); }
int CondPaperCut(const SAVESTATE* s) { return WriteIf(In(s, kFamPaperCut)); }
int CondLayout(const SAVESTATE* s) { return WriteIf(In(s, kFamPenless)); }
int CondClipping(const SAVESTATE* s) { return WriteIf(!In(s, kFamQuality)); }
int CondBinary(const SAVESTATE* s) { return WriteIf(s->row->BinaryClass != 0); }
// A dialect without this key leaves an existing entry as it is and does not delete it.
int CondPriority(const SAVESTATE* s) { return s->dialect->bPriorityKey ? SW_WRITE : SW_UNTOUCHED; }
int CondQuality(const SAVESTATE* s) { return WriteIf(In(s, kFamQuality)); }
int CondFam2122(const SAVESTATE* s) { return WriteIf(In(s, FAM(21) | FAM(22))); }
int CondDryTime(const SAVESTATE* s) { return WriteIf(In(s, FAM(4) | FAM(6) | FAM(9) | FAM(15) | FAM(20))); }
int CondMedia10(const SAVESTATE* s) { return WriteIf(In(s, kFamMedia10)); }
int CondDryingTime(const SAVESTATE* s) { return WriteIf(In(s, kFamMedia10 | FAM(19))); }
int CondPrintCut(const SAVESTATE* s) { return WriteIf(In(s, kFamPrintCut)); }
int CondFam19(const SAVESTATE* s) { return WriteIf(s->family == 19); }
int CondFam20(const SAVESTATE* s) { return WriteIf(s->family == 20); }
int CondVectorPens(const SAVESTATE* s) { return WriteIf(!Flag(s, OF_HPGL2)); }
// Needs both tests: the pen keys do not apply under OF_HPGL2, and the cutter pen must also be
// available.
int CondCutterPen(const SAVESTATE* s) { return WriteIf(!Flag(s, OF_HPGL2) && Flag(s, OF_CutterPenAvailable)); }
int CondPen(const SAVESTATE*) { return SW_WRITE; }  // the run decides by PenCount
int CondRaster(const SAVESTATE* s) { return WriteIf(s->row->RasterClass != 0); }
// Density is never written. A raster device keeps whatever entry the file has, and any other
// device removes it.
int CondDensity(const SAVESTATE* s) { return s->row->RasterClass ? SW_UNTOUCHED : SW_DELETE; }
int CondCompression(const SAVESTATE* s)
{
    return WriteIf(s->row->RasterClass != 0 && In(s, kFamPenless) && !Flag(s, OF_HPGL2));
}
int CondUserHatching(const SAVESTATE* s)
{
    // Raster devices write the key whatever the dialect; the dialect only settles whether a
    // non-raster device deletes an old entry or keeps it.
    if (s->row->RasterClass) return SW_WRITE;
    return s->dialect->bHatchingDeletedPlain ? SW_DELETE : SW_UNTOUCHED;
}
int CondColor(const SAVESTATE* s) { return WriteIf(s->row->ColorClass != 0); }
int CondSaturation(const SAVESTATE* s) { return WriteIf(s->row->ColorClass != 0 && In(s, kFamQuality)); }
int CondColorDetail(const SAVESTATE* s) { return WriteIf(s->row->ColorClass != 0 && In(s, kFamColorDetail)); }
// The colour block.
BOOL ColorBlock(const SAVESTATE* s) { return s->row->ColorClass != 0 && In(s, kFamColorBlock); }
BOOL Class2(const SAVESTATE* s) { return s->row->ColorClass == 2; }
// Three outcomes: outside the colour block an old entry stays, inside it colour class 2 writes the
// key, and any other class deletes it.
int CondIccKeys(const SAVESTATE* s) { return ColorBlock(s) ? WriteIf(Class2(s)) : SW_UNTOUCHED; }
int CondSolvane(const SAVESTATE* s) { return ColorBlock(s) ? WriteIf(Class2(s) && s->family == 15) : SW_UNTOUCHED; }
// Unlike CondSolvane, a colour class other than 2 leaves the ink keys alone even inside the colour
// block. Deletion happens only for class 2 devices outside family 19.
int CondInkName(const SAVESTATE* s)
{
    if (!ColorBlock(s) || !Class2(s)) return SW_UNTOUCHED;
    return WriteIf(s->family == 19);
}
// Covers the colour block devices that CondIccKeys does not write for, so NotColorAdjust and
// ColorAdjustMode are never both written in one save. Outside the block this key is deleted, not
// kept.
int CondNotColorAdjust(const SAVESTATE* s) { return WriteIf(ColorBlock(s) && !Class2(s)); }
// Leaves families 4, 6, 7 and 9 of the colour block. CondNot1519 removes only 15 and 19, so it
// also lets 10 and 16 through.
int CondMediaType(const SAVESTATE* s) { return WriteIf(ColorBlock(s) && !In(s, kFamMedia10 | FAM(15) | FAM(19))); }
int CondNot1519(const SAVESTATE* s) { return WriteIf(ColorBlock(s) && !In(s, FAM(15) | FAM(19))); }
int CondPrintPass(const SAVESTATE* s) { return ColorBlock(s) ? WriteIf(s->family == 19) : SW_UNTOUCHED; }
// RasterLine is never written: families 19 and 20 keep an old entry, the others lose it.
int CondRasterLine(const SAVESTATE* s) { return In(s, kFamPrintCut) ? SW_UNTOUCHED : SW_DELETE; }

// ---- values ----
void FmtNumber(PWSTR out, LONG v) { wsprintfW(out, u"%ld", v); }
void FmtPair(PWSTR out, LONG a, LONG b) { wsprintfW(out, u"%ld,%ld", a, b); }
void FmtFour(PWSTR out, const SAVESTATE* s, int setting)
{
    wsprintfW(out, u"%d,%d,%d,%d", (int)Get(s, setting, 0), (int)Get(s, setting, 1), (int)Get(s, setting, 2),
              (int)Get(s, setting, 3));
}
void FmtTextField(PWSTR out, const SAVESTATE* s, int text)
{
    // Read at path length first and then passed through PutText, which drops control characters
    // and cuts the text to the length of a value.
    WCHAR buf[MAX_PATH + 1];
    KvGetText(s->ctx, text, buf, MAX_PATH + 1);
    PutText(out, buf);
}

void ValDeviceName(const SAVESTATE* s, int, PWSTR out) { FmtTextField(out, s, KT_DeviceName); }
void ValVersion(const SAVESTATE* s, int, PWSTR out)
{
    // The low byte of the version is printed in decimal with at least two digits: 0x0203 would
    // give 2.03, and 0x0210 would give 2.16. Family 15 has its own prefix.
    wsprintfW(out, u"%s%d.%02d", s->family == 15 ? u"VXN425 Ver." : u"VXN417 Ver.", KV_DRIVER_VERSION >> 8,
              KV_DRIVER_VERSION & 0xFF);
}
void ValPlotterType(const SAVESTATE* s, int, PWSTR out) { Word(out, Flag(s, OF_Flat) ? u"Flat" : u"Grit"); }
void ValPaperSource(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{SOURCE_AUTO, u"Auto"},    {SOURCE_CUT, u"Cut"},      {SOURCE_PLOTTER, u"Plotter"},
                                 {SOURCE_AROLL, u"A-Roll"}, {SOURCE_BROLL, u"B-Roll"}, {SOURCE_TAKEUP, u"Takeup"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_PaperSource), u"Roll"));
}
void ValOutputSource(const SAVESTATE* s, int, PWSTR out)
{
    // Shorter than the list for PaperSource: a source that has its own word there, such as
    // SOURCE_CUT, comes out here as the fallback Plotter.
    static const CODEWORD w[] = {{SOURCE_AUTO, u"Auto"}, {SOURCE_AROLL, u"A-Roll"}, {SOURCE_BROLL, u"B-Roll"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_OutputSource), u"Plotter"));
}
void ValPaperSize(const SAVESTATE* s, int, PWSTR out) { FmtTextField(out, s, KT_FormName); }
void ValImageableArea(const SAVESTATE* s, int, PWSTR out)
{
    FmtPair(out, Get(s, KS_ImageableArea, 0), Get(s, KS_ImageableArea, 1));
}
void FmtUserPaper(const SAVESTATE* s, int i, PWSTR out)
{
    USERPAPER up;
    // Cleared first so that an entry the getter does not fill is written as an empty name with
    // zero sizes, ",0,0".
    std::memset(&up, 0, sizeof up);
    KvGetUserPaper(s->ctx, i, &up);
    WCHAR name[KV_USERPAPER_NAME_CHARS + 1];
    // Copies the whole fixed-size field, which need not contain a terminator. The next statement
    // ends the text at the field's last character, so a name filling the whole field loses that
    // character.
    std::memcpy(name, up.Name, sizeof up.Name);
    name[KV_USERPAPER_NAME_CHARS - 1] = 0;  // within the field
    WCHAR clean[KV_SETTING_VALUE_CHARS];
    PutText(clean, name);
    wsprintfW(out, u"%s,%ld,%ld", clean, up.Width, up.Length);
}
void ValUserPaper(const SAVESTATE* s, int i, PWSTR out) { FmtUserPaper(s, i, out); }
// The application's paper goes through the same formatter as the numbered ones, chosen by the
// special index KV_USER_APP.
void ValAppPaper(const SAVESTATE* s, int, PWSTR out) { FmtUserPaper(s, KV_USER_APP, out); }
void ValPaperMargin(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{1, u"Enhance"}, {2, u"No"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_PaperMargin), u"Normal"));
}
void ValOrientation(const SAVESTATE* s, int, PWSTR out)
{
    Word(out, Get(s, KS_dmOrientation) == DMORIENT_PORTRAIT ? u"Portrait" : u"Landscape");
}
// A constant that does not depend on the record.
void ValUnit(const SAVESTATE*, int, PWSTR out) { Word(out, u"mm"); }
void ValOriginOffset(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_OriginOffset)); }
void ValOffsetPoint(const SAVESTATE* s, int, PWSTR out)
{
    FmtPair(out, Get(s, KS_OffsetPoint, 0), Get(s, KS_OffsetPoint, 1));
}
void ValCopies(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_dmCopies)); }
void ValFeed(const SAVESTATE* s, int, PWSTR out)
{
    // OF_FreeFeed counts only while OF_Feed is set; on its own it still gives None.
    Word(out, Flag(s, OF_Feed) ? (Flag(s, OF_FreeFeed) ? u"Free" : u"Page") : u"None");
}
void ValFeedLength(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_FeedLength)); }
void ValCutLine(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_CutLine)); }
void ValPaperCut(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_PaperCut)); }
void ValLayout(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_Layout)); }
void ValTrueType(const SAVESTATE* s, int, PWSTR out)
{
    // The flags are tested in order of precedence, so if several are set the first one named here
    // wins. With none set the result is Plotter.
    Word(out, Flag(s, OF_TrueTypeOutline)  ? u"Outline"
              : Flag(s, OF_TrueTypeFilled) ? u"TrueType"
              : Flag(s, OF_TrueTypeRaster) ? u"Raster"
                                           : u"Plotter");
}
void ValFontCode(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_FontCode)); }
void ValScale(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_Scale)); }
// Taken from KS_dmPrintQuality, a different setting from the KS_PrintQuality behind the
// PrintQuality and PlotMode keys.
void ValResolution(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_dmPrintQuality)); }
void ValClipping(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_Clipping)); }
void ValBinary(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_Binary)); }
void ValPriority(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_Priority)); }
void ValRotate(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_Rotate)); }
void ValLongPlot(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_LongPlot)); }
// The same number means different things by family. Quality 3 becomes HighResolution for family 7,
// Enhance4Pass for family 20 and Enhanced for family 4, while family 15 writes the number itself,
// with only 0 turned into a word.
void ValPrintQuality(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD pjl[] = {{0, u"Draft"}, {2, u"Enhanced"}, {3, u"HighResolution"}, {4, u"Plotter"}};
    static const CODEWORD f20[] = {
        {0, u"Draft"}, {1, u"Standard"}, {2, u"Enhance3Pass"}, {4, u"Draft3Pass"}, {5, u"Plotter"}};
    // Used for what remains of the quality families after the other branches: 4, 6 and 9.
    static const CODEWORD ink[] = {{0, u"Draft"}, {1, u"Normal"}, {2, u"Quality"}, {3, u"Enhanced"}, {5, u"User"}};
    const LONG q = Get(s, KS_PrintQuality);
    if (In(s, FAM(7) | FAM(10) | FAM(16) | FAM(19)))
        Word(out, CodeWord(CODEWORDS(pjl), q, u"Normal"));
    else if (s->family == 15)
        q == 0 ? Word(out, u"Plotter") : FmtNumber(out, q);
    else if (s->family == 20)
        Word(out, CodeWord(CODEWORDS(f20), q, u"Enhance4Pass"));
    else
        Word(out, CodeWord(CODEWORDS(ink), q, u"Plotter"));
}
void ValPrintMethod(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{1, u"Monochrome1"}, {2, u"Monochrome4"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_PrintMethod), u"Color"));
}
// Reads the setting that PrintQuality uses, but for families 21 and 22, which are outside
// kFamQuality, so one save never writes both keys.
void ValPlotMode(const SAVESTATE* s, int, PWSTR out) { Word(out, Get(s, KS_PrintQuality) == 1 ? u"Fine" : u"Normal"); }
void ValCutterMode(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{1, u"ON"}, {2, u"MD1"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_CutterMode), u"OFF"));
}
void ValDryTime(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_DryTime)); }
void ValMediaType10(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{1, u"Coated"}, {2, u"Tracing"}, {3, u"Film"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_Media_Type), u"Plain"));
}
void ValCutType(const SAVESTATE* s, int, PWSTR out)
{
    // The cut line flag is tested first, so a record with both flags set is written as CutLine.
    Word(out, Flag(s, OF_CutLine) ? u"CutLine" : Flag(s, OF_PaperCut) ? u"AutoCut" : u"NoCut");
}
void ValDryingTime(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{1, u"Auto"},  {2, u"30Sec"},  {3, u"1Min"},  {4, u"2Min"},
                                 {5, u"5Min"},  {6, u"10Min"},  {7, u"20Min"}, {8, u"30Min"},
                                 {9, u"40Min"}, {10, u"50Min"}, {11, u"60Min"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_DryingTime), u"OFF"));
}
void ValSaveMedia(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Get(s, KS_SaveMedia) != 0); }
void ValFeedMode(const SAVESTATE* s, int, PWSTR out)
{
    // Puts its own words on KS_CutterMode, the setting ValCutterMode also reads. FeedMode is for
    // family 19 and CutterMode for 21 and 22, so code 2 is Cut in one and MD1 in the other.
    static const CODEWORD w[] = {{1, u"CutterGuide"}, {2, u"Cut"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_CutterMode), u"OFF"));
}
void ValLineScale(const SAVESTATE* s, int, PWSTR out)
{
    // Auto replaces the four numbers, so any manual scale still held in the record does not reach
    // the file.
    if (Get(s, KS_LineScaleAuto))
        Word(out, u"Auto");
    else
        FmtFour(out, s, KS_LineScale);
}
void ValLineType(const SAVESTATE* s, int, PWSTR out) { FmtFour(out, s, KS_LineType); }
void ValDefaultPen(const SAVESTATE* s, int, PWSTR out)
{
    // Without the flag the stored pen number is ignored and 0 is written, which stands for no
    // default pen.
    FmtNumber(out, Flag(s, OF_DefaultPenSet) ? Get(s, KS_DefaultPen) : 0);
}
void ValDefaultPenWidth(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_DefaultPenWidth)); }
void ValCutterPen(const SAVESTATE* s, int, PWSTR out)
{
    FmtNumber(out, Flag(s, OF_CutterPenSet) ? Get(s, KS_CutterPen) : 0);
}
void ValColorRange(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_ColorRange)); }
void ValAdjustWidth(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_AdjustWidth)); }
// A COLORREF holds red in its lowest byte, then green, then blue: 0x00FF8000 splits into 0, 128
// and 255.
int R(COLORREF c) { return (int)(c & 0xFF); }
int G(COLORREF c) { return (int)((c >> 8) & 0xFF); }
int B(COLORREF c) { return (int)((c >> 16) & 0xFF); }
void ValPen(const SAVESTATE* s, int i, PWSTR out)
{
    PENENTRY p;
    // Cleared first, so fields the getter leaves alone are written as zeros.
    std::memset(&p, 0, sizeof p);
    KvGetPen(s->ctx, i, &p);
    // PenNumber carries the off state as a flag bit, which is split out here and masked away below
    // so that the written number is the plain pen number.
    const int off = (p.PenNumber & PEN_OFF) ? 1 : 0;
    const LONG number = (LONG)(p.PenNumber & ~PEN_OFF);
    // Under OF_HPGL2 the Speed field is read as a second colour, not as a speed; the other two
    // layouts print it as a number.
    const COLORREF o = (COLORREF)p.Speed;
    // The layouts mark the pen state in opposite ways: here the first field is 1 for a pen in use,
    // in the others the last field is 1 for a pen that is off. Pen 3, red, width 25, speed 10 and
    // off gives "3,255,0,0,25,10,1" in the general layout; family 1 adds force and quality before
    // the last field.
    if (Flag(s, OF_HPGL2))
        wsprintfW(out, u"%d,%d,%d,%d,%d,%d,%d,%ld", off ? 0 : 1, R(p.Color), G(p.Color), B(p.Color), R(o), G(o), B(o),
                  p.Width);
    else if (s->family == 1)
        wsprintfW(out, u"%ld,%d,%d,%d,%ld,%ld,%ld,%ld,%d", number, R(p.Color), G(p.Color), B(p.Color), p.Width, p.Speed,
                  p.Force, p.Quality, off);
    else
        wsprintfW(out, u"%ld,%d,%d,%d,%ld,%ld,%d", number, R(p.Color), G(p.Color), B(p.Color), p.Width, p.Speed, off);
}
void ValOutputMethod(const SAVESTATE* s, int, PWSTR out)
{
    // The first flag set in this order decides, and Vector is what remains when none is set.
    Word(out, Flag(s, OF_Raster)         ? u"Raster"
              : Flag(s, OF_VectorRaster) ? u"VectorRaster"
              : Flag(s, OF_RasterVector) ? u"RasterVector"
                                         : u"Vector");
}
void ValDithering(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {
        {DITHER_NONE, u"None"}, {DITHER_COARSE, u"Coarse"}, {DITHER_DIFFUSION, u"ErrorDiffusion"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_Dithering), u"Fine"));
}
// Fills the format slot of rows whose conditions never return SW_WRITE: the unnumbered
// UserPaperSize, Density and RasterLine.
void ValNone(const SAVESTATE*, int, PWSTR out) { out[0] = 0; }
void ValCompression(const SAVESTATE* s, int, PWSTR out)
{
    Word(out, Get(s, KS_Compression) == 2 ? u"Korvanta" : u"PCX");
}
void ValVectorColor(const SAVESTATE* s, int, PWSTR out)
{
    Word(out, Flag(s, OF_Halftone) ? u"Halftone" : u"Monochrome");
}
void ValWideLine(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_WideLine)); }
void ValUserHatching(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Get(s, KS_UserHatching) != 0); }
void ValLineShading(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Flag(s, OF_LineShading)); }
// Printed as unsigned, so a stored -1 would appear as 4294967295.
void ValTTResolution(const SAVESTATE* s, int, PWSTR out) { wsprintfW(out, u"%u", (UINT)Get(s, KS_TTResolution)); }
void ValDriverUses(const SAVESTATE* s, int, PWSTR out) { Word(out, Get(s, KS_DriverUses) ? u"CAD/TEXT" : u"PHOTO/CG"); }
void ValRasterUseMem(const SAVESTATE* s, int, PWSTR out)
{
    // The size is two to the power of the code, from 2 for 4MB to 6 for 64MB; any other code gives
    // 2MB.
    static const CODEWORD w[] = {{6, u"64MB"}, {5, u"32MB"}, {4, u"16MB"}, {3, u"8MB"}, {2, u"4MB"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_RasterUseMem), u"2MB"));
}
void ValMonoBmpColor(const SAVESTATE* s, int, PWSTR out)
{
    // Seven numbers result: the mode, then red, green and blue of the first colour, then of the
    // second.
    const COLORREF a = (COLORREF)Get(s, KS_MonoBmpColor0), b = (COLORREF)Get(s, KS_MonoBmpColor1);
    wsprintfW(out, u"%d,%d,%d,%d,%d,%d,%d", (int)Get(s, KS_MonoBmpMode), R(a), G(a), B(a), R(b), G(b), B(b));
}
void ValOutputMode(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{1, u"Print"}, {2, u"Cut"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_OutputMode), u"PrintAndCut"));
}
void ValRegistrationMark(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Get(s, KS_RegistrationMark) != 0); }
void ValAlignMark(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Get(s, KS_AlignRegistrationMark) != 0); }
void ValColorAdjustMode(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{2, u"ColorAdjustICC"}, {3, u"NotColorAdjust"}, {4, u"ColorAdjustBitmap"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_ColorAdjustMode), u"ColorAdjustDriver"));
}
void ValIccName(const SAVESTATE* s, int, PWSTR out) { FmtTextField(out, s, KT_IccProfileName); }
void ValIccFileSel(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Get(s, KS_IccFileSel) != 0); }
void ValSolvane(const SAVESTATE* s, int, PWSTR out) { FmtTextField(out, s, KT_SolvaneQuality); }
void ValInkName(const SAVESTATE* s, int, PWSTR out) { FmtTextField(out, s, KT_InkTypeName); }
void ValInkNum(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_InkType)); }
// Derived from KS_ColorAdjustMode, where 3 is the code ValColorAdjustMode writes as a word; the
// two keys serve different colour classes.
void ValNotColorAdjust(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Get(s, KS_ColorAdjustMode) == 3); }
void ValMediaType(const SAVESTATE* s, int, PWSTR out)
{
    static const CODEWORD w[] = {{1, u"PhotoGloss"}, {2, u"PhotoSemiGloss"}};
    Word(out, CodeWord(CODEWORDS(w), Get(s, KS_MediaType), u"PremiumMat"));
}
// KS_InkType is written as a word here but as a plain number by ValInkNum, whose key is for family
// 19.
void ValInkType(const SAVESTATE* s, int, PWSTR out) { Word(out, Get(s, KS_InkType) == 1 ? u"GA" : u"GS"); }
void ValTableSel(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Get(s, KS_ColorTableFileSel) != 0); }
void ValTableName(const SAVESTATE* s, int, PWSTR out) { FmtTextField(out, s, KT_ColorTableFileName); }
void ValPrintPass(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_PrintPass)); }
void ValBlackPrint(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_BlackPrint)); }
void ValBlackIntensity(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_BlackIntensity)); }
void ValBrightness(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_Brightness)); }
void ValContrast(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_Contrast)); }
void ValLightness(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_Lightness)); }
void ValSaturation(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_Saturation)); }
void ValColorDetail(const SAVESTATE* s, int i, PWSTR out)
{
    BYTE curve[KV_SETTING_COLOR_POINTS];
    std::memset(curve, 0, sizeof curve);
    // The run is flat: the quotient selects the curve and the remainder the point in it. KeyName
    // splits the index in the same way, and the two must stay in step or values land under the
    // wrong names. The curve is fetched again for each point.
    KvGetToneCurve(s->ctx, i / KV_SETTING_COLOR_POINTS, curve);
    const BYTE v = curve[i % KV_SETTING_COLOR_POINTS];
    // This byte value marks a point that is not set, so it is written as a word and not as a
    // number.
    if (v == KV_SETTING_NO_POINT)
        Word(out, u"COLDTLSET_NO");
    else
        FmtNumber(out, v);
}
void ValCutLineColor(const SAVESTATE* s, int, PWSTR out)
{
    const COLORREF c = (COLORREF)Get(s, KS_CutLineColor);
    wsprintfW(out, u"%d,%d,%d", R(c), G(c), B(c));
}
void ValCutLineType(const SAVESTATE* s, int, PWSTR out)
{
    // The five lowest bits are written as separate 0 or 1 fields, lowest first: 5 gives
    // "1,0,1,0,0". Higher bits are ignored.
    const LONG t = Get(s, KS_CutLineType);
    wsprintfW(out, u"%d,%d,%d,%d,%d", (int)(t & 1), (int)((t >> 1) & 1), (int)((t >> 2) & 1), (int)((t >> 3) & 1),
              (int)((t >> 4) & 1));
}
void ValCutLinePitch(const SAVESTATE* s, int, PWSTR out) { FmtFour(out, s, KS_CutLinePitch); }
void ValCutLineWidth(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_CutLineWidth)); }
void ValCutLineRange(const SAVESTATE* s, int, PWSTR out) { FmtNumber(out, Get(s, KS_CutLineRange)); }
void ValStepPass(const SAVESTATE* s, int, PWSTR out)
{
    // Tenths of a millimetre: 0 gives 0.0mm, 7 gives 0.7mm and 10 gives 1.0mm. A value of 1, and
    // anything out of range, ends up as 0.1mm.
    const LONG v = Get(s, KS_StepPass);
    if (v == 0 || (v >= 2 && v <= 9))
        wsprintfW(out, u"0.%dmm", (int)v);
    else if (v == 10)
        Word(out, u"1.0mm");
    else
        Word(out, u"0.1mm");
}
void ValCutLineDraw(const SAVESTATE* s, int, PWSTR out) { TrueFalse(out, Get(s, KS_CutLineDraw) != 0); }
void ValCutUser(const SAVESTATE* s, int, PWSTR out)
{
    const LONG v = Get(s, KS_CutUser);
    // Only 2 to 4 pass through; everything else, 0 and negative numbers included, is written as 1.
    FmtNumber(out, v >= 2 && v <= 4 ? v : 1);
}
void ValDottedLine(const SAVESTATE* s, int, PWSTR out)
{
    const LONG v = Get(s, KS_DottedLine);
    // Numbers 1 to 10 are written as they are, and anything outside that range as OFF.
    if (v >= 1 && v <= 10)
        FmtNumber(out, v);
    else
        Word(out, u"OFF");
}
int CondDottedLine(const SAVESTATE* s) { return WriteIf(s->family == 19); }

// The keys in file order.
const SAVEKEY kSaveKeys[] = {
    {u"DeviceName", 1, 0, Always, ValDeviceName},
    {u"Version", 1, 0, Always, ValVersion},
    {u"PlotterType", 1, 0, CondPlotterType, ValPlotterType},
    {u"PaperSource", 1, 0, CondPaperSource, ValPaperSource},
    {u"OutputSource", 1, 0, CondOutputSource, ValOutputSource},
    {u"PaperSize", 1, 0, Always, ValPaperSize},
    {u"ImageableArea", 1, 0, Always, ValImageableArea},
    {u"UserPaperSize", 1, 0, Never, ValNone},
    {u"UserPaperSize%d", KV_USER_PAPERS, 1, Always, ValUserPaper},
    {u"AppPaperSize", 1, 0, Always, ValAppPaper},
    {u"PaperMargin", 1, 0, CondPaperMargin, ValPaperMargin},
    {u"Orientation", 1, 0, Always, ValOrientation},
    {u"Unit", 1, 0, Always, ValUnit},
    {u"OriginOffset", 1, 0, Always, ValOriginOffset},
    {u"OffsetPoint", 1, 0, Always, ValOffsetPoint},
    {u"Copies", 1, 0, CondCopies, ValCopies},
    {u"Feed", 1, 0, CondFeed, ValFeed},
    {u"FeedLength", 1, 0, CondFeedLength, ValFeedLength},
    {u"CutLine", 1, 0, CondCutLine, ValCutLine},
    {u"PaperCut", 1, 0, CondPaperCut, ValPaperCut},
    {u"Layout", 1, 0, CondLayout, ValLayout},
    {u"TrueType", 1, 0, Always, ValTrueType},
    {u"FontCode", 1, 0, Always, ValFontCode},
    {u"Scale", 1, 0, Always, ValScale},
    {u"Resolution", 1, 0, Always, ValResolution},
    {u"Clipping", 1, 0, CondClipping, ValClipping},
    {u"Binary", 1, 0, CondBinary, ValBinary},
    {u"Priority", 1, 0, CondPriority, ValPriority},
    {u"Rotate", 1, 0, Always, ValRotate},
    {u"LongPlot", 1, 0, Always, ValLongPlot},
    {u"PrintQuality", 1, 0, CondQuality, ValPrintQuality},
    {u"PrintMethod", 1, 0, CondQuality, ValPrintMethod},
    {u"PlotMode", 1, 0, CondFam2122, ValPlotMode},
    {u"CutterMode", 1, 0, CondFam2122, ValCutterMode},
    {u"DryTime", 1, 0, CondDryTime, ValDryTime},
    {u"Media_Type", 1, 0, CondMedia10, ValMediaType10},
    {u"CutType", 1, 0, CondMedia10, ValCutType},
    {u"DryingTime", 1, 0, CondDryingTime, ValDryingTime},
    {u"SaveMedia", 1, 0, CondPrintCut, ValSaveMedia},
    {u"FeedMode", 1, 0, CondFam19, ValFeedMode},
    {u"LineScale", 1, 0, Always, ValLineScale},
    {u"LineType", 1, 0, CondVectorPens, ValLineType},
    {u"DefaultPen", 1, 0, CondVectorPens, ValDefaultPen},
    {u"DefaultPenWidth", 1, 0, CondVectorPens, ValDefaultPenWidth},
    {u"CutterPen", 1, 0, CondCutterPen, ValCutterPen},
    {u"ColorRange", 1, 0, Always, ValColorRange},
    {u"AdjustWidth", 1, 0, CondVectorPens, ValAdjustWidth},
    {u"Pen%d", KV_MAX_PENS, 1, CondPen, ValPen},
    {u"OutputMethod", 1, 0, CondRaster, ValOutputMethod},
    {u"Dithering", 1, 0, CondRaster, ValDithering},
    {u"Density", 1, 0, CondDensity, ValNone},
    {u"Compression", 1, 0, CondCompression, ValCompression},
    {u"VectorColor", 1, 0, CondRaster, ValVectorColor},
    {u"WideLine", 1, 0, CondRaster, ValWideLine},
    {u"UserHatching", 1, 0, CondUserHatching, ValUserHatching},
    {u"LineShading", 1, 0, CondMedia10, ValLineShading},
    {u"TTResolution", 1, 0, Always, ValTTResolution},
    {u"DriverUses", 1, 0, CondColor, ValDriverUses},
    {u"RasterUseMem", 1, 0, CondColor, ValRasterUseMem},
    {u"MonoBmpColor", 1, 0, CondColor, ValMonoBmpColor},
    {u"OutputMode", 1, 0, CondPrintCut, ValOutputMode},
    {u"RegistrationMark", 1, 0, CondPrintCut, ValRegistrationMark},
    {u"AlignRegistrationMark", 1, 0, CondFam20, ValAlignMark},
    {u"ColorAdjustMode", 1, 0, CondIccKeys, ValColorAdjustMode},
    {u"ICC ProfileName", 1, 0, CondIccKeys, ValIccName},
    {u"IccFileSel", 1, 0, CondIccKeys, ValIccFileSel},
    {u"SolvaneQuality", 1, 0, CondSolvane, ValSolvane},
    {u"InkTypeName", 1, 0, CondInkName, ValInkName},
    {u"InkTypeNum", 1, 0, CondInkName, ValInkNum},
    {u"NotColorAdjust", 1, 0, CondNotColorAdjust, ValNotColorAdjust},
    {u"MediaType", 1, 0, CondMediaType, ValMediaType},
    {u"InkType", 1, 0, CondMediaType, ValInkType},
    {u"ColorTableFileSel", 1, 0, CondNot1519, ValTableSel},
    {u"ColorTableFileName", 1, 0, CondNot1519, ValTableName},
    {u"PrintPass", 1, 0, CondPrintPass, ValPrintPass},
    {u"BlackPrint", 1, 0, CondNot1519, ValBlackPrint},
    {u"BlackIntensity", 1, 0, CondNot1519, ValBlackIntensity},
    {u"Brightness", 1, 0, CondColor, ValBrightness},
    {u"Contrast", 1, 0, CondColor, ValContrast},
    {u"Lightness", 1, 0, CondColor, ValLightness},
    {u"Saturation", 1, 0, CondSaturation, ValSaturation},
    {u"ColorDetail_%s%d", KV_TONE_CURVES* KV_SETTING_COLOR_POINTS, 0, CondColorDetail, ValColorDetail},
    {u"CutLineColor", 1, 0, CondPrintCut, ValCutLineColor},
    {u"CutLineType", 1, 0, CondPrintCut, ValCutLineType},
    {u"CutLinePitch", 1, 0, CondPrintCut, ValCutLinePitch},
    {u"CutLineWidth", 1, 0, CondPrintCut, ValCutLineWidth},
    {u"CutLineRange", 1, 0, CondPrintCut, ValCutLineRange},
    {u"StepPass", 1, 0, CondPrintCut, ValStepPass},
    {u"RasterLine", 1, 0, CondRasterLine, ValNone},
    {u"CutLineDraw", 1, 0, CondPrintCut, ValCutLineDraw},
    {u"CutUser", 1, 0, CondPrintCut, ValCutUser},
    {u"DottedLine", 1, 0, CondDottedLine, ValDottedLine},
};

// The order has to match the curve numbers given to KvGetToneCurve, since the same quotient picks
// the letter and the curve.
const WCHAR* const kPlates[KV_TONE_CURVES] = {u"K", u"C", u"M", u"Y"};

// The name of key i of a run.
void KeyName(const SAVEKEY* k, int i, PWSTR out)
{
    // A single name is copied without formatting and must fit the caller's 64-character key
    // buffer. The tone curve run is recognised by its format routine: point 3 of the second curve
    // gives ColorDetail_C15, as points are named in steps of 5.
    if (k->count == 1)
        PutText(out, k->key);
    else if (k->format == ValColorDetail)
        wsprintfW(out, k->key, kPlates[i / KV_SETTING_COLOR_POINTS], (i % KV_SETTING_COLOR_POINTS) * 5);
    else
        wsprintfW(out, k->key, k->first + i);
}

}  // namespace

BOOL SaveSettingsFile(const KV_PAGECTX* ctx, PCWSTR pwstrPath, const KV_SETTING_DIALECT* dialect)
{
    // The cast turns a negative family into a very large number, so the single upper bound test
    // that follows catches it too.
    SAVESTATE s = {ctx, dialect, (DWORD)KvGet(ctx, KS_DeviceFamily), KvDeviceInfo(ctx)};
    // An unknown family fails each membership test, so keys tied to a set are deleted, while
    // negated conditions such as those for Feed and Clipping still write theirs.
    if (s.family > FAMILY_MAX) s.family = FAMILY_MAX + 1;  // no family set holds it
    BOOL result = FALSE;
    WCHAR key[64], value[KV_SETTING_VALUE_CHARS];
    // Table order matters for a new file, because the profile call adds keys it does not find at
    // the end of the section.
    for (const SAVEKEY& k : kSaveKeys) {
        const int action = k.cond(&s);
        if (action == SW_UNTOUCHED) continue;
        // The pen run is recognised by its format routine, since the number of its keys to write
        // depends on the device as well as on the table.
        if (k.format == ValPen) {
            const int n = KvPenCount(ctx);
            // Clears pens left by an earlier save with a larger count: going from 8 pens to 4,
            // Pen5 to Pen8 would otherwise stay in the file.
            for (int i = 0; i < k.count; i++) {  // every pen key deleted, then the pens in use written
                KeyName(&k, i, key);
                result = WritePrivateProfileStringW(KV_SETTING_SECTION, key, nullptr, pwstrPath);
            }
            // Bounded by both counts, so a device that reports more pens than the table allows is
            // cut at KV_MAX_PENS, and one with no pens ends up with no pen keys.
            for (int i = 0; i < n && i < k.count; i++) {
                KeyName(&k, i, key);
                ValPen(&s, i, value);
                result = WritePrivateProfileStringW(KV_SETTING_SECTION, key, value, pwstrPath);
            }
            continue;
        }
        for (int i = 0; i < k.count; i++) {
            KeyName(&k, i, key);
            // On deletion the buffer keeps the previous key's text, so the call below must pass
            // null and not the buffer.
            if (action == SW_WRITE) k.format(&s, k.count == 1 ? 0 : i, value);
            result =
                WritePrivateProfileStringW(KV_SETTING_SECTION, key, action == SW_WRITE ? value : nullptr, pwstrPath);
        }
    }
    return result;
}

BOOL SaveConfigurationFile(const DRIVERDEVMODE* pdm, PCWSTR pwstrPath)
{
    // Refuses null arguments before anything in the file is touched.
    if (!pdm || !pwstrPath) return FALSE;
    // Zero-initialised so that context fields not set below start out as zero or null.
    KV_PAGECTX ctx = {};
    // The cast drops const to fit the context, so routines called during a save must treat the
    // record as read-only.
    ctx.pRecord = (void*)pdm;
    ctx.pLayout = &NtLayout;
    ctx.pIdMap = &NtIdMap;
    return SaveSettingsFile(&ctx, pwstrPath, &NtSettingDialect);
}
