// The settings accessor: reads and writes of values, flags, texts and
// entries through a layout's field table and code translations, the record
// operations, and the id map. Nothing is read or written outside a field.
#include "ui/layout.h"

#include <cstring>

namespace {

// The gate for values and flags: callers turn its nullptr into 0, FALSE or no action. A table row
// of size 0 marks a setting the layout lacks.
const KV_FIELD* Field(const KV_PAGECTX* ctx, int setting, int index)
{
    if (!ctx || !ctx->pLayout || !ctx->pRecord || setting < 0 || setting >= KS_COUNT) return nullptr;
    const KV_FIELD* f = &ctx->pLayout->fields[setting];
    if (f->size == 0 || index < 0 || index >= f->count) return nullptr;
    // The whole array must fit, not just the entry asked for: offset 100 with four entries of 4
    // bytes needs a record of at least 116 bytes. The sum is taken in DWORD so that a high WORD
    // offset cannot wrap.
    if ((DWORD)f->offset + (DWORD)f->size * f->count > ctx->pLayout->recordSize) return nullptr;
    return f;
}

// Expects a field and index that Field has passed. Narrow values widen by the field's sign: the
// byte 0xFF reads as -1 when signed and as 255 otherwise.
LONG Read(const void* rec, const KV_FIELD* f, int index)
{
    const BYTE* p = (const BYTE*)rec + f->offset + (size_t)f->size * (size_t)index;
    switch (f->size) {
    case 1:
        return f->isSigned ? (LONG)(signed char)p[0] : (LONG)p[0];
    case 2: {
        WORD w;
        // Copied bytewise because a field's offset need not be aligned for its size.
        std::memcpy(&w, p, 2);
        return f->isSigned ? (LONG)(SHORT)w : (LONG)w;
    }
    // Any size but 1 and 2 is handled as four bytes, so the tables may hold only 1, 2 and 4. The
    // sign mark has no effect here: 0x80000000 comes back as a negative LONG, and callers wanting
    // it unsigned cast it.
    default: {
        DWORD d;
        std::memcpy(&d, p, 4);
        return (LONG)d;
    }
    }
}

// Keeps only the low bytes that fit, with no range check: 70000 put in a two-byte field is stored
// as 4464. Callers must bring the value into range first.
void Write(void* rec, const KV_FIELD* f, int index, LONG v)
{
    BYTE* p = (BYTE*)rec + f->offset + (size_t)f->size * (size_t)index;
    switch (f->size) {
    case 1:
        p[0] = (BYTE)v;
        break;
    case 2: {
        WORD w = (WORD)v;
        std::memcpy(p, &w, 2);
        break;
    }
    default: {
        DWORD d = (DWORD)v;
        std::memcpy(p, &d, 4);
        break;
    }
    }
}

// The same gate for texts. Room is counted in characters but checked in bytes: 32 characters at
// offset 10 need a record of at least 74 bytes.
const KV_TEXTFIELD* TextField(const KV_PAGECTX* ctx, int text)
{
    if (!ctx || !ctx->pLayout || !ctx->pRecord || text < 0 || text >= KT_COUNT) return nullptr;
    const KV_TEXTFIELD* t = &ctx->pLayout->texts[text];
    if (t->chars == 0 || (DWORD)t->offset + (DWORD)t->chars * sizeof(WCHAR) > ctx->pLayout->recordSize) return nullptr;
    return t;
}

WCHAR* TextAt(void* rec, const KV_TEXTFIELD* t) { return (WCHAR*)((BYTE*)rec + t->offset); }

}  // namespace

LONG KvGet(const KV_PAGECTX* ctx, int setting, int index)
{
    const KV_FIELD* f = Field(ctx, setting, index);
    if (!f) return 0;
    LONG v = Read(ctx->pRecord, f, index);
    // The flags word bypasses the code translation because its bits have their own pair of
    // routines, which KvFlag and KvSetFlag apply.
    if (setting == KS_OptionFlags) return v;
    return ctx->pLayout->ToNt ? ctx->pLayout->ToNt(setting, v) : v;
}

BOOL KvSet(KV_PAGECTX* ctx, int setting, LONG value, int index)
{
    const KV_FIELD* f = Field(ctx, setting, index);
    if (!f) return FALSE;
    if (setting != KS_OptionFlags && ctx->pLayout->FromNt) value = ctx->pLayout->FromNt(setting, value);
    Write(ctx->pRecord, f, index, value);
    return TRUE;
}

// With several bits in the mask, one set bit is enough for TRUE; to require all of them, ask for
// each separately.
BOOL KvFlag(const KV_PAGECTX* ctx, DWORD ntBits)
{
    const KV_FIELD* f = Field(ctx, KS_OptionFlags, 0);
    if (!f) return FALSE;
    DWORD stored = (DWORD)Read(ctx->pRecord, f, 0);
    DWORD nt = ctx->pLayout->FlagsToNt ? ctx->pLayout->FlagsToNt(stored) : stored;
    return (nt & ntBits) != 0;
}

void KvSetFlag(KV_PAGECTX* ctx, DWORD ntBits, BOOL on)
{
    const KV_FIELD* f = Field(ctx, KS_OptionFlags, 0);
    if (!f) return;
    DWORD stored = (DWORD)Read(ctx->pRecord, f, 0);
    DWORD nt = ctx->pLayout->FlagsToNt ? ctx->pLayout->FlagsToNt(stored) : stored;
    nt = on ? (nt | ntBits) : (nt & ~ntBits);
    // FlagsFromNt also receives the old stored word, so a layout can carry over bits that have no
    // NT position.
    Write(ctx->pRecord, f, 0, (LONG)(ctx->pLayout->FlagsFromNt ? ctx->pLayout->FlagsFromNt(nt, stored) : nt));
}

DWORD KvGetText(const KV_PAGECTX* ctx, int text, PWSTR out, DWORD cch)
{
    // Emptied before the lookup, so a missing field leaves an empty string rather than the
    // buffer's old content.
    if (out && cch) out[0] = 0;
    const KV_TEXTFIELD* t = TextField(ctx, text);
    if (!t) return 0;
    const WCHAR* src = TextAt(ctx->pRecord, t);
    DWORD n = 0;
    while (n < t->chars && src[n]) n++;
    // TextField rejects fields of 0 characters, so this cannot go below zero; 32 characters
    // without a terminator count as 31.
    if (n == t->chars) n--;  // an unterminated field ends one before its room
    if (out && cch) {
        DWORD k = n < cch - 1 ? n : cch - 1;
        std::memcpy(out, src, k * sizeof(WCHAR));
        out[k] = 0;
    }
    // This is the length before cutting: a 10-character text read with cch 8 copies 7 characters
    // and returns 10, so a result of cch or more means it was cut.
    return n;
}

BOOL KvSetText(KV_PAGECTX* ctx, int text, PCWSTR in)
{
    const KV_TEXTFIELD* t = TextField(ctx, text);
    if (!t) return FALSE;
    DWORD n = 0;
    while (in && in[n]) {
        // The length is settled before anything is written. Reaching t->chars fails because the
        // terminator needs the last place: a field of 32 takes at most 31 characters. A null text
        // counts as empty.
        if (++n >= t->chars) return FALSE;
    }
    WCHAR* dst = TextAt(ctx->pRecord, t);
    // Clearing the whole field supplies the terminator and leaves no tail of a longer earlier text
    // in the record.
    std::memset(dst, 0, (size_t)t->chars * sizeof(WCHAR));
    if (n) std::memcpy(dst, in, n * sizeof(WCHAR));
    return TRUE;
}

void KvClearText(KV_PAGECTX* ctx, int text)
{
    const KV_TEXTFIELD* t = TextField(ctx, text);
    if (t) std::memset(TextAt(ctx->pRecord, t), 0, (size_t)t->chars * sizeof(WCHAR));
}

// The index is checked here because the layout's routine may index its array directly. A routine
// the layout leaves null gives FALSE.
BOOL KvGetPen(const KV_PAGECTX* ctx, int i, PENENTRY* out)
{
    return ctx && ctx->pLayout->GetPen && i >= 0 && i < KV_MAX_PENS && ctx->pLayout->GetPen(ctx->pRecord, i, out);
}

BOOL KvSetPen(KV_PAGECTX* ctx, int i, const PENENTRY* in)
{
    return ctx && ctx->pLayout->SetPen && i >= 0 && i < KV_MAX_PENS && ctx->pLayout->SetPen(ctx->pRecord, i, in);
}

int KvPenCount(const KV_PAGECTX* ctx)
{
    LONG n = KvGet(ctx, KS_PenCount);
    // Clamped at both ends so that a loop up to this count stays inside the pen table whatever the
    // record holds.
    return n < 0 ? 0 : n > KV_MAX_PENS ? KV_MAX_PENS : (int)n;
}

BOOL KvGetUserPaper(const KV_PAGECTX* ctx, int i, USERPAPER* out)
{
    // The upper bound is inclusive: 0 to 9 are the user sizes and 10 is the application's.
    return ctx && ctx->pLayout->GetUserPaper && i >= 0 && i <= KV_USER_APP &&
           ctx->pLayout->GetUserPaper(ctx->pRecord, i, out);
}

BOOL KvSetUserPaper(KV_PAGECTX* ctx, int i, const USERPAPER* in)
{
    return ctx && ctx->pLayout->SetUserPaper && i >= 0 && i <= KV_USER_APP &&
           ctx->pLayout->SetUserPaper(ctx->pRecord, i, in);
}

BOOL KvGetToneCurve(const KV_PAGECTX* ctx, int ink, BYTE* out21)
{
    return ctx && ctx->pLayout->GetToneCurve && ink >= 0 && ink < KV_TONE_CURVES &&
           ctx->pLayout->GetToneCurve(ctx->pRecord, ink, out21);
}

BOOL KvSetToneCurve(KV_PAGECTX* ctx, int ink, const BYTE* in21)
{
    return ctx && ctx->pLayout->SetToneCurve && ink >= 0 && ink < KV_TONE_CURVES &&
           ctx->pLayout->SetToneCurve(ctx->pRecord, ink, in21);
}

// The value of which is passed on unchecked, so the layout's routine has to refuse unknown ones.
BOOL KvGetCustomColors(const KV_PAGECTX* ctx, int which, COLORREF* out16)
{
    return ctx && ctx->pLayout->GetCustomColors && ctx->pLayout->GetCustomColors(ctx->pRecord, which, out16);
}

BOOL KvSetCustomColors(KV_PAGECTX* ctx, int which, const COLORREF* in16)
{
    return ctx && ctx->pLayout->SetCustomColors && ctx->pLayout->SetCustomColors(ctx->pRecord, which, in16);
}

void KvSetFormSize(KV_PAGECTX* ctx, PCWSTR pwstrFormName) { ctx->pLayout->SetFormSize(ctx->pRecord, pwstrFormName); }

void KvGetDefaults(KV_PAGECTX* ctx, INT group)
{
    ctx->pLayout->GetDefaults(ctx->pRecord, group, ctx->pPpd ? PpdDataFile(ctx->pPpd) : nullptr);
}

DWORD KvFormClass(const KV_PAGECTX* ctx) { return ctx->pLayout->FormClass(ctx->pRecord); }
DWORD KvResolutionClass(KV_PAGECTX* ctx) { return ctx->pLayout->ResolutionClass(ctx->pRecord); }
LONG KvCopyClass(const KV_PAGECTX* ctx) { return ctx->pLayout->CopyClass(ctx->pRecord); }
BOOL KvIsNotRotatePaperSize(const KV_PAGECTX* ctx) { return ctx->pLayout->IsNotRotatePaperSize(ctx->pRecord); }

void KvCommit(KV_PAGECTX* ctx)
{
    // When the current record is itself the committed one there is nothing to copy, and memcpy
    // must not be given overlapping memory.
    if (ctx->pCommitted && ctx->pCommitted != ctx->pRecord)
        std::memcpy(ctx->pCommitted, ctx->pRecord, ctx->pLayout->recordSize);
}

void KvBackup(const KV_PAGECTX* ctx, void* save) { std::memcpy(save, ctx->pRecord, ctx->pLayout->recordSize); }

void KvRestore(KV_PAGECTX* ctx, const void* save) { std::memcpy(ctx->pRecord, save, ctx->pLayout->recordSize); }

const DEVICE_INFO* KvDeviceInfo(const KV_PAGECTX* ctx) { return GetDeviceInfo((DWORD)KvGet(ctx, KS_ModelIndex)); }

// The first matching pair wins, and an id without a pair comes back unchanged, so a map needs to
// list only the ids that differ.
WORD KvMapId(const KV_PAGECTX* ctx, int kind, WORD ntId)
{
    if (!ctx || !ctx->pIdMap) return ntId;
    for (DWORD i = 0; i < ctx->pIdMap->count; i++) {
        const KV_IDPAIR& p = ctx->pIdMap->pairs[i];
        if (p.kind == kind && p.ntId == ntId) return p.id;
    }
    return ntId;
}
