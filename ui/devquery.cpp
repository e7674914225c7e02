// DevQueryPrintEx: whether a job's record can be printed on the printer,
// with the reason in the spooler's buffer, and its small formatter DQPsprintf.
#include "lib/defaults.h"
#include "lib/validate.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "platform/nt/ui_resources.h"
#include "platform/nt/ui_strings.h"
#include "ui/exports.h"
#include "ui/queries.h"
#include "ui/resource_ids.h"
#include "ui/uidll.h"

namespace {

// The number formats of DQPsprintf: %X, %x, %u, %d.
const WCHAR* const pNumFmt[4] = {u"%lX", u"%lx", u"%lu", u"%ld"};

// The longest number is -2147483648, 11 characters and a terminator, so 16 leaves room to spare.
#define KV_DQP_NUMBER_CHARS 16

// The output state: the buffer, its room and the count so far.
struct DQPOUT {
    // May be null; then nothing is stored and only cNeeded grows.
    PWSTR pBuf;
    DWORD cchBuf;
    DWORD cWritten;
    DWORD cNeeded;  // terminator included
};

void PutChar(DQPOUT* o, WCHAR c)
{
    // The count rises even when the character is dropped, so cNeeded gives the full size. The + 1
    // keeps the last place for the terminator: with cchBuf 4, three characters are stored and a
    // fourth is only counted.
    o->cNeeded++;
    if (o->pBuf && o->cWritten + 1 < o->cchBuf) o->pBuf[o->cWritten++] = c;
}

void PutString(DQPOUT* o, PCWSTR s)
{
    for (; *s; s++) PutChar(o, *s);
}

}  // namespace

INT DQPvsprintf(HINSTANCE hInstance, PWSTR pBuf, DWORD cchBuf, DWORD* pcchNeeded, PCWSTR pFormat, va_list args)
{
    // A zero length drops the buffer pointer too, so the terminator at the end is not written into
    // a buffer without room.
    DQPOUT o = {cchBuf ? pBuf : nullptr, cchBuf, 0, 1};
    for (PCWSTR p = pFormat; p && *p; p++) {
        if (*p != u'%') {
            PutChar(&o, *p);
            continue;
        }
        // A lone percent sign at the end of the format stops the loop and prints nothing.
        if (!p[1]) break;
        const WCHAR c = *++p;
        WCHAR tmp[KV_DQP_STRING_CHARS + 1];
        switch (c) {
        case u'!':
            // Emptied first, so an id that cannot be loaded adds no text.
            tmp[0] = 0;
            LoadStringW(hInstance, va_arg(args, UINT), tmp, KV_DQP_STRING_CHARS + 1);
            PutString(&o, tmp);
            break;
        case u'c':
            // A character passed through variable arguments is promoted to int, so it must be
            // fetched as one.
            PutChar(&o, (WCHAR)va_arg(args, int));
            break;
        case u's': {
            PCWSTR s = va_arg(args, PCWSTR);
            if (s) {
                PutString(&o, s);
            } else if (o.pBuf && o.cWritten + 1 < o.cchBuf) {
                o.pBuf[o.cWritten++] = u' ';  // a null string shows as one blank, not counted
            }
            break;
        }
        case u'X':
        case u'x':
        case u'u':
        case u'd': {
            const INT k = c == u'X' ? 0 : c == u'x' ? 1 : c == u'u' ? 2 : 3;
            WCHAR num[KV_DQP_NUMBER_CHARS];
            if (k == 3)
                wsprintfW(num, pNumFmt[k], va_arg(args, LONG));
            else
                wsprintfW(num, pNumFmt[k], va_arg(args, DWORD));
            PutString(&o, num);
            break;
        }
        default:
            // An unknown letter is copied without its percent sign, so "%%" prints a single one.
            PutChar(&o, c);
            break;
        }
    }
    if (o.pBuf) o.pBuf[o.cWritten] = 0;
    if (pcchNeeded) *pcchNeeded = o.cNeeded;
    // Counts the stored characters without the terminator; a caller detects truncation through
    // pcchNeeded.
    return (INT)o.cWritten;
}

INT DQPsprintf(HINSTANCE hInstance, PWSTR pBuf, DWORD cchBuf, DWORD* pcchNeeded, PCWSTR pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    INT r = DQPvsprintf(hInstance, pBuf, cchBuf, pcchNeeded, pFormat, args);
    va_end(args);
    return r;
}

BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo)
{
    if (!pDQPInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a record there is nothing to check, and the job is accepted.
    if (!pDQPInfo->pDevMode) return TRUE;
    UINT error = 0;
    // Starts as null because the clean-up below runs on every error path and frees only what was
    // obtained.
    DRIVERDEVMODE* pdm = nullptr;
    PPDDATA* pPpd = LoadPpdFile(pDQPInfo->hPrinter, TRUE);
    if (!pPpd) {
        error = IDS_ERR_PPD;
    } else if (!(pdm = (DRIVERDEVMODE*)GlobalAlloc(GPTR, sizeof(DRIVERDEVMODE)))) {
        error = IDS_ERR_MEMORY;
    } else {
        SetDefaultDevMode(pdm, nullptr, pPpd);
        if (!ValidateSetDevMode(pdm, pDQPInfo->pDevMode, CallerRecordSize(pDQPInfo->pDevMode), pPpd))
            error = IDS_ERR_DEVMODE;
    }
    // The error value is both the failure flag and the string id that "%!" loads. cchNeeded tells
    // the caller how large the buffer has to be for the whole text.
    if (error) DQPsprintf(ghInstance, pDQPInfo->pszErrorStr, pDQPInfo->cchErrorStr, &pDQPInfo->cchNeeded, u"%!", error);
    if (pdm) GlobalFree(pdm);
    if (pPpd) UnloadPpdFile(pPpd);
    return error ? FALSE : TRUE;
}
