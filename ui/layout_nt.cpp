// The NT layout of the settings accessor: where each setting lives in
// DRIVERDEVMODE (codes and OptionFlags bits are already NT terms), its entry
// tables, the record operations of the library, the NT routines where the
// builds differ, the identity id map, and the page context of an NT block.
#include <cstring>
#include <type_traits>

#include "lib/defaults.h"
#include "lib/filters.h"
#include "lib/forms.h"
#include "platform/nt/ui_modules.h"
#include "ui/colortable.h"
#include "ui/layout.h"
#include "ui/uidll.h"

namespace {

// The array extents are stripped first because is_signed is false for an array type; without that,
// every array of signed entries would be marked unsigned.
template <typename T> constexpr BYTE SignedOf() { return std::is_signed_v<std::remove_all_extents_t<T>> ? 1 : 0; }

// Offset, size and sign all come from the structure member, so a row follows a change of its type.
// The offset counts from the start of DRIVERDEVMODE, as Field and Read expect.
#define PUB(f)                                                                                                         \
    {                                                                                                                  \
        (WORD) offsetof(DRIVERDEVMODE, dmPublic.f), (BYTE)sizeof(DEVMODEW::f), SignedOf<decltype(DEVMODEW::f)>(), 1    \
    }
// For single values only: given an array, it would store the size of the whole array as the size
// of one entry.
#define EXT(f)                                                                                                         \
    {                                                                                                                  \
        (WORD) KV_DDM_OFFSET(f), (BYTE)sizeof(DRIVEREXTRA::f), SignedOf<decltype(DRIVEREXTRA::f)>(), 1                 \
    }
// Size is that of one entry and count is the quotient: an array of four 4-byte entries gives size
// 4 and count 16 / 4 = 4. Both must fit in a BYTE.
#define EXTN(f)                                                                                                        \
    {                                                                                                                  \
        (WORD) KV_DDM_OFFSET(f), (BYTE)sizeof(DRIVEREXTRA::f[0]), SignedOf<decltype(DRIVEREXTRA::f)>(),                \
            (BYTE)(sizeof(DRIVEREXTRA::f) / sizeof(DRIVEREXTRA::f[0]))                                                 \
    }
// Size and sign are written out here rather than derived, so the members of MonoBmpColor named
// below must stay four bytes wide.
#define MONO(f)                                                                                                        \
    {                                                                                                                  \
        (WORD) KV_DDM_OFFSET(MonoBmpColor.f), 4, 0, 1                                                                  \
    }

// Rows are matched to KV_SETTING by position alone, so a new setting must be inserted at the same
// place in both. Two swapped rows still compile and send each setting to the other's bytes; a row
// missing at the end becomes zeros, which Field reads as a setting the layout lacks.
const KV_FIELD kFields[KS_COUNT] = {
    EXT(DeviceFamily),
    EXT(ModelIndex),
    EXT(OptionFlags),
    PUB(dmFields),
    PUB(dmOrientation),
    PUB(dmPaperSize),
    PUB(dmCopies),
    PUB(dmPrintQuality),
    EXT(FeedLength),
    EXT(Scale),
    EXT(DefaultPen),
    EXT(PenCount),
    EXT(CutterPen),
    EXT(LineScaleAuto),
    EXTN(LineScale),
    EXTN(LineType),
    EXTN(ImageableArea),
    EXT(PaperWidth),
    EXT(PaperLength),
    EXTN(PrintableArea),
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
    EXT(ColorTableFileSel),
    MONO(Mode),
    MONO(Color0),
    MONO(Color1),
    EXT(FontCode),
    EXTN(OffsetPoint),
    EXT(UserHatching),
    EXT(Media_Type),
    EXT(DryingTime),
    EXT(ColorAdjustMode),
    EXT(IccFileSel),
    EXT(RasterResolution),
    EXT(Dithering),
    EXT(OutputMode),
    EXT(SaveMedia),
    EXT(CutterMode),
    EXT(RegistrationMark),
    EXT(CutLineColor),
    EXT(CutLineType),
    EXTN(CutLinePitch),
    EXT(CutLineWidth),
    EXT(CutLineRange),
    EXT(StepPass),
    EXT(CutLineDraw),
    EXT(CutUser),
    EXT(DottedLine),
    EXT(PrintPass),
    EXT(AlignRegistrationMark),
};

// The room is the array's full length, terminator included, as KvGetText and KvSetText count it:
// 64 bytes of WCHAR give 32.
#define TXT(off, arr)                                                                                                  \
    {                                                                                                                  \
        (WORD)(off), (WORD)(sizeof(arr) / sizeof(WCHAR))                                                               \
    }

// In the order of KV_TEXT, again by position. The form name is the one text here that lies in the
// public part of the record.
const KV_TEXTFIELD kTexts[KT_COUNT] = {
    TXT(KV_DDM_OFFSET(DeviceName), DRIVEREXTRA::DeviceName),
    TXT(offsetof(DRIVERDEVMODE, dmPublic.dmFormName), DEVMODEW::dmFormName),
    TXT(KV_DDM_OFFSET(ColorTableFileName), DRIVEREXTRA::ColorTableFileName),
    TXT(KV_DDM_OFFSET(IccProfileName), DRIVEREXTRA::IccProfileName),
    TXT(KV_DDM_OFFSET(SolvaneQuality), DRIVEREXTRA::SolvaneQuality),
    TXT(KV_DDM_OFFSET(InkTypeName), DRIVEREXTRA::InkTypeName),
};

// The untyped record is taken to be a DRIVERDEVMODE with no check, so these routines may be given
// only records that belong to this layout.
DRIVEREXTRA* Extra(void* rec) { return &((DRIVERDEVMODE*)rec)->dmExtra; }
const DRIVEREXTRA* Extra(const void* rec) { return &((const DRIVERDEVMODE*)rec)->dmExtra; }

// Does not check i: KvGetPen has already held it below KV_MAX_PENS, and a direct call must do the
// same.
BOOL GetPen(const void* rec, int i, PENENTRY* out)
{
    *out = Extra(rec)->Pens[i];
    return TRUE;
}
BOOL SetPen(void* rec, int i, const PENENTRY* in)
{
    Extra(rec)->Pens[i] = *in;
    return TRUE;
}
// The application's size is a member of its own, so index 10 has to be diverted; used as an index
// it would run past the ten user sizes.
BOOL GetUserPaper(const void* rec, int i, USERPAPER* out)
{
    *out = i == KV_USER_APP ? Extra(rec)->AppPaperSize : Extra(rec)->UserPaperSize[i];
    return TRUE;
}
BOOL SetUserPaper(void* rec, int i, const USERPAPER* in)
{
    USERPAPER& dst = i == KV_USER_APP ? Extra(rec)->AppPaperSize : Extra(rec)->UserPaperSize[i];
    dst = *in;
    // Ends the name whatever the caller passed: one that fills the array loses its last character,
    // and later readers can rely on a terminator.
    dst.Name[KV_USERPAPER_NAME_CHARS - 1] = 0;
    return TRUE;
}
BOOL GetToneCurve(const void* rec, int ink, BYTE* out)
{
    // Copies KV_TONE_POINTS bytes, so the caller's buffer must hold that many; only the ink number
    // was checked by the accessor.
    std::memcpy(out, Extra(rec)->ColorDetail[ink], KV_TONE_POINTS);
    return TRUE;
}
BOOL SetToneCurve(void* rec, int ink, const BYTE* in)
{
    std::memcpy(Extra(rec)->ColorDetail[ink], in, KV_TONE_POINTS);
    return TRUE;
}
BOOL GetCustomColors(const void* rec, int which, COLORREF* out16)
{
    // The accessor does not check which, so it is refused here; otherwise any value but
    // KV_CUSTOM_MONO would select the cut line colours.
    if (which != KV_CUSTOM_MONO && which != KV_CUSTOM_CUTLINE) return FALSE;
    const COLORREF* src = which == KV_CUSTOM_MONO ? Extra(rec)->MonoCustColors : Extra(rec)->CutLineCustColors;
    std::memcpy(out16, src, KV_CUST_COLORS * sizeof(COLORREF));
    return TRUE;
}
BOOL SetCustomColors(void* rec, int which, const COLORREF* in16)
{
    // Refused before the choice below, so an unknown number leaves both colour arrays as they
    // were.
    if (which != KV_CUSTOM_MONO && which != KV_CUSTOM_CUTLINE) return FALSE;
    COLORREF* dst = which == KV_CUSTOM_MONO ? Extra(rec)->MonoCustColors : Extra(rec)->CutLineCustColors;
    std::memcpy(dst, in16, KV_CUST_COLORS * sizeof(COLORREF));
    return TRUE;
}

// These adapters give the library's typed routines the untyped signatures that KV_LAYOUT asks for.
// The resolution one takes a writable record, unlike the other class queries, so it cannot be
// called on a const record.
void NtSetFormSize(void* rec, PCWSTR name) { SetFormSize((DRIVERDEVMODE*)rec, name); }
void NtGetDefaults(void* rec, INT group, PCWSTR path) { get_defaults((DRIVERDEVMODE*)rec, group, path); }
DWORD NtFormClass(const void* rec) { return GetValidFormFlag((const DRIVERDEVMODE*)rec); }
DWORD NtResolutionClass(void* rec) { return GetValidResolutionFlag((DRIVERDEVMODE*)rec); }
LONG NtCopyClass(const void* rec) { return GetValidCopyFlag((const DRIVERDEVMODE*)rec); }
BOOL NtIsNotRotatePaperSize(const void* rec) { return IsNotRotatePaperSize((const DRIVERDEVMODE*)rec); }

// The NT build checks no page size in dots.
BOOL NtValidatePaperSize(HWND, KV_PAGECTX*) { return TRUE; }

// The hatching file lies beside the interface DLL: its own file name cut after the last backslash.
BOOL NtHatchFolder(const KV_PAGECTX* ctx, PWSTR out, DWORD cch)
{
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(ctx->hInstance, path, MAX_PATH);
    // A path that does not fit is cut and reported with the full buffer size, so n >= MAX_PATH
    // means an incomplete path whose folder could be wrong.
    if (n == 0 || n >= MAX_PATH) return FALSE;
    while (n > 0 && path[n - 1] != u'\\') n--;
    if (n == 0 || n >= cch) return FALSE;
    std::memcpy(out, path, n * sizeof(WCHAR));
    out[n] = 0;
    return TRUE;
}

}  // namespace

// Filled by position, so entries must keep the order of KV_LAYOUT. The four nulls after the record
// size are the code and flag translations; with them null the accessor uses stored values as they
// are.
const KV_LAYOUT NtLayout = {
    kFields,
    kTexts,
    sizeof(DRIVERDEVMODE),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    GetPen,
    SetPen,
    GetUserPaper,
    SetUserPaper,
    GetToneCurve,
    SetToneCurve,
    GetCustomColors,
    SetCustomColors,
    NtSetFormSize,
    NtGetDefaults,
    NtFormClass,
    NtResolutionClass,
    NtCopyClass,
    NtIsNotRotatePaperSize,
    ResoTable,
    KV_RESO_ROWS + 1,  // the zero row is scanned too
    NtValidatePaperSize,
    NtHatchFolder,
    NtMakeColorTableFileName,
    nullptr,  // the profile browser comes with the colour page
    KV_COLOR_TABLE_TEXT_READ,
    FALSE,
};

// With a count of 0 the loop in KvMapId never runs, so the null pointer is not read and each id
// comes back as given.
const KV_IDMAP NtIdMap = {nullptr, 0};

// The context holds copies of the block's pointers and handles and does not follow later changes.
// It must be synced again after pCurDevmode or another of these members is replaced, or the
// accessor keeps working on the former record.
void SyncPageContext(DocumentUiData* p)
{
    p->ctx.pRecord = p->pCurDevmode;
    // Points into the block itself, so the context is valid only while the block stays where it
    // is. KvCommit copies the current record here, and does nothing when pCurDevmode already
    // points to it.
    p->ctx.pCommitted = &p->committedDevmode;
    p->ctx.pLayout = &NtLayout;
    p->ctx.pIdMap = &NtIdMap;
    p->ctx.hPrinter = p->hPrinter;
    p->ctx.hInstance = p->hInstance;
    p->ctx.pHelpFile = p->pHelpFile;
    p->ctx.pPpd = p->pPpd;
}
