// Validation, merging and conversion of DEVMODEs from outside. A caller's
// record is only read through its given length: the header words first, then
// nothing past dmSize + dmDriverExtra; a private part taken from outside goes
// through the sanitiser before anything uses it.
#include "lib/validate.h"

#include <cstring>

#include "lib/defaults.h"
#include "lib/filters.h"
#include "lib/forms.h"
#include "lib/kvstring.h"
#include "lib/kvsys.h"
#include "lib/modeldb.h"
#include "lib/sanitize.h"

// Two ways lead through this code: conversion, which reshapes a record for another version, and
// merging, which takes over fields one at a time. ConvertDevmode does the byte work for both and
// reads the target's sizes from the target itself, so that header must be filled in before the
// call. ConvertDevmodeOut and the CDM_CONVERT351 mode stamp it themselves, while CDM_CONVERT
// expects it from the caller. ValidateSetDevMode converts into a heap copy of the current record
// and then moves accepted values across in numbered steps, whose order matters because later steps
// consult the private part that step 3 may have replaced.
const WORD psDriverVersions[DRVVER_COUNT] = {KV_DRIVER_VERSION, KV_DRIVEREXTRA_SIZE, KV_DRIVER_VERSION_351, 0};

const PAPERCODEMAP PaperCodeMap[KV_PAPER_MAP_ROWS] = {
    {DMPAPER_A3, PAPER_ISO_A3},     {DMPAPER_A4, PAPER_ISO_A4},     {DMPAPER_B4, PAPER_ISO_B4},
    {DMPAPER_B5, PAPER_ISO_B5},     {DMPAPER_CSHEET, PAPER_ANSI_C}, {DMPAPER_DSHEET, PAPER_ANSI_D},
    {DMPAPER_ESHEET, PAPER_ANSI_E}, {DMPAPER_A2, PAPER_ISO_A2},
};

namespace {

// Offsets of the header words every reader needs.
constexpr size_t kOffSpecVersion = offsetof(DEVMODEW, dmSpecVersion);
constexpr size_t kOffDriverVersion = offsetof(DEVMODEW, dmDriverVersion);
constexpr size_t kOffSize = offsetof(DEVMODEW, dmSize);
constexpr size_t kOffDriverExtra = offsetof(DEVMODEW, dmDriverExtra);

// Header words are read and written bytewise: a caller's buffer need not be aligned.
WORD GetWord(const void* p, size_t off)
{
    WORD w;
    std::memcpy(&w, (const BYTE*)p + off, sizeof w);
    return w;
}

void PutWord(void* p, size_t off, WORD w) { std::memcpy((BYTE*)p + off, &w, sizeof w); }

// The version of a record already known to be readable.
WORD VersionOf(const void* pdm)
{
    // A known public size outweighs the stored version: a 188-byte record counts as
    // DM_SPECVERSION_0320 whatever it claims. With any other size the stored word is the answer,
    // and a 0 there makes the record's version unknown to the callers.
    switch (GetWord(pdm, kOffSize)) {
    case DEVMODE_SIZE_0320:
        return DM_SPECVERSION_0320;
    case DEVMODE_SIZE_0400:
        return DM_SPECVERSION_0400;
    case DEVMODE_SIZE_0401:
        return DM_SPECVERSION;
    default:
        return GetWord(pdm, kOffSpecVersion);
    }
}

BOOL IsCurrentPrivatePart(const DRIVERDEVMODE* pdm)
{
    // The signature alone would not do: the working copy starts out as the current record, so an
    // incoming record without a private part would still show a matching signature. The two header
    // words, taken from the incoming record, tell the cases apart.
    return pdm->dmPublic.dmDriverVersion == KV_DRIVER_VERSION && pdm->dmPublic.dmDriverExtra == KV_DRIVEREXTRA_SIZE &&
           std::memcmp(pdm->dmExtra.Signature, KV_SIGNATURE, KV_SIGNATURE_SIZE) == 0;
}

// Repairs an output of the conversion that carries a private part of this driver.
void SanitizeConverted(DEVMODEW* pdmOut)
{
    const WORD size = GetWord(pdmOut, kOffSize);
    // The size must match before the signature is read, since a shorter private part may end
    // before it.
    if (GetWord(pdmOut, kOffDriverVersion) != KV_DRIVER_VERSION ||
        GetWord(pdmOut, kOffDriverExtra) != KV_DRIVEREXTRA_SIZE)
        return;
    BYTE* pExtra = (BYTE*)pdmOut + size;
    if (std::memcmp(pExtra, KV_SIGNATURE, KV_SIGNATURE_SIZE) != 0) return;
    static_assert(sizeof(DRIVEREXTRA) == KV_DRIVEREXTRA_SIZE);
    DRIVEREXTRA dx;
    // The private part begins dmSize bytes into the record, which need not be an aligned address,
    // so it is repaired in a local copy and written back.
    std::memcpy(&dx, pExtra, sizeof dx);
    SanitizeDriverExtra(&dx, dx.ModelIndex);
    std::memcpy(pExtra, &dx, sizeof dx);
    TerminateStringW(pdmOut->dmDeviceName, CCHDEVICENAME);
    // A short public part may end before dmFormName; terminating it then would write into the
    // private part or past the record.
    if (size >= offsetof(DEVMODEW, dmFormName) + sizeof pdmOut->dmFormName)
        TerminateStringW(pdmOut->dmFormName, CCHFORMNAME);
}

// The incoming public paper size: 0 not given, 1 usable (clamped to the page),
// -1 given but not positive (the current size stays).
int PublicPaperSize(const DRIVERDEVMODE* pdmIn, DWORD fields, LONG limit, LONG* pw, LONG* pl)
{
    // Width and length count only as a pair; a record with just one of the two bits is treated as
    // giving no size.
    if ((fields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) != (DM_PAPERWIDTH | DM_PAPERLENGTH)) return 0;
    const LONG w = pdmIn->dmPublic.dmPaperWidth, l = pdmIn->dmPublic.dmPaperLength;
    // The outputs stay untouched here, so callers may use them only when the answer is 1.
    if (w <= 0 || l <= 0) return -1;
    *pw = w > limit ? limit : w;
    *pl = l > limit ? limit : l;
    return 1;
}

// Takes a form by name: field bits, dmFormName and the form's sizes.
void TakeForm(DRIVERDEVMODE* pdmCur, PCWSTR pwstrName)
{
    // MergePaper passes names that lie inside pdmCur itself, so the name is copied out before the
    // record is changed.
    WCHAR name[CCHFORMNAME];
    CopyStringW(name, pwstrName, CCHFORMNAME);
    pdmCur->dmPublic.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
    std::memcpy(pdmCur->dmPublic.dmFormName, name, sizeof name);
    SetFormSize(pdmCur, name);
}

// Step 6 of the merge: the paper of the incoming record.
void MergePaper(DRIVERDEVMODE* pdmCur, const DRIVERDEVMODE* pdmIn, DWORD fields, BOOL taken)
{
    DRIVEREXTRA* pdx = &pdmCur->dmExtra;
    const LONG code = MapPaperCode(pdmIn->dmPublic.dmPaperSize);
    LONG w = 0, l = 0;
    // The limit comes from the current OptionFlags, which are already the incoming ones when the
    // private part was taken in step 3.
    const int given = PublicPaperSize(pdmIn, fields, PageLimit(pdx->OptionFlags), &w, &l);

    if (code >= PAPER_ISO_A0 && code <= PAPER_FREE_SIZE) {
        // Fixed forms and "Free Size"; a taken private part already holds its own size.
        if (!taken && given > 0) {
            pdx->ImageableArea[0] = w;
            pdx->ImageableArea[1] = l;
        }
        // The table key is the sum of the form flag and the paper code. A key without a row leaves
        // the form name and dmFields as they were.
        const PAPERENTRY* row = FindPaperByKey(GetValidFormFlag(pdmCur) + (DWORD)code);
        if (row) TakeForm(pdmCur, row->FormName);
    } else if (code >= PAPER_USER_FIRST && code <= PAPER_USER_LAST) {
        // PAPER_USER_FIRST is slot 0, and the range test above keeps the index from going
        // negative. A new size goes both into the slot and into ImageableArea.
        USERPAPER* up = &pdx->UserPaperSize[code - PAPER_USER_FIRST];
        if (!taken && given > 0) {
            pdx->ImageableArea[0] = up->Width = w;
            pdx->ImageableArea[1] = up->Length = l;
        }
        TakeForm(pdmCur, up->Name);
    } else {
        // Any other code is the application's size.
        if (given > 0) {
            pdx->AppPaperSize.Width = w;
            pdx->AppPaperSize.Length = l;
        } else if (given == 0 && taken) {
            // The private part came over but no public size did, so the defaults replace the
            // application size that arrived with it. With a size given but not positive, the
            // stored one stays and only the form is taken.
            pdx->AppPaperSize.Width = KV_DEFAULT_PAPER_WIDTH;
            pdx->AppPaperSize.Length = KV_DEFAULT_PAPER_LENGTH;
        } else if (given == 0) {
            // With neither a size nor a private part there is nothing to apply, and the current
            // paper stays.
            return;
        }
        TakeForm(pdmCur, pdx->AppPaperSize.Name);
    }
}

// TRUE when the resolution is offered in the class.
BOOL IsResolutionInClass(LONG dpi, DWORD cls)
{
    // A row with Dpi 0 ends the table, so a resolution of 0 never matches.
    for (const RESOENTRY* r = ResoTable; r->Dpi; r++)
        if (r->Class == cls && r->Dpi == dpi) return TRUE;
    return FALSE;
}

}  // namespace

BOOL IsDevmodeReadable(const DEVMODEW* pdm, size_t cb)
{
    // The length is tested first because dmSize and dmDriverExtra lie within the first 72 bytes
    // and may be read only once those are known to exist.
    if (!pdm || cb < KV_DEVMODE_MIN_SIZE) {
        KvSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const size_t size = GetWord(pdm, kOffSize), extra = GetWord(pdm, kOffDriverExtra);
    // The sum is taken in size_t, so two large words cannot wrap. A public size of 220 with 100
    // private bytes needs cb to be at least 320.
    if (size < KV_DEVMODE_MIN_SIZE || size + extra > cb) {
        KvSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

WORD CheckDevmodeVersion(const DEVMODEW* pdm, size_t cb)
{
    // No record is answered without touching the last error, whereas an unreadable one sets it.
    if (!pdm) return 0;
    if (!IsDevmodeReadable(pdm, cb)) return 0;
    return VersionOf(pdm);
}

SHORT MapPaperCode(SHORT code)
{
    for (const PAPERCODEMAP& m : PaperCodeMap)
        if (m.StandardCode == code) return m.DriverCode;
    return code;
}

LONG ConvertDevmode(const DEVMODEW* pdmSrc, size_t cbSrc, DEVMODEW* pdmDst, size_t cbDst)
{
    // Both records must pass before any size is used, which keeps the copies below within both
    // buffers; a null pointer fails here too.
    if (!CheckDevmodeVersion(pdmSrc, cbSrc) || !CheckDevmodeVersion(pdmDst, cbDst)) return -1;

    // The target keeps its own header.
    const WORD dstVersion = VersionOf(pdmDst);
    const WORD dstDriverVersion = GetWord(pdmDst, kOffDriverVersion);
    const WORD dstSize = GetWord(pdmDst, kOffSize), dstExtra = GetWord(pdmDst, kOffDriverExtra);
    const WORD srcSize = GetWord(pdmSrc, kOffSize), srcExtra = GetWord(pdmSrc, kOffDriverExtra);

    const size_t cbPublic = srcSize < dstSize ? srcSize : dstSize;
    // This overwrites the target's header words, which is why they were saved above and are put
    // back below. From 220 bytes into 188, 188 are copied; from 188 into 220, the target's last 32
    // bytes keep their old content.
    std::memmove(pdmDst, pdmSrc, cbPublic);
    PutWord(pdmDst, kOffSpecVersion, dstVersion);
    PutWord(pdmDst, kOffDriverVersion, dstDriverVersion);
    PutWord(pdmDst, kOffSize, dstSize);
    PutWord(pdmDst, kOffDriverExtra, dstExtra);

    const size_t cbPrivate = srcExtra < dstExtra ? srcExtra : dstExtra;
    // Each private part starts after its own record's dmSize, so the two offsets differ when the
    // public sizes do.
    if (cbPrivate) std::memmove((BYTE*)pdmDst + dstSize, (const BYTE*)pdmSrc + srcSize, cbPrivate);
    return (LONG)(cbPublic + cbPrivate);
}

BOOL ConvertDevmodeOut(const DRIVERDEVMODE* pdmCur, const DEVMODEW* pdmTemplate, size_t cbTemplate, DEVMODEW* pdmOut,
                       size_t cbOut)
{
    if (!pdmCur || !pdmOut) return FALSE;
    const DEVMODEW* cur = &pdmCur->dmPublic;
    const size_t cbCur = (size_t)cur->dmSize + cur->dmDriverExtra;

    // Only the template's header words are used, so 72 bytes suffice and its dmSize +
    // dmDriverExtra need not fit in cbTemplate.
    const BOOL haveTemplate =
        pdmTemplate && cbTemplate >= KV_DEVMODE_MIN_SIZE && GetWord(pdmTemplate, kOffSize) >= KV_DEVMODE_MIN_SIZE;
    if (!haveTemplate) {
        if (cbOut < cbCur) {
            KvSetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(pdmOut, pdmCur, cbCur);
        return TRUE;
    }

    // The output takes the smaller public and the smaller private part.
    WORD specVersion = cur->dmSpecVersion, size = cur->dmSize;
    WORD driverVersion = cur->dmDriverVersion, extra = cur->dmDriverExtra;
    const WORD tSize = GetWord(pdmTemplate, kOffSize), tExtra = GetWord(pdmTemplate, kOffDriverExtra);
    // A version word travels with the size it belongs to. A 188-byte template with no private part
    // turns a 220-byte current record into 188 + 0 bytes under both of the template's versions; a
    // larger template never enlarges the output.
    if (tSize < size) {
        specVersion = GetWord(pdmTemplate, kOffSpecVersion);
        size = tSize;
    }
    if (tExtra < extra) {
        driverVersion = GetWord(pdmTemplate, kOffDriverVersion);
        extra = tExtra;
    }
    if (cbOut < (size_t)size + extra) {
        KvSetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // ConvertDevmode takes the target's sizes from these words, so they must be in place before it
    // runs.
    PutWord(pdmOut, kOffSpecVersion, specVersion);
    PutWord(pdmOut, kOffSize, size);
    PutWord(pdmOut, kOffDriverVersion, driverVersion);
    PutWord(pdmOut, kOffDriverExtra, extra);
    return ConvertDevmode(cur, cbCur, pdmOut, cbOut) > 0;
}

LONG CommonDrvConvertDevmode(PCWSTR pwstrPrinterName, const DEVMODEW* pdmIn, size_t cbIn, DEVMODEW* pdmOut,
                             DWORD* pcbNeeded, DWORD fMode, const WORD* pVersions)
{
    (void)pwstrPrinterName;
    if (!pcbNeeded || !pVersions) {
        KvSetLastError(ERROR_INVALID_PARAMETER);
        return CDM_RESULT_FAILED;
    }
    // The size on entry is saved because *pcbNeeded is overwritten with the result.
    const size_t cbGiven = *pcbNeeded;
    switch (fMode) {
    case CDM_CONVERT:
        if (pdmOut && IsDevmodeReadable(pdmOut, cbGiven) && ConvertDevmode(pdmIn, cbIn, pdmOut, cbGiven) > 0) {
            // Repair follows the copy, because only then does the output hold the private part
            // that came from outside.
            SanitizeConverted(pdmOut);
            *pcbNeeded = (DWORD)GetWord(pdmOut, kOffSize) + GetWord(pdmOut, kOffDriverExtra);
            return CDM_RESULT_DONE;
        }
        KvSetLastError(ERROR_INVALID_PARAMETER);
        return CDM_RESULT_FAILED;
    case CDM_CONVERT351: {
        // With psDriverVersions the private size is 0, so the old form needs 188 bytes.
        const DWORD needed = DEVMODE_SIZE_0320 + (DWORD)pVersions[DRVVER_EXTRA_351];
        if (pdmOut && cbGiven >= needed) {
            PutWord(pdmOut, kOffSpecVersion, DM_SPECVERSION_0320);
            PutWord(pdmOut, kOffSize, DEVMODE_SIZE_0320);
            PutWord(pdmOut, kOffDriverVersion, pVersions[DRVVER_351]);
            PutWord(pdmOut, kOffDriverExtra, pVersions[DRVVER_EXTRA_351]);
            if (ConvertDevmode(pdmIn, cbIn, pdmOut, cbGiven) <= 0) {
                KvSetLastError(ERROR_INVALID_PARAMETER);
                return CDM_RESULT_FAILED;
            }
            *pcbNeeded = needed;
            return CDM_RESULT_DONE;
        }
        *pcbNeeded = needed;
        // The needed size has been stored, so the caller can allocate that much and call again.
        KvSetLastError(ERROR_INSUFFICIENT_BUFFER);
        return CDM_RESULT_FAILED;
    }
    case CDM_DRIVER_DEFAULT: {
        const DWORD needed = DEVMODE_SIZE_0401 + (DWORD)pVersions[DRVVER_EXTRA];
        *pcbNeeded = needed;
        // Only the size is settled here; filling in the defaults is left to the caller.
        if (pdmOut && cbGiven >= needed) return CDM_RESULT_NOT_HANDLED;
        KvSetLastError(ERROR_INSUFFICIENT_BUFFER);
        return CDM_RESULT_FAILED;
    }
    default:
        return CDM_RESULT_NOT_HANDLED;
    }
}

BOOL ValidateSetDevMode(DRIVERDEVMODE* pdmCur, const DEVMODEW* pdmIn, size_t cbIn, const PPDDATA* pPpd)
{
    if (!pdmIn) return TRUE;
    if (!pdmCur || !pPpd) {
        KvSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!CheckDevmodeVersion(pdmIn, cbIn)) return FALSE;

    // 1. A working copy holds the incoming fields under the current header.
    DRIVERDEVMODE* work = (DRIVERDEVMODE*)KvAllocMem(sizeof(DRIVERDEVMODE));
    if (!work) return FALSE;
    // Starting from the current record means that whatever a shorter incoming record lacks keeps
    // its current value.
    std::memcpy(work, pdmCur, sizeof *work);
    if (ConvertDevmode(pdmIn, cbIn, &work->dmPublic, sizeof *work) < 0) {
        KvFreeMem(work);
        return FALSE;
    }
    // The conversion kept the current record's words; the incoming ones are put in for
    // IsCurrentPrivatePart. From here on they no longer describe the size of work.
    work->dmPublic.dmDriverVersion = GetWord(pdmIn, kOffDriverVersion);
    work->dmPublic.dmDriverExtra = GetWord(pdmIn, kOffDriverExtra);

    // 2. Only fields both records carry merge.
    DWORD fields = work->dmPublic.dmFields & pdmCur->dmPublic.dmFields;
    DEVMODEW* cur = &pdmCur->dmPublic;

    // 3. A private part of this driver and model is taken whole, then repaired.
    const BOOL taken = IsCurrentPrivatePart(work) && work->dmExtra.ModelIndex == (DWORD)pPpd->ModelIndex;
    if (taken) {
        // The repair is done in the working copy, so the current record never holds unrepaired
        // private data.
        SanitizeDriverExtra(&work->dmExtra, work->dmExtra.ModelIndex);
        std::memcpy(&pdmCur->dmExtra, &work->dmExtra, sizeof pdmCur->dmExtra);
        bNotIccFileSetDefault(pdmCur);
        // This lets step 7 run even when the common field mask lacks DM_COPIES; the count is then
        // whatever work holds.
        if (GetValidCopyFlag(pdmCur) == COPY_SETTABLE) fields |= DM_COPIES;
    }

    // 4. A resolution the model offers.
    if (fields & DM_PRINTQUALITY) {
        cur->dmFields |= DM_PRINTQUALITY;
        const SHORT dpi = work->dmPublic.dmPrintQuality;
        // With a taken private part the class is read from work, which carries the incoming public
        // fields, while pdmCur receives its paper only in step 6.
        const DWORD cls = GetValidResolutionFlag(taken ? work : pdmCur);
        // A resolution outside the class is ignored and the current one stays, though the field
        // bit is already set.
        if (IsResolutionInClass(dpi, cls)) cur->dmPrintQuality = dpi;
    }

    // 5. Orientation.
    if (fields & DM_ORIENTATION) {
        cur->dmFields |= DM_ORIENTATION;
        const SHORT o = work->dmPublic.dmOrientation;
        // An unknown orientation becomes portrait instead of keeping the current value.
        cur->dmOrientation = (o == DMORIENT_PORTRAIT || o == DMORIENT_LANDSCAPE) ? o : DMORIENT_PORTRAIT;
    }

    // 6. Paper.
    if (fields & DM_PAPERSIZE) MergePaper(pdmCur, work, fields, taken);

    // 7. Copies, where the model lets them be set.
    if (fields & DM_COPIES) {
        if (GetValidCopyFlag(pdmCur) == COPY_SETTABLE) {
            cur->dmFields |= DM_COPIES;
            SHORT n = work->dmPublic.dmCopies;
            // Out-of-range counts are pulled to the nearest bound: 0 becomes 1 and 150 becomes 99.
            cur->dmCopies = n < KV_MIN_COPIES ? KV_MIN_COPIES : (n > KV_MAX_COPIES ? KV_MAX_COPIES : n);
        } else {
            // Where copies cannot be set, the field bit is withdrawn as well, so the record does
            // not offer a count.
            cur->dmFields &= ~(DWORD)DM_COPIES;
            cur->dmCopies = 1;
        }
    }

    // 8. Always colour.
    if (fields & DM_COLOR) {
        cur->dmFields |= DM_COLOR;
        cur->dmColor = DMCOLOR_COLOR;
    }

    // 9.
    KvFreeMem(work);
    return TRUE;
}
