// DrvDeviceCapabilities: what the printer can do for a record made of the
// model's defaults, the printer's stored record and the caller's record,
// with the paper list and extent helpers over the forms of the record's class.
#include <cstring>

#include "lib/defaults.h"
#include "lib/filters.h"
#include "lib/forms.h"
#include "lib/kvstring.h"
#include "lib/kvsys.h"
#include "lib/printerprops.h"
#include "lib/validate.h"
#include "platform/nt/memory.h"
#include "platform/nt/spooler.h"
#include "ui/exports.h"
#include "ui/queries.h"
#include "ui/uidll.h"

namespace {

// Answers a capability query by building one record and then either reading a field of it or
// walking the forms of its class. DrvDeviceCapabilities takes a model object and a zeroed record,
// has BuildRecord fill the record, and releases both before it returns. Form queries pass through
// FormCapability, which hands one form list to PsEnumPaperSizes or PsCalcMinMaxExtent. Both walk
// the list from index 0, because FormCode numbers the user rows in the order it meets them.
#define KV_EXTENT_START_MIN 0x7FFFFFFF

// The paper code each form answers: user template rows become 280..289 in
// order, a later one stays 256.
WORD FormCode(const PAPERENTRY* pForms, DWORD i, DWORD* pcUser)
{
    // The counter belongs to the caller and must start at 0 for each walk. The third
    // PAPER_APPLICATION row, for example, gets PAPER_USER_FIRST + 2, which is 282.
    WORD code = (WORD)PAPER_KEY_CODE(pForms[i].Key);
    if (code == PAPER_APPLICATION && *pcUser < KV_USER_PAPERS) code = (WORD)(PAPER_USER_FIRST + (*pcUser)++);
    return code;
}

// Width and length of a form with its code.
void FormSize(const DRIVERDEVMODE* pdm, const PAPERENTRY* pForm, WORD code, LONG* pW, LONG* pL)
{
    const DRIVEREXTRA* x = &pdm->dmExtra;
    // Free-size, application and user codes take their size from the record, so the answer follows
    // its settings; other codes use the form row.
    if (code == PAPER_FREE_SIZE) {
        *pW = x->ImageableArea[0];
        *pL = x->ImageableArea[1];
    } else if (code == PAPER_APPLICATION) {
        *pW = x->AppPaperSize.Width;
        *pL = x->AppPaperSize.Length;
    } else if (code >= PAPER_USER_FIRST && code <= PAPER_USER_LAST) {
        *pW = x->UserPaperSize[code - PAPER_USER_FIRST].Width;
        *pL = x->UserPaperSize[code - PAPER_USER_FIRST].Length;
    } else {
        *pW = pForm->Width;
        *pL = pForm->Length;
    }
}

// A name from a 32-character field (terminated or not) into a zero-filled slot.
void CopyNameSlot(PWSTR pSlot, const WCHAR* pField, INT cchField)
{
    // Zeroing the slot and copying at most KV_DC_PAPERNAME_CHARS - 1 characters leaves a
    // terminator even when the field has none.
    std::memset(pSlot, 0, KV_DC_PAPERNAME_CHARS * sizeof(WCHAR));
    for (INT i = 0; i < cchField && i < KV_DC_PAPERNAME_CHARS - 1 && pField[i]; i++) pSlot[i] = pField[i];
}

LONG EnumResolutions(DRIVERDEVMODE* pdm, LONG* pOut)
{
    // Bit 0x100 is masked here and in the table rows, so a row that differs from the record's
    // class only in that bit still matches.
    const DWORD cls = GetValidResolutionFlag(pdm) & ~(DWORD)0x100;
    LONG n = 0;
    for (DWORD i = 0; i <= KV_RESO_ROWS; i++) {
        if ((ResoTable[i].Class & ~(DWORD)0x100) != cls) continue;
        // Without a buffer the rows are only counted, which lets a caller size it first. Each
        // match fills two LONGs, so 3 matches need 6.
        if (pOut) {
            pOut[2 * n] = ResoTable[i].Dpi;
            pOut[2 * n + 1] = ResoTable[i].Dpi;
        }
        n++;
    }
    return n;
}

// Answers of the capabilities that use the form list.
LONG FormCapability(DRIVERDEVMODE* pdm, WORD iDevCap, PVOID pvOutput)
{
    DWORD cForms = 0;
    PAPERENTRY* pForms = GetDatabaseForms(&cForms, GetValidFormFlag(pdm));
    // An empty list is answered as a failure, -1, and not as a count of 0.
    if (!pForms || cForms == 0) {
        KvFreeMem(pForms);
        return -1;
    }
    LONG r;
    switch (iDevCap) {
    case DC_PAPERS:
        // One output pointer is passed per query. If the caller gave no buffer, all three are null
        // and the call just returns the number of forms.
        r = PsEnumPaperSizes(pdm, pForms, cForms, nullptr, (WORD*)pvOutput, nullptr);
        break;
    case DC_PAPERSIZE:
        r = PsEnumPaperSizes(pdm, pForms, cForms, nullptr, nullptr, (LONG*)pvOutput);
        break;
    case DC_PAPERNAMES:
        r = PsEnumPaperSizes(pdm, pForms, cForms, (PWSTR)pvOutput, nullptr, nullptr);
        break;
    default:
        r = PsCalcMinMaxExtent(pdm, (LONG*)pvOutput, pForms, cForms, iDevCap);
        break;
    }
    KvFreeMem(pForms);
    return r;
}

// The record of the query: defaults, the printer's stored record, the caller's; FALSE when the caller's fails.
BOOL BuildRecord(DRIVERDEVMODE* pdm, HANDLE hPrinter, PCWSTR pDeviceName, const DEVMODEW* pDevMode, const PPDDATA* pPpd)
{
    // The defaults go in first so that the two validations start from a filled record, and the
    // caller's record comes last.
    SetDefaultDevMode(pdm, pDeviceName, pPpd);
    PRINTER_INFO_2* pInfo = (PRINTER_INFO_2*)MyGetPrinter(hPrinter, 2);
    if (pInfo) {
        // The result is ignored here, so a stored record that fails validation does not fail the
        // query.
        if (pInfo->pDevMode) ValidateSetDevMode(pdm, pInfo->pDevMode, CallerRecordSize(pInfo->pDevMode), pPpd);
        KvFreeMem(pInfo);
    }
    return !pDevMode || ValidateSetDevMode(pdm, pDevMode, CallerRecordSize(pDevMode), pPpd);
}

}  // namespace

LONG PsEnumPaperSizes(const DRIVERDEVMODE* pdm, const PAPERENTRY* pForms, DWORD cForms, PWSTR pNames, WORD* pPapers,
                      LONG* pSizes)
{
    DWORD cUser = 0;
    for (DWORD i = 0; i < cForms; i++) {
        const WORD code = FormCode(pForms, i, &cUser);
        if (pPapers) pPapers[i] = code;
        // Sizes are stored as width and length pairs: form 3 writes pSizes[6] and pSizes[7].
        if (pSizes) FormSize(pdm, &pForms[i], code, &pSizes[2 * i], &pSizes[2 * i + 1]);
        if (pNames) {
            // Slots have a fixed width, so the position of a name does not depend on the length of
            // the names before it.
            PWSTR slot = pNames + (size_t)i * KV_DC_PAPERNAME_CHARS;
            if (code == PAPER_APPLICATION)
                CopyNameSlot(slot, pdm->dmExtra.AppPaperSize.Name, KV_USERPAPER_NAME_CHARS);
            else if (code >= PAPER_USER_FIRST && code <= PAPER_USER_LAST)
                CopyNameSlot(slot, pdm->dmExtra.UserPaperSize[code - PAPER_USER_FIRST].Name, KV_USERPAPER_NAME_CHARS);
            else
                CopyStringW(slot, pForms[i].FormName, KV_DC_PAPERNAME_CHARS);
        }
    }
    return (LONG)cForms;
}

LONG PsCalcMinMaxExtent(const DRIVERDEVMODE* pdm, LONG* pExtent, const PAPERENTRY* pForms, DWORD cForms,
                        WORD capability)
{
    if (!pExtent) return 0;
    const BOOL bMin = capability == DC_MINEXTENT;
    // The minimum starts at the largest LONG and the maximum at 0, so the first form with a real
    // size replaces the start value.
    LONG w = bMin ? KV_EXTENT_START_MIN : 0;
    LONG l = w;
    DWORD cUser = 0;
    for (DWORD i = 0; i < cForms; i++) {
        LONG fw, fl;
        FormSize(pdm, &pForms[i], FormCode(pForms, i, &cUser), &fw, &fl);
        // Width and length are compared separately, so the result need not be an existing form:
        // 100 x 400 and 300 x 200 give a minimum of 100 x 200.
        if (bMin ? fw < w : fw > w) w = fw;
        if (bMin ? fl < l : fl > l) l = fl;
    }
    pExtent[0] = w;
    pExtent[1] = l;
    return (LONG)cForms;
}

DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, PVOID pvOutput, DEVMODEW* pDevMode)
{
    PPDDATA* pPpd = LoadPpdFile(hPrinter, TRUE);
    if (!pPpd) return (DWORD)-1;
    // GPTR returns zeroed memory. From here on, both the record and the model object have to be
    // released on the way out.
    DRIVERDEVMODE* pdm = (DRIVERDEVMODE*)GlobalAlloc(GPTR, sizeof(DRIVERDEVMODE));
    if (!pdm) {
        UnloadPpdFile(pPpd);
        return (DWORD)-1;
    }
    // This stays the answer when BuildRecord fails, so a bad caller record gives -1 for each
    // capability.
    LONG r = -1;
    if (BuildRecord(pdm, hPrinter, pDeviceName, pDevMode, pPpd)) {
        switch (iDevCap) {
        case DC_FIELDS:
            r = (LONG)pdm->dmPublic.dmFields;
            break;
        case DC_PAPERS:
        case DC_PAPERSIZE:
        case DC_MINEXTENT:
        case DC_MAXEXTENT:
        case DC_PAPERNAMES:
            r = FormCapability(pdm, iDevCap, pvOutput);
            break;
        case DC_DUPLEX:
            r = 0;
            break;
        case DC_SIZE:
            r = pdm->dmPublic.dmSize;
            break;
        case DC_EXTRA:
            r = pdm->dmPublic.dmDriverExtra;
            break;
        case DC_VERSION:
            r = pdm->dmPublic.dmSpecVersion;
            break;
        case DC_DRIVER:
            r = pdm->dmPublic.dmDriverVersion;
            break;
        case DC_ENUMRESOLUTIONS:
            r = EnumResolutions(pdm, (LONG*)pvOutput);
            break;
        case DC_FILEDEPENDENCIES:
            // The dependency list is empty: a single terminator is written if there is a buffer,
            // and the count is 0.
            if (pvOutput) *(WCHAR*)pvOutput = 0;
            r = 0;
            break;
        case DC_TRUETYPE:
            r = DCTT_DOWNLOAD;
            break;
        case DC_ORIENTATION:
            r = KV_DC_ORIENTATION;
            break;
        case DC_COPIES: {
            const LONG flag = GetValidCopyFlag(pdm);
            // Only these two copy flags report KV_DC_MAX_COPIES; any other flag reports a single
            // copy.
            r = (flag == COPY_NOT_SETTABLE || flag == COPY_SETTABLE) ? KV_DC_MAX_COPIES : 1;
            break;
        }
        default:  // DC_BINS, DC_BINNAMES, unknown codes
            r = -1;
            break;
        }
    }
    GlobalFree(pdm);
    UnloadPpdFile(pPpd);
    return (DWORD)r;
}
