// The settings accessor the pages and dialogs use: values, codes and
// OptionFlags bits in NT terms, bounded texts, pens, user sizes, tone curves
// and custom colours, and the record operations, all through the layout the
// page context names. A layout is a table of where each setting lives, how
// its codes read in NT terms, and the routines in which a build differs;
// control, template and string ids go through the context's id map.
#pragma once
#include "lib/devmode.h"
#include "lib/modeldb.h"
#include "ui/pagectx.h"

// Settings with one value (or a short array of them), in NT terms.
enum KV_SETTING {
    KS_DeviceFamily,
    KS_ModelIndex,
    KS_OptionFlags,  // the whole word, as the record holds it; use KvFlag for bits
    KS_dmFields,
    KS_dmOrientation,
    KS_dmPaperSize,
    KS_dmCopies,
    KS_dmPrintQuality,
    KS_FeedLength,
    KS_Scale,
    KS_DefaultPen,
    KS_PenCount,
    KS_CutterPen,
    KS_LineScaleAuto,
    KS_LineScale,      // 4
    KS_LineType,       // 4
    KS_ImageableArea,  // 2
    KS_PaperWidth,
    KS_PaperLength,
    KS_PrintableArea,  // 4
    KS_ColorRange,
    KS_PaperSource,
    KS_OutputSource,
    KS_PaperMargin,
    KS_PrintMethod,
    KS_PrintQuality,
    KS_DryTime,
    KS_Compression,
    KS_Rotate,
    KS_TTResolution,
    KS_DefaultPenWidth,
    KS_DriverUses,
    KS_RasterUseMem,
    KS_MediaType,
    KS_InkType,
    KS_Brightness,
    KS_Contrast,
    KS_Lightness,
    KS_Saturation,
    KS_BlackPrint,
    KS_BlackIntensity,
    KS_ColorTableFileSel,
    KS_MonoBmpMode,
    KS_MonoBmpColor0,
    KS_MonoBmpColor1,
    KS_FontCode,
    KS_OffsetPoint,  // 2
    KS_UserHatching,
    KS_Media_Type,
    KS_DryingTime,
    KS_ColorAdjustMode,
    KS_IccFileSel,
    KS_RasterResolution,
    KS_Dithering,
    KS_OutputMode,
    KS_SaveMedia,
    KS_CutterMode,
    KS_RegistrationMark,
    KS_CutLineColor,
    KS_CutLineType,
    KS_CutLinePitch,  // 4
    KS_CutLineWidth,
    KS_CutLineRange,
    KS_StepPass,
    KS_CutLineDraw,
    KS_CutUser,
    KS_DottedLine,
    KS_PrintPass,
    KS_AlignRegistrationMark,
    KS_COUNT
};

// Text settings.
enum KV_TEXT {
    KT_DeviceName,
    KT_FormName,
    KT_ColorTableFileName,
    KT_IccProfileName,
    KT_SolvaneQuality,
    KT_InkTypeName,
    KT_COUNT
};

// Arrays of entries.
#define KV_CUSTOM_MONO 0     // MonoCustColors
#define KV_CUSTOM_CUTLINE 1  // CutLineCustColors
#define KV_USER_APP 10       // the application's size after the ten user sizes

// Kinds of ids in an id map.
#define KV_ID_CONTROL 0
#define KV_ID_TEMPLATE 1
#define KV_ID_STRING 2

// Where a setting lives: its byte offset, size (1, 2 or 4), whether it is
// signed, and how many entries it has.
struct KV_FIELD {
    WORD offset;
    BYTE size;
    BYTE isSigned;
    BYTE count;
};

struct KV_TEXTFIELD {
    WORD offset;
    WORD chars;  // room in characters, the terminator included
};

// One mapped id.
struct KV_IDPAIR {
    BYTE kind;
    WORD ntId;
    WORD id;
};

struct KV_IDMAP {
    const KV_IDPAIR* pairs;
    DWORD count;
};

struct KV_LAYOUT {
    const KV_FIELD* fields;     // KS_COUNT entries
    const KV_TEXTFIELD* texts;  // KT_COUNT entries
    DWORD recordSize;
    // Codes of the record read in NT terms and back (null: the same).
    LONG (*ToNt)(int setting, LONG stored);
    LONG (*FromNt)(int setting, LONG nt);
    // OptionFlags: the record's word in NT bit positions and back (null: the same).
    DWORD (*FlagsToNt)(DWORD stored);
    DWORD (*FlagsFromNt)(DWORD nt, DWORD stored);
    // Entries.
    BOOL (*GetPen)(const void* rec, int i, PENENTRY* out);
    BOOL (*SetPen)(void* rec, int i, const PENENTRY* in);
    BOOL (*GetUserPaper)(const void* rec, int i, USERPAPER* out);
    BOOL (*SetUserPaper)(void* rec, int i, const USERPAPER* in);
    BOOL (*GetToneCurve)(const void* rec, int ink, BYTE* out);
    BOOL (*SetToneCurve)(void* rec, int ink, const BYTE* in);
    BOOL (*GetCustomColors)(const void* rec, int which, COLORREF* out16);
    BOOL (*SetCustomColors)(void* rec, int which, const COLORREF* in16);
    // Record operations.
    void (*SetFormSize)(void* rec, PCWSTR pwstrFormName);
    void (*GetDefaults)(void* rec, INT group, PCWSTR pwstrPath);
    DWORD (*FormClass)(const void* rec);
    DWORD (*ResolutionClass)(void* rec);
    LONG (*CopyClass)(const void* rec);
    BOOL (*IsNotRotatePaperSize)(const void* rec);
    // Where the builds differ.
    const RESOENTRY* resoTable;  // the rows InitializeResolution scans
    DWORD resoRows;
    BOOL (*ValidatePaperSize)(HWND hDlg, KV_PAGECTX* ctx);
    // The folder of the user hatching file into cch characters; FALSE when it cannot be had.
    BOOL (*HatchFolder)(const KV_PAGECTX* ctx, PWSTR out, DWORD cch);
    // The default colour table name into ColorTableFileName.
    void (*MakeColorTableFileName)(KV_PAGECTX* ctx);
    // The colour page's profile browser; given by the page's own work.
    BOOL (*BrowseICCProfile)(HWND hDlg, KV_PAGECTX* ctx);
    DWORD colorTableReadSize;   // bytes GetTypeFromColorTableFile reads at the offset
    BOOL emptyDisabledDryTime;  // disabled drying-time edits are emptied rather than showing 0
};

// ---- values ----

// A setting's value in NT terms (index for array settings); 0 for a setting the layout lacks.
LONG KvGet(const KV_PAGECTX* ctx, int setting, int index = 0);
// Stores a value given in NT terms; FALSE when the layout lacks the setting or the index.
BOOL KvSet(KV_PAGECTX* ctx, int setting, LONG value, int index = 0);
// OptionFlags bits in NT positions.
BOOL KvFlag(const KV_PAGECTX* ctx, DWORD ntBits);
void KvSetFlag(KV_PAGECTX* ctx, DWORD ntBits, BOOL on);
// A text into cch characters, cut and terminated; its length.
DWORD KvGetText(const KV_PAGECTX* ctx, int text, PWSTR out, DWORD cch);
// Stores a text; FALSE (the field left as it was) when it does not fit its field.
BOOL KvSetText(KV_PAGECTX* ctx, int text, PCWSTR in);
// Empties a text field.
void KvClearText(KV_PAGECTX* ctx, int text);

// ---- entries ----

BOOL KvGetPen(const KV_PAGECTX* ctx, int i, PENENTRY* out);
BOOL KvSetPen(KV_PAGECTX* ctx, int i, const PENENTRY* in);
// PenCount clamped to the table.
int KvPenCount(const KV_PAGECTX* ctx);
BOOL KvGetUserPaper(const KV_PAGECTX* ctx, int i, USERPAPER* out);
BOOL KvSetUserPaper(KV_PAGECTX* ctx, int i, const USERPAPER* in);
BOOL KvGetToneCurve(const KV_PAGECTX* ctx, int ink, BYTE* out21);
BOOL KvSetToneCurve(KV_PAGECTX* ctx, int ink, const BYTE* in21);
BOOL KvGetCustomColors(const KV_PAGECTX* ctx, int which, COLORREF* out16);
BOOL KvSetCustomColors(KV_PAGECTX* ctx, int which, const COLORREF* in16);

// ---- record operations ----

void KvSetFormSize(KV_PAGECTX* ctx, PCWSTR pwstrFormName);
// get_defaults of a group; group 5 reads the model object's data file.
void KvGetDefaults(KV_PAGECTX* ctx, INT group);
DWORD KvFormClass(const KV_PAGECTX* ctx);
DWORD KvResolutionClass(KV_PAGECTX* ctx);
LONG KvCopyClass(const KV_PAGECTX* ctx);
BOOL KvIsNotRotatePaperSize(const KV_PAGECTX* ctx);
// Copies the whole current record into the committed one.
void KvCommit(KV_PAGECTX* ctx);
// A copy of the whole current record into save (layout->recordSize bytes), and back.
void KvBackup(const KV_PAGECTX* ctx, void* save);
void KvRestore(KV_PAGECTX* ctx, const void* save);
// The model's row of the database.
const DEVICE_INFO* KvDeviceInfo(const KV_PAGECTX* ctx);

// ---- ids ----

WORD KvMapId(const KV_PAGECTX* ctx, int kind, WORD ntId);
inline WORD KvCtl(const KV_PAGECTX* ctx, WORD ntId) { return KvMapId(ctx, KV_ID_CONTROL, ntId); }
inline WORD KvStr(const KV_PAGECTX* ctx, WORD ntId) { return KvMapId(ctx, KV_ID_STRING, ntId); }
inline WORD KvDlg(const KV_PAGECTX* ctx, WORD ntId) { return KvMapId(ctx, KV_ID_TEMPLATE, ntId); }

// ---- the NT layout ----

extern const KV_LAYOUT NtLayout;
extern const KV_IDMAP NtIdMap;

struct DocumentUiData;
// Points the block's page context at its current record, printer, instance, model object and help file.
void SyncPageContext(DocumentUiData* pUiData);
