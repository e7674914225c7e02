// The output channel: buffering of the job's bytes in the PDEV, spooler
// writes, and the formatted writers (lines, strings, number lists with their
// comma rule).
#include "render/output.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "lib/kvsprintf.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "render/jobform.h"
#include "render/pdev.h"

#define PS_DIRECT_PIECE 4096  // largest direct spooler write
#define PS_NUMBER_MAX 24      // room for one value with sign, decimals and comma

const char* const Fracs[100] = {
    "",    ".01", ".02", ".03", ".04", ".05", ".06", ".07", ".08", ".09", ".1",  ".11", ".12", ".13", ".14",
    ".15", ".16", ".17", ".18", ".19", ".2",  ".21", ".22", ".23", ".24", ".25", ".26", ".27", ".28", ".29",
    ".3",  ".31", ".32", ".33", ".34", ".35", ".36", ".37", ".38", ".39", ".4",  ".41", ".42", ".43", ".44",
    ".45", ".46", ".47", ".48", ".49", ".5",  ".51", ".52", ".53", ".54", ".55", ".56", ".57", ".58", ".59",
    ".6",  ".61", ".62", ".63", ".64", ".65", ".66", ".67", ".68", ".69", ".7",  ".71", ".72", ".73", ".74",
    ".75", ".76", ".77", ".78", ".79", ".8",  ".81", ".82", ".83", ".84", ".85", ".86", ".87", ".88", ".89",
    ".9",  ".91", ".92", ".93", ".94", ".95", ".96", ".97", ".98", ".99",
};

void psinitbuf(PDEV* pdev)
{
    pdev->cjBuffer = PS_BUFFER_SIZE;
    pdev->cjHeld = 0;
    pdev->pbNext = pdev->abBuffer;
}

// One spooler write that must be taken whole; a failure makes the channel dead.
static BOOL bSpoolWrite(PDEV* pdev, const BYTE* pb, ULONG cb)
{
    DWORD cWritten = 0;
    BOOL bWrote = EngWritePrinter(pdev->hPrinter, (PVOID)pb, cb, &cWritten);
    if (!bWrote || cWritten != cb) {
        // A short write that succeeded sets no error of its own.
        DWORD e = bWrote ? 0 : EngGetLastError();
        pdev->dwWriteError = e ? e : ERROR_WRITE_FAULT;
        pdev->flState |= FS_OUTPUTFAILED;
        return FALSE;
    }
    return TRUE;
}

BOOL psflush(PDEV* pdev)
{
    if (pdev->flState & FS_OUTPUTFAILED) {
        psinitbuf(pdev);
        return TRUE;
    }
    if (pdev->cjHeld == 0) return TRUE;
    BOOL ok = bSpoolWrite(pdev, pdev->abBuffer, pdev->cjHeld);
    psinitbuf(pdev);
    return ok;
}

BOOL pswrite(PDEV* pdev, const void* pv, ULONG cb)
{
    if (pdev->flState & FS_OUTPUTFAILED) return FALSE;
    const BYTE* pb = (const BYTE*)pv;
    if ((uint64_t)pdev->cjHeld + cb > pdev->cjBuffer) {
        if (!psflush(pdev)) return FALSE;
        while (cb > PS_DIRECT_MIN) {
            ULONG piece = cb < PS_DIRECT_PIECE ? cb : PS_DIRECT_PIECE;
            if (!bSpoolWrite(pdev, pb, piece)) return FALSE;
            pb += piece;
            cb -= piece;
        }
    }
    if (cb) {
        std::memcpy(pdev->pbNext, pb, cb);
        pdev->pbNext += cb;
        pdev->cjHeld += cb;
    }
    return TRUE;
}

LONG psprintf(PDEV* pdev, const char* format, ...)
{
    char line[PS_LINE_SIZE];
    va_list args;
    va_start(args, format);
    INT n = VSPRINTF(line, sizeof line, format, args);
    va_end(args);
    if (n < 1) return n;
    return pswrite(pdev, line, (ULONG)n) ? n : -1;
}

BOOL psputs(PDEV* pdev, const char* psz) { return pswrite(pdev, psz, (ULONG)std::strlen(psz)); }

// Formats one value; divisor 1, 10 or 100 selects integer, tenths or hundredths.
static inline char* pszNumber(char* pc, LONG v, LONG divisor)
{
    int64_t w = v;
    if (w < 0) {
        *pc++ = '-';
        w = -w;
    }
    uint64_t mag = (uint64_t)w;
    pc = PutMagnitude(pc, mag / (uint64_t)divisor);
    if (divisor > 1) {
        const char* frac = Fracs[(mag % (uint64_t)divisor) * (100 / (uint64_t)divisor)];
        while (*frac) *pc++ = *frac++;
    }
    return pc;
}

// The comma rule of number lists: a comma follows every value, except the last
// of a list in HP-GL/2.
static inline BOOL bCommaAfter(BOOL bHpgl2, LONG i, LONG n) { return !bHpgl2 || i + 1 < n; }

// The number-list writer: values go into one line (in the buffer when it has
// room for a whole line), written in parts when the line would overflow.
static BOOL bPutNumbers(PDEV* pdev, LONG n, LONG divisor, va_list args)
{
    char scratch[PS_NUMLIST_SIZE];
    char* line = psreserve(pdev, scratch, sizeof scratch);
    char* pc = line;
    BOOL bHpgl2 = CommandForm(pdev) == CMDFORM_HPGL2;
    for (LONG i = 0; i < n; i++) {
        if ((size_t)(line + PS_NUMLIST_SIZE - pc) < PS_NUMBER_MAX) {
            if (!pscommit(pdev, line, pc)) return FALSE;
            line = psreserve(pdev, scratch, sizeof scratch);
            pc = line;
        }
        pc = pszNumber(pc, va_arg(args, LONG), divisor);
        if (bCommaAfter(bHpgl2, i, n)) *pc++ = ',';
    }
    return pscommit(pdev, line, pc);
}

char* PutNumberList(const PDEV* pdev, char* pc, const LONG* values, LONG n)
{
    BOOL bHpgl2 = CommandForm(pdev) == CMDFORM_HPGL2;
    for (LONG i = 0; i < n; i++) {
        pc = pszNumber(pc, values[i], 1);
        if (bCommaAfter(bHpgl2, i, n)) *pc++ = ',';
    }
    return pc;
}

BOOL psputint(PDEV* pdev, LONG n, ...)
{
    va_list args;
    va_start(args, n);
    BOOL ok = bPutNumbers(pdev, n, 1, args);
    va_end(args);
    return ok;
}

BOOL psputfix01(PDEV* pdev, LONG n, ...)
{
    va_list args;
    va_start(args, n);
    BOOL ok = bPutNumbers(pdev, n, 10, args);
    va_end(args);
    return ok;
}

BOOL psputfix001(PDEV* pdev, LONG n, ...)
{
    va_list args;
    va_start(args, n);
    BOOL ok = bPutNumbers(pdev, n, 100, args);
    va_end(args);
    return ok;
}
