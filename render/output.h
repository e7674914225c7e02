// The output channel of the rendering driver: every byte of a job goes through
// the 4096-byte buffer of the PDEV to the spooler (EngWritePrinter), and the
// number writers format command operands into it with the one comma rule of
// number lists. A failed or short spooler write sets the sticky
// FS_OUTPUTFAILED bit, after which nothing more is written.
#pragma once
#include <cstdint>
#include <cstring>
#include "platform/nt/windef.h"
#include "render/pdev.h"

#define PS_LINE_SIZE 256     // one psprintf line
#define PS_NUMLIST_SIZE 260  // one number list of psputint / psputfix01 / psputfix001
#define PS_NUMLIST_MAX 21    // values per number-list call that fit that line
#define PS_DIRECT_MIN 1024   // overflowing writes go straight out while more than this remains

// Empties the buffer without writing what it holds.
void psinitbuf(PDEV* pdev);
// Appends bytes to the job; FALSE once output has failed.
BOOL pswrite(PDEV* pdev, const void* pv, ULONG cb);
// Reserve and commit: a command of at most cbMax bytes is formatted straight
// into the buffer when that much room is left there (and output has not
// failed), else into the caller's scratch line of cbMax bytes; the commit
// then only advances the buffer, or writes the scratch line with pswrite.
// Either way the spooler sees the same writes as from pswrite of the command.
inline char* psreserve(PDEV* pdev, char* pcScratch, ULONG cbMax)
{
    if ((pdev->flState & FS_OUTPUTFAILED) || pdev->cjHeld + cbMax > pdev->cjBuffer) return pcScratch;
    return (char*)pdev->pbNext;
}
// Takes the bytes from pcStart (returned by psreserve) to pcEnd; FALSE once output has failed.
inline BOOL pscommit(PDEV* pdev, char* pcStart, char* pcEnd)
{
    ULONG cb = (ULONG)(pcEnd - pcStart);
    if (pcStart != (char*)pdev->pbNext) return pswrite(pdev, pcStart, cb);
    pdev->pbNext += cb;
    pdev->cjHeld += cb;
    return TRUE;
}
// Writes the held bytes to the spooler; TRUE when nothing was held or output already failed.
BOOL psflush(PDEV* pdev);
// Formats one line (at most PS_LINE_SIZE - 1 characters) and writes it; bytes written or -1.
LONG psprintf(PDEV* pdev, const char* format, ...);
// The two-digit groups 00 ... 99 of the decimal writer.
inline constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

// The number of decimal digits of a magnitude.
inline int nDecimalDigits(uint64_t mag)
{
    int n = 1;
    for (;;) {
        if (mag < 10) return n;
        if (mag < 100) return n + 1;
        if (mag < 1000) return n + 2;
        if (mag < 10000) return n + 3;
        mag /= 10000;
        n += 4;
    }
}

// Two digits of the table at pc (00 ... 99), in one store.
inline void PutDigitPair(char* pc, uint64_t two) { std::memcpy(pc, kDigitPairs + 2 * two, 2); }

// Writes the magnitude in decimal behind pc (no terminator), two digits a
// step from a table; returns the new end. Magnitudes below 10000, most
// coordinates, take no digit count and no loop.
inline char* PutMagnitude(char* pc, uint64_t mag)
{
    if (mag < 100) {
        if (mag < 10) {
            *pc = (char)('0' + mag);
            return pc + 1;
        }
        PutDigitPair(pc, mag);
        return pc + 2;
    }
    if (mag < 10000) {
        // in 32 bits the division by 100 is one short multiply and a shift
        uint32_t m = (uint32_t)mag, hi = m / 100;
        if (hi < 10) {
            *pc++ = (char)('0' + hi);
        } else {
            PutDigitPair(pc, hi);
            pc += 2;
        }
        PutDigitPair(pc, m - 100 * hi);
        return pc + 2;
    }
    char* end = pc + nDecimalDigits(mag);
    char* p = end;
    // Each step divides by the constant 100, which compiles to a multiply and a shift.
    while (mag >= 100) {
        p -= 2;
        PutDigitPair(p, mag % 100);
        mag /= 100;
    }
    if (mag >= 10)
        PutDigitPair(p - 2, mag);
    else
        p[-1] = (char)('0' + mag);
    return end;
}

// Writes an integer in decimal behind pc, a minus sign first when it is negative; returns the new end.
inline char* PutDecimal(char* pc, LONG v)
{
    int64_t w = v;
    if (w < 0) {
        *pc++ = '-';
        w = -w;
    }
    return PutMagnitude(pc, (uint64_t)w);
}
// Writes a zero-terminated string without its terminator.
BOOL psputs(PDEV* pdev, const char* psz);
// Writes n integers in decimal, each followed by a comma except the last in HP-GL/2.
BOOL psputint(PDEV* pdev, LONG n, ...);
// Writes n values given in tenths with at most one decimal.
BOOL psputfix01(PDEV* pdev, LONG n, ...);
// Writes n values given in hundredths with at most two decimals.
BOOL psputfix001(PDEV* pdev, LONG n, ...);
// Appends n integers in decimal at pc with the comma rule of psputint; returns the new end.
// The fast form of the hot drawing paths, which hold their command in a line of their own.
char* PutNumberList(const PDEV* pdev, char* pc, const LONG* values, LONG n);

// The fraction texts of the number writers: "" and ".01" ... ".99", trailing zero dropped.
extern const char* const Fracs[100];
