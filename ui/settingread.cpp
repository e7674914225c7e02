// The setting file reader: the model check with its aliases, then every key
// that applies to the model, each taken only with an acceptable value, into
// the record behind the settings accessor; LoadConfigurationFile runs it on a
// sheet's record with the refusal message and the sanitiser.
#include <cstring>

#include "lib/forms.h"
#include "lib/kvstring.h"
#include "lib/kvsys.h"
#include "lib/modeldb.h"
#include "lib/sanitize.h"
#include "platform/nt/profile.h"
#include "platform/nt/ui_help.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_strings.h"
#include "ui/settingfile.h"
#include "ui/uidll.h"
#include "ui/units.h"

namespace {

// One bit per family, so sets join with | and a membership test is a single AND. The shift is
// defined only for numbers below 32, which is why LoadSettingsFile caps the family before any
// test.
#define FAM(f) (1u << (f))
const DWORD kFamFeedLength = FAM(0) | FAM(1) | FAM(5) | FAM(17);
const DWORD kFamPenless = FAM(2) | FAM(3) | FAM(21) | FAM(22);
const DWORD kFamCopies = kFamPenless | FAM(4) | FAM(7) | FAM(9) | FAM(10) | FAM(16);
const DWORD kFamNoFeed = FAM(7) | FAM(16) | FAM(19) | FAM(20);
const DWORD kFamPaperCut = kFamPenless | FAM(4) | FAM(6) | FAM(9) | FAM(20);
const DWORD kFamQuality = FAM(4) | FAM(6) | FAM(7) | FAM(9) | FAM(10) | FAM(15) | FAM(16) | FAM(19) | FAM(20);
const DWORD kFamColorBlock = FAM(4) | FAM(6) | FAM(7) | FAM(9) | FAM(10) | FAM(15) | FAM(16) | FAM(19);
const DWORD kFamMedia10 = FAM(10) | FAM(16);
const DWORD kFamPrintCut = FAM(19) | FAM(20);

#define KV_MAX_RESOLUTION 32767  // dmPrintQuality is 16-bit and divides the line-pitch bounds
#define KV_LINE_PITCH_MAX 8191
#define KV_NAME_CHARS_MAX 31  // user size and ink names

// Names a file may carry for a record of other models.
struct MODELALIAS {
    PCWSTR fileName;
    // Used only when forModel is null; the rows that name a model carry 0 here.
    DWORD families;   // accepted for these families, or
    PCWSTR forModel;  // for this model
};
const MODELALIAS kAliases[] = {
    {u"Korvanta Plotter(Pen)", FAM(0) | FAM(17), nullptr}, {u"Korvanta Plotter(Cutting)", FAM(1), nullptr},
    {u"Korvanta Plotter(Penless)", FAM(2), nullptr},       {u"Korvanta Plotter(Penless-SO)", FAM(3), nullptr},
    {u"Korvanta Spindrel", FAM(4) | FAM(9), nullptr},      {u"Korvanta HV4837", 0, u"Korvanta HV2962/1920"},
    {u"Korvanta BR5831", 0, u"Korvanta BR5831/5923"},      {u"Korvanta QH8691", 0, u"Korvanta QH7773"},
    {u"Korvanta QR6835-93A", 0, u"Korvanta QR4575-93"},    {u"Korvanta WM2371", 0, u"Korvanta WM2371/2131"},
    {u"Korvanta BK5126", 0, u"Korvanta BK5126/7571"},      {u"Korvanta NK1747", 0, u"Korvanta NK6957"},
};

// One load.
struct LOADSTATE {
    KV_PAGECTX* ctx;
    PCWSTR path;
    const KV_SETTING_DIALECT* dialect;
    DWORD family;
    const DEVICE_INFO* row;
    // Every Read overwrites this buffer, and the number cursor walks through it. A key's words and
    // numbers must therefore be used up before the next Read.
    WCHAR v[KV_SETTING_VALUE_CHARS];  // the value of the last key read
    KV_SPLIT split;                   // the number cursor, local to the load
};

// A {word, value} list.
struct WORDCODE {
    PCWSTR word;
    LONG value;
};
// Expands to two arguments, the list and its length. It needs a real array in scope, since a
// pointer would give a wrong count.
#define WORDS(list) list, (int)(sizeof list / sizeof list[0])

BOOL In(const LOADSTATE* s, DWORD set) { return (set & FAM(s->family)) != 0; }
BOOL Flag(const LOADSTATE* s, DWORD bit) { return KvFlag(s->ctx, bit); }
void SetFlag(LOADSTATE* s, DWORD bit, BOOL on) { KvSetFlag(s->ctx, bit, on); }
LONG Get(const LOADSTATE* s, int setting, int index = 0) { return KvGet(s->ctx, setting, index); }
void Set(LOADSTATE* s, int setting, LONG v, int index = 0) { KvSet(s->ctx, setting, v, index); }

// Reads a key into s->v; FALSE when it is missing.
BOOL Read(LOADSTATE* s, PCWSTR key)
{
    // A missing key leaves the default text in s->v, which is how the next line detects it; a file
    // value equal to that text counts as missing too. Longer values are cut to 255 characters and
    // the terminator.
    GetPrivateProfileStringW(KV_SETTING_SECTION, key, KV_SETTING_DEFAULT, s->v, KV_SETTING_VALUE_CHARS, s->path);
    return lstrcmpW(s->v, KV_SETTING_DEFAULT) != 0;
}
BOOL Is(const LOADSTATE* s, PCWSTR word) { return lstrcmpiW(s->v, word) == 0; }
// The code of the value's word, or FALSE.
BOOL Lookup(const LOADSTATE* s, const WORDCODE* list, int n, LONG* out)
{
    for (int i = 0; i < n; i++) {
        if (Is(s, list[i].word)) {
            *out = list[i].value;
            return TRUE;
        }
    }
    return FALSE;
}
// Reads a key and stores the code of its word.
void ReadWord(LOADSTATE* s, PCWSTR key, int setting, const WORDCODE* list, int n)
{
    LONG v;
    // A missing key or an unknown word leaves the field as the record had it.
    if (Read(s, key) && Lookup(s, list, n, &v)) Set(s, setting, v);
}
// "True"/"False" into an option bit.
void ReadBit(LOADSTATE* s, PCWSTR key, DWORD bit)
{
    // The result can be ignored: a missing key leaves the default text in s->v, which is neither
    // word, so the bit keeps its state.
    Read(s, key);
    if (Is(s, u"True")) SetFlag(s, bit, TRUE);
    if (Is(s, u"False")) SetFlag(s, bit, FALSE);
}
// "True"/"False" into a field, 1 or 0.
void ReadBool(LOADSTATE* s, PCWSTR key, int setting)
{
    Read(s, key);
    if (Is(s, u"True")) Set(s, setting, 1);
    if (Is(s, u"False")) Set(s, setting, 0);
}
// The first number of the value (a new split); FALSE when none.
BOOL First(LOADSTATE* s, LONG* out) { return StrToLong(&s->split, s->v, out); }
// A null lpStart means the split has no more text. The test comes first because a null text
// argument asks StrToLong to go on from the cursor.
BOOL Next(LOADSTATE* s, LONG* out) { return s->split.lpStart && StrToLong(&s->split, nullptr, out); }
// Reads a key holding one number within [lo, hi] into a field.
void ReadRange(LOADSTATE* s, PCWSTR key, int setting, LONG lo, LONG hi)
{
    LONG v;
    // A number out of range is dropped, not clamped: "Scale" 500 against 25 to 400 leaves the old
    // scale in place.
    if (Read(s, key) && First(s, &v) && v >= lo && v <= hi) Set(s, setting, v);
}
// n numbers within [lo, hi] into an array field, all or nothing.
void ReadArray(LOADSTATE* s, PCWSTR key, int setting, int n, LONG lo, LONG hi)
{
    if (!Read(s, key)) return;
    // Room for four numbers, so n must not exceed 4. They are gathered here first, so that a bad
    // third number can't leave the first two stored.
    LONG v[4];
    for (int i = 0; i < n; i++) {
        if (!(i == 0 ? First(s, &v[i]) : Next(s, &v[i])) || v[i] < lo || v[i] > hi) return;
    }
    for (int i = 0; i < n; i++) Set(s, setting, v[i], i);
}
// A text into a field unless missing.
void ReadText(LOADSTATE* s, PCWSTR key, int text)
{
    if (Read(s, key)) KvSetText(s->ctx, text, s->v);
}

BOOL ModelAccepted(LOADSTATE* s)
{
    // A file without a model name is refused. The names below are compared with case, unlike the
    // setting words, which Is compares without it.
    if (!Read(s, u"DeviceName")) return FALSE;
    WCHAR own[CCHDEVICENAME];
    KvGetText(s->ctx, KT_DeviceName, own, CCHDEVICENAME);
    if (lstrcmpW(s->v, own) == 0) return TRUE;
    for (const MODELALIAS& a : kAliases) {
        if (lstrcmpW(s->v, a.fileName) != 0) continue;
        // A row with forModel fits that one model, otherwise any model of its families. "Korvanta
        // HV4837" loads only into a record named "Korvanta HV2962/1920", while "Korvanta Spindrel"
        // loads into families 4 and 9.
        if (a.forModel ? lstrcmpW(own, a.forModel) == 0 : In(s, a.families)) return TRUE;
    }
    return FALSE;
}

void ReadPaper(LOADSTATE* s)
{
    if (s->row->PaperFeedClass != 0 && s->row->PaperFeedClass != 2 && Read(s, u"PaperSource")) {
        static const WORDCODE penless[] = {
            {u"Plotter", SOURCE_PLOTTER}, {u"A-Roll", SOURCE_AROLL}, {u"B-Roll", SOURCE_BROLL}, {u"Auto", SOURCE_AUTO}};
        static const WORDCODE other[] = {{u"Roll", SOURCE_ROLL}, {u"Cut", SOURCE_CUT}, {u"Takeup", SOURCE_TAKEUP}};
        LONG v;
        // The penless families have their own source words, so "Roll" means nothing to them and
        // "A-Roll" nothing to the others.
        if (In(s, kFamPenless) ? Lookup(s, WORDS(penless), &v) : Lookup(s, WORDS(other), &v)) {
            // "Takeup" is a known word, but it is stored only for feed class 4; with another class
            // the record keeps its source.
            if (v != SOURCE_TAKEUP || s->row->PaperFeedClass == 4) Set(s, KS_PaperSource, v);
        }
    }
    if (s->row->PaperFeedClass == 1 && In(s, kFamPenless)) {
        static const WORDCODE w[] = {
            {u"Plotter", SOURCE_PLOTTER}, {u"A-Roll", SOURCE_AROLL}, {u"B-Roll", SOURCE_BROLL}, {u"Auto", SOURCE_AUTO}};
        ReadWord(s, u"OutputSource", KS_OutputSource, WORDS(w));
    }
    static const WORDCODE orient[] = {{u"Portrait", DMORIENT_PORTRAIT}, {u"Landscape", DMORIENT_LANDSCAPE}};
    ReadWord(s, u"Orientation", KS_dmOrientation, WORDS(orient));
    // Penless models take the margin only when the record has the select bit; the other families
    // take it without that condition.
    if (!In(s, kFamPenless) || Flag(s, OF_PaperMarginSelect)) {
        static const WORDCODE w[] = {{u"Normal", 0}, {u"Enhance", 1}, {u"No", 2}};
        ReadWord(s, u"PaperMargin", KS_PaperMargin, WORDS(w));
    }
    // The bound is inclusive because the slot after the numbered user sizes, KV_USER_APP, holds
    // the application's size under a key of its own. Slot 0 reads "UserPaperSize1".
    for (int i = 0; i <= KV_USER_APP; i++) {
        WCHAR key[32];
        if (i < KV_USER_APP)
            wsprintfW(key, u"UserPaperSize%d", i + 1);
        else
            CopyStringW(key, u"AppPaperSize", 32);
        if (!Read(s, key)) continue;
        // The name runs up to the first comma, so it can't contain one. "Sheet,500,700" gives the
        // name "Sheet", width 500 and length 700; without a comma, or with a size below 1, the
        // slot keeps its old content.
        const WCHAR* comma = s->v;
        while (*comma && *comma != u',') comma++;
        const size_t n = (size_t)(comma - s->v);
        LONG w, l;
        if (!*comma || n > KV_NAME_CHARS_MAX || !StrToLong(&s->split, comma + 1, &w) || !Next(s, &l) || w < 1 || l < 1)
            continue;
        USERPAPER up;
        // The copy below brings no terminator; the cleared structure supplies it.
        std::memset(&up, 0, sizeof up);
        std::memcpy(up.Name, s->v, n * sizeof(WCHAR));
        up.Width = w;
        up.Length = l;
        KvSetUserPaper(s->ctx, i, &up);
    }
    // This has to follow the user sizes, because the name may be that of a size just stored above.
    if (Read(s, u"PaperSize")) {
        const PAPERENTRY* free = nullptr;
        PCWSTR match = nullptr;
        USERPAPER up;
        DWORD cForms = 0;
        PAPERENTRY* forms = GetDatabaseForms(&cForms, KvFormClass(s->ctx));
        // The form list may be null, hence the test in both loops. The application entry is
        // skipped by name since it stands for the user sizes, which are searched separately.
        for (DWORD i = 0; forms && i < cForms && !match; i++) {
            if (PAPER_KEY_CODE(forms[i].Key) == PAPER_FREE_SIZE) free = &forms[i];
            if (PAPER_KEY_CODE(forms[i].Key) == PAPER_APPLICATION) continue;
            if (lstrcmpiW(forms[i].FormName, s->v) == 0) match = forms[i].FormName;
        }
        BOOL hasUser = FALSE;
        for (DWORD i = 0; forms && i < cForms; i++) hasUser |= PAPER_KEY_CODE(forms[i].Key) == PAPER_APPLICATION;
        WCHAR userName[KV_USERPAPER_NAME_CHARS];
        // User sizes count only when the class's forms include the application entry, and only
        // when no form has the name, so a form wins over a user size of the same name.
        for (int i = 0; hasUser && !match && i <= KV_USER_APP; i++) {
            if (KvGetUserPaper(s->ctx, i, &up)) {
                // match will point into this buffer, which is declared outside the loop so that it
                // is still alive when the form name is set.
                CopyStringW(userName, up.Name, KV_USERPAPER_NAME_CHARS);
                if (lstrcmpiW(userName, s->v) == 0) match = userName;
            }
        }
        // The free size is recognised by this fixed word and stored under the form's own name
        // where the list has one. A name that fits nothing leaves both the form and the flag
        // alone.
        if (lstrcmpiW(s->v, u"Free Size") == 0) {
            SetFlag(s, OF_FreeSizeForm, TRUE);
            KvSetText(s->ctx, KT_FormName, free ? free->FormName : u"Free Size");
        } else if (match) {
            SetFlag(s, OF_FreeSizeForm, FALSE);
            KvSetText(s->ctx, KT_FormName, match);
        }
        // Freed only now, since free and match may point into the array.
        KvFreeMem(forms);
    }
    ReadArray(s, u"ImageableArea", KS_ImageableArea, 2, 1, 0x7FFFFFFF);
}

void SetFormSizeNow(LOADSTATE* s)
{
    WCHAR name[CCHFORMNAME];
    // Applies the form name already in the record again, so that the sizes follow from it. The
    // load needs this once before the offset check in ReadPlacement and once more at its end.
    KvGetText(s->ctx, KT_FormName, name, CCHFORMNAME);
    KvSetFormSize(s->ctx, name);
}

void ReadPlacement(LOADSTATE* s)
{
    ReadBit(s, u"OriginOffset", OF_OriginOffset);
    LONG x, y;
    if (Read(s, u"OffsetPoint") && First(s, &x) && Next(s, &y)) {
        // The printable area holds left, top, right, bottom, with top above bottom. For 100, 2900,
        // 2000, 100 the width is 1900 and the height 2800.
        const LONG w = Get(s, KS_PrintableArea, 2) - Get(s, KS_PrintableArea, 0);
        const LONG h = Get(s, KS_PrintableArea, 1) - Get(s, KS_PrintableArea, 3);
        // Widened before the negation, because the lowest LONG has no positive counterpart. Either
        // sign may reach the full width or height.
        const BOOL inside = (x < 0 ? -(long long)x : x) <= w && (y < 0 ? -(long long)y : y) <= h;
        // One coordinate outside resets both: with a width of 1900, "1901,50" is stored as 0,0 and
        // not as 0,50.
        Set(s, KS_OffsetPoint, inside ? x : 0, 0);
        Set(s, KS_OffsetPoint, inside ? y : 0, 1);
    }
    if (In(s, kFamCopies)) ReadRange(s, u"Copies", KS_dmCopies, 1, 99);
    if (!In(s, kFamNoFeed) && Read(s, u"Feed")) {
        // Two bits hold three states: none set, Feed alone for a page, both for a free length.
        // "Free" on a family without a feed length changes nothing.
        if (Is(s, u"None")) {
            SetFlag(s, OF_Feed | OF_FreeFeed, FALSE);
        } else if (Is(s, u"Page")) {
            SetFlag(s, OF_Feed, TRUE);
            SetFlag(s, OF_FreeFeed, FALSE);
        } else if (Is(s, u"Free") && In(s, kFamFeedLength)) {
            SetFlag(s, OF_Feed | OF_FreeFeed, TRUE);
        }
    }
    if (In(s, kFamFeedLength)) {
        // LongFeed is taken as the record has it, since no key read here sets that bit; the file
        // can't raise its own limit.
        const LONG limit = s->dialect->bLongFeedLimit && Flag(s, OF_LongFeed) ? KV_PAGE_LIMIT_LONGFEED : KV_PAGE_LIMIT;
        ReadRange(s, u"FeedLength", KS_FeedLength, 1, limit);
    }
    if (s->row->PaperFeedClass == 3) ReadBit(s, u"CutLine", OF_CutLine);
    if (In(s, kFamPaperCut)) ReadBit(s, u"PaperCut", OF_PaperCut);
    if (In(s, kFamPenless)) ReadBit(s, u"Layout", OF_Layout);
}

void ReadOutput(LOADSTATE* s)
{
    if (s->family != 1 && Read(s, u"TrueType")) {
        const DWORD all = OF_TrueTypeRaster | OF_TrueTypeOutline | OF_TrueTypeFilled;
        // All bits set marks a word that isn't acceptable. Zero can't do so, because it is the
        // valid result for "Plotter".
        DWORD set = 0xFFFFFFFF;
        if (Is(s, u"Plotter")) set = 0;
        if (Is(s, u"Outline")) set = OF_TrueTypeOutline;
        // Some words depend on the family: 0 and 5 take neither "TrueType" nor "Raster", and 17
        // doesn't take "Raster". A refused word keeps the old mode.
        if (Is(s, u"TrueType") && s->family != 0 && s->family != 5) set = OF_TrueTypeFilled;
        if (Is(s, u"Raster") && s->family != 0 && s->family != 5 && s->family != 17) set = OF_TrueTypeRaster;
        if (set != 0xFFFFFFFF) {
            // Clearing all three bits before setting one keeps the modes exclusive.
            SetFlag(s, all, FALSE);
            if (set) SetFlag(s, set, TRUE);
        }
    }
    ReadRange(s, u"FontCode", KS_FontCode, 0, 1000);
    ReadRange(s, u"Scale", KS_Scale, 25, 400);
    // Any dpi in the range passes; it isn't compared with the layout's resolution rows here.
    ReadRange(s, u"Resolution", KS_dmPrintQuality, 1, KV_MAX_RESOLUTION);
    if (!In(s, kFamQuality)) ReadBit(s, u"Clipping", OF_Clipping);
    if (s->row->BinaryClass > 1) ReadBit(s, u"Binary", OF_Binary);
    if (s->dialect->bPriorityKey) ReadBit(s, u"Priority", OF_Priority);
    static const WORDCODE rot[] = {{u"0", 0}, {u"90", 90}, {u"180", 180}, {u"270", 270}};
    ReadWord(s, u"Rotate", KS_Rotate, WORDS(rot));
    if (s->row->LongPlotClass != 0) ReadBit(s, u"LongPlot", OF_LongPlot);
    if (In(s, kFamQuality)) {
        static const WORDCODE pjl[] = {
            {u"Draft", 0}, {u"Normal", 1}, {u"Enhanced", 2}, {u"HighResolution", 3}, {u"Plotter", 4}};
        static const WORDCODE f20[] = {{u"Draft", 0},        {u"Standard", 1},   {u"Enhance3Pass", 2},
                                       {u"Enhance4Pass", 3}, {u"Draft3Pass", 4}, {u"Plotter", 5}};
        static const WORDCODE ink[] = {{u"Draft", 0},    {u"Normal", 1},  {u"Quality", 2},
                                       {u"Enhanced", 3}, {u"Plotter", 4}, {u"User", 5}};
        if (Read(s, u"PrintQuality")) {
            LONG v;
            BOOL ok;
            // The same word has different codes by family, so the list must be chosen first:
            // "Enhanced" is 2 in the first list and 3 in the last. Family 15 stores a number from
            // 1 to 65535, with "Plotter" as 0, and family 9 stores "Quality" as 4, the code of
            // "Plotter".
            if (In(s, FAM(7) | FAM(10) | FAM(16) | FAM(19)))
                ok = Lookup(s, WORDS(pjl), &v);
            else if (s->family == 15)
                ok = Is(s, u"Plotter") ? (v = 0, TRUE) : (First(s, &v) && v >= 1 && v <= 0xFFFF);
            else if (s->family == 20)
                ok = Lookup(s, WORDS(f20), &v);
            else
                ok = Lookup(s, WORDS(ink), &v) && (v != 2 || s->family != 9 || (v = 4, TRUE));
            if (ok) Set(s, KS_PrintQuality, v);
        }
        static const WORDCODE m[] = {{u"Color", 0}, {u"Monochrome1", 1}, {u"Monochrome4", 2}};
        ReadWord(s, u"PrintMethod", KS_PrintMethod, WORDS(m));
    }
    if (In(s, FAM(21) | FAM(22))) {
        static const WORDCODE pm[] = {{u"Normal", 0}, {u"Fine", 1}};
        // PlotMode shares the field of PrintQuality. The two can't collide, because families 21
        // and 22 are not in kFamQuality.
        ReadWord(s, u"PlotMode", KS_PrintQuality, WORDS(pm));
        static const WORDCODE cm[] = {{u"OFF", 0}, {u"ON", 1}, {u"MD1", 2}};
        ReadWord(s, u"CutterMode", KS_CutterMode, WORDS(cm));
    }
    if (In(s, FAM(4) | FAM(6) | FAM(9) | FAM(15) | FAM(20))) ReadRange(s, u"DryTime", KS_DryTime, 0, 3599);
    if (In(s, kFamMedia10)) {
        static const WORDCODE w[] = {{u"Plain", 0}, {u"Coated", 1}, {u"Tracing", 2}, {u"Film", 3}};
        ReadWord(s, u"Media_Type", KS_Media_Type, WORDS(w));
        // Each word writes both bits, so line and cut are never on together after a known word. As
        // this runs after ReadPlacement, it overrides a "CutLine" key read there.
        if (Read(s, u"CutType")) {
            if (Is(s, u"NoCut")) SetFlag(s, OF_CutLine | OF_PaperCut, FALSE);
            if (Is(s, u"CutLine")) {
                SetFlag(s, OF_CutLine, TRUE);
                SetFlag(s, OF_PaperCut, FALSE);
            }
            if (Is(s, u"AutoCut")) {
                SetFlag(s, OF_CutLine, FALSE);
                SetFlag(s, OF_PaperCut, TRUE);
            }
        }
    }
    if (In(s, kFamMedia10 | FAM(19))) {
        static const WORDCODE w[] = {{u"OFF", 0},   {u"Auto", 1},  {u"30Sec", 2},  {u"1Min", 3},
                                     {u"2Min", 4},  {u"5Min", 5},  {u"10Min", 6},  {u"20Min", 7},
                                     {u"30Min", 8}, {u"40Min", 9}, {u"50Min", 10}, {u"60Min", 11}};
        ReadWord(s, u"DryingTime", KS_DryingTime, WORDS(w));
    }
    if (In(s, kFamPrintCut)) ReadBool(s, u"SaveMedia", KS_SaveMedia);
    if (s->family == 19) {
        static const WORDCODE w[] = {{u"OFF", 0}, {u"CutterGuide", 1}, {u"Cut", 2}};
        // Family 19 keeps its feed mode in the field that families 21 and 22 use for the cutter
        // mode, with other words for the codes.
        ReadWord(s, u"FeedMode", KS_CutterMode, WORDS(w));
    }
}

void ReadLines(LOADSTATE* s)
{
    if (Read(s, u"LineScale")) {
        if (Is(s, u"Auto")) {
            // The four manual numbers stay as they are, so only the switch changes.
            Set(s, KS_LineScaleAuto, 1);
        } else {
            LONG v[4];
            BOOL ok = First(s, &v[0]);
            for (int i = 1; ok && i < 4; i++) ok = Next(s, &v[i]);
            // All four must be present and in range before anything is stored. "0,0,9000,0" fails
            // on 9000 and leaves the automatic setting as it was.
            for (int i = 0; ok && i < 4; i++) ok = v[i] >= -KV_LINE_PITCH_MAX && v[i] <= KV_LINE_PITCH_MAX;
            if (ok) {
                Set(s, KS_LineScaleAuto, 0);
                for (int i = 0; i < 4; i++) Set(s, KS_LineScale, v[i], i);
            }
        }
    }
    // With HP-GL/2 on, the line types and the cutter and default pen settings are not read, and
    // the record keeps its own.
    const BOOL vectorPens = !Flag(s, OF_HPGL2);
    if (vectorPens && Read(s, u"LineType")) {
        // Each position has its own range and is stored by itself, unlike in ReadArray. "2,9,5,8"
        // sets the first, third and fourth and leaves the second.
        static const LONG lo[4] = {1, 1, 5, 7}, hi[4] = {4, 4, 6, 8};
        LONG v;
        for (int i = 0; i < 4 && (i == 0 ? First(s, &v) : Next(s, &v)); i++)
            if (v >= lo[i] && v <= hi[i]) Set(s, KS_LineType, v, i);
    }
    LONG v;
    if (vectorPens && Flag(s, OF_CutterPenAvailable) && Read(s, u"CutterPen") && First(s, &v) && v >= 0 && v <= 10) {
        // Zero means no pen: it clears the bit and keeps the stored number. The default pen below
        // works the same way.
        SetFlag(s, OF_CutterPenSet, v != 0);
        if (v) Set(s, KS_CutterPen, v);
    }
    if (vectorPens && Read(s, u"DefaultPen") && First(s, &v) && v >= 0 && v <= 10) {
        SetFlag(s, OF_DefaultPenSet, v != 0);
        if (v) Set(s, KS_DefaultPen, v);
    }
    if (vectorPens) ReadRange(s, u"DefaultPenWidth", KS_DefaultPenWidth, 10, 1000);
    ReadRange(s, u"ColorRange", KS_ColorRange, 0, 255);
    if (vectorPens) ReadBit(s, u"AdjustWidth", OF_AdjustWidth);
}

// The smallest HP-GL/2 pen width of the family, 0.01 mm.
LONG MinHpglWidth(const LOADSTATE* s)
{
    // The sets tested here don't overlap, so their order is free. A width of 5 passes for family
    // 15, whose least is 4, but not for family 7, whose least is 7.
    if (In(s, FAM(7) | FAM(10))) return 7;
    if (s->family == 16) return 3;
    if (s->family == 15) return 4;
    if (In(s, kFamPenless)) return 6;
    if (s->family == 19) return 2;
    return 8;
}

// One pen key into p; FALSE when it is not acceptable.
BOOL ReadPen(LOADSTATE* s, PENENTRY* p)
{
    LONG v;
    if (!First(s, &v)) return FALSE;
    // The mode decides the layout of the value. Here it is an on flag, two colours of three
    // numbers each and a width, eight numbers in all, as in "1,255,0,0,255,255,255,30".
    if (Flag(s, OF_HPGL2)) {
        if (v != 0 && v != 1) return FALSE;
        COLORREF c, o;
        LONG w;
        if (!GetPenColor(&s->split, &c) || !GetPenColor(&s->split, &o) || !Next(s, &w)) return FALSE;
        if (w < MinHpglWidth(s) || w > 1000) return FALSE;
        // The low bit is always set, 2 is added when the second colour is white, and PEN_OFF when
        // the flag was 0. The example with a white second colour gives 3.
        p->PenNumber = 1 | ((o & 0xFFFFFF) == 0xFFFFFF ? 2 : 0) | (v ? 0 : PEN_OFF);
        p->Color = c;
        // In this mode the Speed field carries the second colour, so it must not be read as a
        // speed while HP-GL/2 is on.
        p->Speed = (LONG)o;
        p->Width = w;
        return TRUE;
    }
    // The other layout is pen number, colour, width and speed, then force and quality for family 1
    // alone, then an optional off flag.
    if (v < 1 || v > 10) return FALSE;
    COLORREF c;
    LONG w, speed, force = 0, quality = 0, off = 0;
    if (!GetPenColor(&s->split, &c) || !Next(s, &w) || w < 10 || w > 1000) return FALSE;
    if (!Next(s, &speed) || speed < 0 || speed > 99) return FALSE;
    if (s->family == 1) {
        if (!Next(s, &force) || force < 0 || force > 100 || !Next(s, &quality) || quality < 0 || quality > 10)
            return FALSE;
    }
    // Text left over must be a valid off flag, or the pen is refused; with nothing left the pen is
    // on. "3,255,0,0,30,20,1" is pen 3, red, width 30, speed 20, switched off.
    if (s->split.lpStart) {
        if (!Next(s, &off) || (off != 0 && off != 1)) return FALSE;
    }
    // p is written only after the last check, so a refused key leaves the caller's entry
    // untouched.
    p->PenNumber = (DWORD)v | (off ? PEN_OFF : 0);
    p->Color = c;
    p->Speed = speed;
    p->Width = w;
    p->Force = force;
    p->Quality = quality;
    return TRUE;
}

void ReadPens(LOADSTATE* s)
{
    PENENTRY reset = {0, 0, 0, 30, 0, 0};
    // Every slot is reset first, so that no pen of the old record remains behind the last one
    // loaded.
    for (int i = 0; i < KV_MAX_PENS; i++) KvSetPen(s->ctx, i, &reset);
    int n = 0;
    for (; n < KV_MAX_PENS; n++) {
        WCHAR key[16];
        wsprintfW(key, u"Pen%d", n + 1);
        // A fresh copy per key: the HP-GL/2 branch of ReadPen doesn't set Force and Quality, which
        // would otherwise come from the pen before.
        PENENTRY p = reset;
        // The first missing or refused key ends the list. With Pen1, Pen2 and Pen4 good and Pen3
        // bad, the count is 2 and Pen4 is not read.
        if (!Read(s, key) || !ReadPen(s, &p)) break;
        KvSetPen(s->ctx, n, &p);
    }
    Set(s, KS_PenCount, n);
}

void ReadRaster(LOADSTATE* s)
{
    if (s->row->RasterClass != 0) {
        if (Read(s, u"OutputMethod")) {
            // Zero is the valid result for "Vector", so all bits set stands for an unknown word.
            DWORD bits = 0xFFFFFFFF;
            if (Is(s, u"Vector")) bits = 0;
            if (Is(s, u"Raster")) bits = OF_Raster;
            if (Is(s, u"VectorRaster")) bits = OF_VectorRaster;
            if (Is(s, u"RasterVector")) bits = OF_RasterVector;
            if (bits != 0xFFFFFFFF) {
                // The whole group is cleared first because the mode is one choice out of the
                // group.
                SetFlag(s, OF_RASTER_MODES, FALSE);
                if (bits) SetFlag(s, bits, TRUE);
            }
        }
        static const WORDCODE d[] = {{u"None", DITHER_NONE},
                                     {u"Coarse", DITHER_COARSE},
                                     {u"Fine", DITHER_FINE},
                                     {u"ErrorDiffusion", DITHER_DIFFUSION}};
        ReadWord(s, u"Dithering", KS_Dithering, WORDS(d));
        if (In(s, kFamPenless) && !Flag(s, OF_HPGL2)) {
            static const WORDCODE c[] = {{u"PCX", 1}, {u"Korvanta", 2}};
            ReadWord(s, u"Compression", KS_Compression, WORDS(c));
        }
        if (Read(s, u"VectorColor")) {
            if (Is(s, u"Halftone")) SetFlag(s, OF_Halftone, TRUE);
            if (Is(s, u"Monochrome")) SetFlag(s, OF_Halftone, FALSE);
        }
        ReadBit(s, u"WideLine", OF_WideLine);
        Read(s, u"UserHatching");
        // Unlike the keys read by ReadBool, a missing or unknown value here stores 0 and doesn't
        // keep the old setting.
        Set(s, KS_UserHatching, Is(s, u"True") ? 1 : 0);
    }
    if (In(s, kFamMedia10)) ReadBit(s, u"LineShading", OF_LineShading);
    ReadRange(s, u"TTResolution", KS_TTResolution, 1, 40);
    if (s->row->ColorClass != 0) {
        static const WORDCODE u[] = {{u"PHOTO/CG", 0}, {u"CAD/TEXT", 1}};
        ReadWord(s, u"DriverUses", KS_DriverUses, WORDS(u));
        static const WORDCODE m[] = {{u"MAX", 3},  {u"MID", 2},  {u"MIN", 1}, {u"64MB", 6},
                                     {u"32MB", 5}, {u"16MB", 4}, {u"8MB", 3}, {u"4MB", 2}};
        // The fallback for a missing key or unknown word is 1, the code of "MIN", and it is stored
        // in either case. Words may share a code: "MAX" and "8MB" both give 3.
        LONG v = 1;
        if (Read(s, u"RasterUseMem")) Lookup(s, WORDS(m), &v);
        Set(s, KS_RasterUseMem, v);
        if (Read(s, u"MonoBmpColor") && First(s, &v)) {
            // The value is a mode and up to two colours, each stored as soon as it is complete.
            // "1,0,0,0" sets the mode and the first colour and leaves the second; a mode other
            // than 1 becomes 0.
            Set(s, KS_MonoBmpMode, v == 1 ? 1 : 0);
            COLORREF c;
            if (GetPenColor(&s->split, &c)) {
                Set(s, KS_MonoBmpColor0, (LONG)c);
                if (GetPenColor(&s->split, &c)) Set(s, KS_MonoBmpColor1, (LONG)c);
            }
        }
    }
    // Read after "OutputMethod", so for these families a known word here replaces the raster mode
    // set above. "Cut" leaves all the mode bits clear.
    if (In(s, kFamPrintCut) && Read(s, u"OutputMode")) {
        LONG mode = -1;
        DWORD bits = 0;
        if (Is(s, u"PrintAndCut")) mode = 0, bits = OF_RasterVector;
        if (Is(s, u"Print")) mode = 1, bits = OF_Raster;
        if (Is(s, u"Cut")) mode = 2, bits = 0;
        if (mode >= 0) {
            Set(s, KS_OutputMode, mode);
            SetFlag(s, OF_RASTER_MODES, FALSE);
            if (bits) SetFlag(s, bits, TRUE);
        }
    }
    if (In(s, kFamPrintCut)) ReadBool(s, u"RegistrationMark", KS_RegistrationMark);
    if (s->family == 20) ReadBool(s, u"AlignRegistrationMark", KS_AlignRegistrationMark);
}

void ReadColor(LOADSTATE* s)
{
    if (s->row->ColorClass == 0) return;
    LONG v;
    if (In(s, kFamColorBlock)) {
        // Class 2 chooses among four modes by word. The other classes have only a yes or no key,
        // which maps to the same codes: 3 for no adjustment and 1 for the driver's.
        if (s->row->ColorClass == 2) {
            static const WORDCODE w[] = {
                {u"ColorAdjustDriver", 1}, {u"ColorAdjustICC", 2}, {u"NotColorAdjust", 3}, {u"ColorAdjustBitmap", 4}};
            ReadWord(s, u"ColorAdjustMode", KS_ColorAdjustMode, WORDS(w));
            ReadText(s, u"ICC ProfileName", KT_IccProfileName);
            ReadBool(s, u"IccFileSel", KS_IccFileSel);
            if (s->family == 15) ReadText(s, u"SolvaneQuality", KT_SolvaneQuality);
            if (s->family == 19) {
                // A name that is too long is dropped whole, so a cut-off name never reaches the
                // record.
                if (Read(s, u"InkTypeName") && lstrlenW(s->v) <= KV_NAME_CHARS_MAX)
                    KvSetText(s->ctx, KT_InkTypeName, s->v);
                ReadRange(s, u"InkTypeNum", KS_InkType, 0, 0xFFFF);
            }
        } else if (Read(s, u"NotColorAdjust")) {
            if (Is(s, u"True")) Set(s, KS_ColorAdjustMode, 3);
            if (Is(s, u"False")) Set(s, KS_ColorAdjustMode, 1);
        }
        if (!In(s, kFamMedia10 | FAM(15) | FAM(19))) {
            static const WORDCODE m[] = {{u"PremiumMat", 0}, {u"PhotoGloss", 1}, {u"PhotoSemiGloss", 2}};
            ReadWord(s, u"MediaType", KS_MediaType, WORDS(m));
            static const WORDCODE k[] = {{u"GS", 0}, {u"GA", 1}};
            // The families that get here store a word's code in the field where family 19 keeps a
            // number of up to 65535.
            ReadWord(s, u"InkType", KS_InkType, WORDS(k));
        }
        if (!In(s, FAM(15) | FAM(19))) {
            ReadBool(s, u"ColorTableFileSel", KS_ColorTableFileSel);
            ReadText(s, u"ColorTableFileName", KT_ColorTableFileName);
        }
        if (s->family == 19) ReadRange(s, u"PrintPass", KS_PrintPass, 0, 0xFFFF);
        if (!In(s, FAM(15) | FAM(19))) {
            ReadRange(s, u"BlackPrint", KS_BlackPrint, 0, 100);
            ReadRange(s, u"BlackIntensity", KS_BlackIntensity, 0, 100);
        }
        if (s->family != 15) {
            static const WCHAR* const plates[KV_TONE_CURVES] = {u"K", u"C", u"M", u"Y"};
            for (int ink = 0; ink < KV_TONE_CURVES; ink++) {
                BYTE curve[KV_SETTING_COLOR_POINTS];
                // The curve starts from the record's points, so a key that is missing or out of
                // range leaves its point alone. An ink whose curve can't be fetched is skipped.
                if (!KvGetToneCurve(s->ctx, ink, curve)) continue;
                for (int i = 0; i < KV_SETTING_COLOR_POINTS; i++) {
                    WCHAR key[32];
                    // The key carries the percentage, not the index: point 3 of the first curve is
                    // "ColorDetail_K15", and the last is "ColorDetail_K100".
                    wsprintfW(key, u"ColorDetail_%s%d", plates[ink], i * 5);
                    if (!Read(s, key)) continue;
                    if (Is(s, u"COLDTLSET_NO"))
                        curve[i] = KV_SETTING_NO_POINT;
                    else if (First(s, &v) && v >= 0 && v <= 100)
                        curve[i] = (BYTE)v;
                }
                KvSetToneCurve(s->ctx, ink, curve);
            }
        }
    }
    // These stand outside the block above, so they are read for every family with a colour class,
    // family 20 for example.
    ReadRange(s, u"Brightness", KS_Brightness, 0, 100);
    ReadRange(s, u"Contrast", KS_Contrast, 0, 100);
    ReadRange(s, u"Lightness", KS_Lightness, 0, 100);
    if (In(s, kFamQuality)) ReadRange(s, u"Saturation", KS_Saturation, 0, 100);
}

void ReadCutLine(LOADSTATE* s)
{
    if (!In(s, kFamPrintCut)) return;
    LONG v;
    if (Read(s, u"CutLineColor")) {
        COLORREF c;
        // The value starts directly with the colour, so the cursor is set to its beginning by
        // hand. First would use up the red number before GetPenColor could see it.
        if (GetPenColor((s->split.lpStart = s->v, &s->split), &c)) Set(s, KS_CutLineColor, (LONG)c);
    }
    // Cleared before the read, so a file without the key turns all the types off.
    Set(s, KS_CutLineType, 0);
    if (Read(s, u"CutLineType")) {
        LONG bits = 0;
        // Up to five numbers, each giving one bit when it is 1; a shorter list leaves the
        // remaining bits clear. "1,0,1" gives 1 + 4 = 5.
        for (int k = 0; k < 5 && (k == 0 ? First(s, &v) : Next(s, &v)); k++)
            if (v == 1) bits |= 1 << k;
        Set(s, KS_CutLineType, bits);
    }
    ReadArray(s, u"CutLinePitch", KS_CutLinePitch, 4, -KV_LINE_PITCH_MAX, KV_LINE_PITCH_MAX);
    ReadRange(s, u"CutLineWidth", KS_CutLineWidth, 1, 10);
    ReadRange(s, u"CutLineRange", KS_CutLineRange, 0, 255);
    // The code is the step in tenths of a millimetre. The words are compared as a whole, so
    // "0.30mm" is not accepted.
    static const WORDCODE step[] = {{u"0.0mm", 0}, {u"0.1mm", 1}, {u"0.2mm", 2}, {u"0.3mm", 3},
                                    {u"0.4mm", 4}, {u"0.5mm", 5}, {u"0.6mm", 6}, {u"0.7mm", 7},
                                    {u"0.8mm", 8}, {u"0.9mm", 9}, {u"1.0mm", 10}};
    ReadWord(s, u"StepPass", KS_StepPass, WORDS(step));
    ReadBool(s, u"CutLineDraw", KS_CutLineDraw);
    static const WORDCODE user[] = {{u"1", 1}, {u"2", 2}, {u"3", 3}, {u"4", 4}};
    ReadWord(s, u"CutUser", KS_CutUser, WORDS(user));
    if (s->family == 19) {
        static const WORDCODE d[] = {{u"OFF", 0}, {u"1", 1}, {u"2", 2}, {u"3", 3}, {u"4", 4},  {u"5", 5},
                                     {u"6", 6},   {u"7", 7}, {u"8", 8}, {u"9", 9}, {u"10", 10}};
        ReadWord(s, u"DottedLine", KS_DottedLine, WORDS(d));
    }
}

}  // namespace

BOOL GetPenColor(KV_SPLIT* cursor, COLORREF* out)
{
    LONG c[3];
    for (int i = 0; i < 3; i++) {
        // Goes on from the cursor, so the caller must have started the split. On a failure numbers
        // may already be used up, and the cursor is not set back.
        if (!cursor->lpStart || !StrToLong(cursor, nullptr, &c[i]) || c[i] < 0 || c[i] > 255) return FALSE;
    }
    *out = (COLORREF)(c[0] | (c[1] << 8) | (c[2] << 16));
    return TRUE;
}

BOOL LoadSettingsFile(KV_PAGECTX* ctx, PCWSTR pwstrPath, const KV_SETTING_DIALECT* dialect)
{
    LOADSTATE* s = (LOADSTATE*)KvAllocMem(sizeof(LOADSTATE));
    // A failed allocation gives the same FALSE as a file for another model.
    if (!s) return FALSE;
    s->ctx = ctx;
    s->path = pwstrPath;
    s->dialect = dialect;
    s->family = (DWORD)KvGet(ctx, KS_DeviceFamily);
    // The cast makes a negative family a huge number, and the cap brings every unknown one to a
    // single value, which bounds the shift in FAM.
    if (s->family > FAMILY_MAX) s->family = FAMILY_MAX + 1;
    s->row = KvDeviceInfo(ctx);
    // Checked before the first write, so a refused file leaves the record unchanged.
    const BOOL ok = ModelAccepted(s);
    if (ok) {
        // The order matters: the paper keys choose the form, SetFormSizeNow derives its area, and
        // ReadPlacement checks the offset against that area.
        ReadPaper(s);
        SetFormSizeNow(s);
        ReadPlacement(s);
        ReadOutput(s);
        ReadLines(s);
        ReadPens(s);
        ReadRaster(s);
        ReadColor(s);
        ReadCutLine(s);
        SetFormSizeNow(s);  // rotation, long plot and the output modes change the printable area
    }
    KvFreeMem(s);
    return ok;
}

BOOL LoadSettingsRecord(DRIVERDEVMODE* pdm, PCWSTR pwstrPath)
{
    if (!pdm || !pwstrPath) return FALSE;
    KV_PAGECTX ctx = {};
    ctx.pRecord = pdm;
    ctx.pLayout = &NtLayout;
    ctx.pIdMap = &NtIdMap;
    if (!LoadSettingsFile(&ctx, pwstrPath, &NtSettingDialect)) return FALSE;
    // The readers check each key mostly by itself, so the finished record goes through the
    // sanitiser for its model index. A refused file has returned before this and isn't altered by
    // it.
    SanitizeDriverExtra(&pdm->dmExtra, pdm->dmExtra.ModelIndex);
    return TRUE;
}

INT LoadConfigurationFile(HWND hDlg, DocumentUiData* pUiData, PCWSTR pwstrPath)
{
    // Bad arguments return 0 without a message; the box below appears only when the load itself
    // fails.
    if (!IsValidUiData(pUiData) || !pwstrPath) return 0;
    KV_PAGECTX* ctx = &pUiData->ctx;
    // The load builds its own context with the NT layout and doesn't use the sheet's, so the
    // sheet's record must really be a DRIVERDEVMODE for this cast to hold.
    if (!LoadSettingsRecord((DRIVERDEVMODE*)ctx->pRecord, pwstrPath)) {
        WCHAR text[KV_MESSAGE_BUFFER], caption[KV_MESSAGE_BUFFER];
        LoadStringW(ctx->hInstance, NtSettingDialect.idsNotForDriver, text, KV_MESSAGE_BUFFER);
        LoadStringW(ctx->hInstance, NtSettingDialect.idsCaption, caption, KV_MESSAGE_BUFFER);
        MessageBoxW(hDlg, text, caption, MB_ICONINFORMATION);
        return 0;
    }
    return 1;
}
