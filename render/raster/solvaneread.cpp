// Print setting file readers over the file's bytes: the print-mode block of
// a family-15 quality (found with the library's "@key=value" scan), the
// plot-mode block of a family-19 ink and quality, the pointer to an embedded
// ICC profile and the family-19 monochrome tone table. The print-mode and
// plot-mode blocks keep the strict rule of their format: every position
// read must lie below the file's size, so a block never ends the file.
#include "render/raster/solvaneread.h"

#include <cstring>

#include "lib/solvane.h"
#include "lib/solvane_scan.h"

#define SOLVANE_FAMILY_SOLVANE 15     // qualities with print-mode blocks
#define SOLVANE_FAMILY_PRINTCUT19 19  // inks with plot-mode blocks
#define PLOTMODE_COUNT_AT 4           // N, the number of pass values
#define PLOTMODE_PASSES_AT 6          // the N pass values

namespace {

// The size line that ends a print-mode block's text part; its value ends at
// CR, and the byte after the CR (LF) still belongs to the text part.
constexpr char kBinarySizeKey[] = "@PJL PRINTMODE FORMAT:BINARY SIZE";

ULONG Le32(const BYTE* p) { return (ULONG)p[0] | (ULONG)p[1] << 8 | (ULONG)p[2] << 16 | (ULONG)p[3] << 24; }
USHORT Le16(const BYTE* p) { return (USHORT)(p[0] | p[1] << 8); }

// The word at pos when pos + 3 lies below the file's size (the strict rule).
bool StrictWord(const BYTE* pb, ULONG cb, ULONGLONG pos, ULONG* pv)
{
    if (pos + 3 >= cb) return false;
    *pv = Le32(pb + pos);
    return true;
}

// The u16 at pos when pos + 2 lies below the file's size (the strict rule).
bool StrictShort(const BYTE* pb, ULONG cb, ULONGLONG pos, USHORT* pv)
{
    if (pos + 2 >= cb) return false;
    *pv = Le16(pb + pos);
    return true;
}

// The word at pos when all four of its bytes lie inside the file.
bool InsideWord(const BYTE* pb, ULONG cb, ULONGLONG pos, ULONG* pv)
{
    if (pos + 4 > cb) return false;
    *pv = Le32(pb + pos);
    return true;
}

// Position of the slot of ink i and quality q in the pointer array at base.
ULONGLONG InkSlot(WORD wInk, WORD wQuality, ULONG base)
{
    return ((ULONGLONG)wInk * SOLVANE_INK_SLOTS + wQuality) * 4 + base;
}

}  // namespace

BOOL FindPrintModeBlock(const BYTE* pb, ULONG cb, WORD wQuality, PRINTMODEBLOCK* pBlock)
{
    std::memset(pBlock, 0, sizeof *pBlock);
    ULONG offset = 0;
    // An offset of 0 ends the record list: the quality has no block.
    if (!pb || !StrictWord(pb, cb, SolvaneRecordOffsetPos(wQuality), &offset) || offset == 0 || offset >= cb)
        return FALSE;
    SOLVANEMEMORY m{pb, cb, offset};
    // The size may not exceed the bytes of the file, so no sum below wraps.
    const SOLVANEKEYSCAN scan{kBinarySizeKey, true, false, true, cb};
    ULONGLONG n = 0;
    if (!SolvaneScanKey(SolvaneMemoryBytes(&m), scan, &n)) return FALSE;
    if ((ULONGLONG)m.pos + n >= cb) return FALSE;
    pBlock->Offset = offset;
    pBlock->TextSize = m.pos - offset;
    pBlock->DataSize = (ULONG)n;
    return TRUE;
}

BOOL ReadPlotModeBlock(const BYTE* pb, ULONG cb, WORD wInk, WORD wQuality, WORD wPrintMethod, WORD wPrintPass,
                       PLOTMODEREC* pRec)
{
    std::memset(pRec, 0, sizeof *pRec);
    if (!pb) return FALSE;
    const ULONG base = wPrintMethod != 0 ? SOLVANE_PLOT_MONO_BASE : SOLVANE_PLOT_COLOR_BASE;
    ULONG b = 0;
    // A slot of 0 holds no block.
    if (!StrictWord(pb, cb, InkSlot(wInk, wQuality, base), &b) || b == 0 || b >= cb) return FALSE;
    const ULONGLONG B = b;
    USHORT n = 0;
    if (B + 2 >= cb || !StrictShort(pb, cb, B + PLOTMODE_COUNT_AT, &n)) return FALSE;
    // The colour page offers only the block's N passes; a pass beyond them takes the first.
    const ULONGLONG pass = wPrintPass < n ? wPrintPass : 0;
    const ULONGLONG tail = B + PLOTMODE_PASSES_AT + 2ull * n;  // direction, name, last value
    USHORT passValue = 0, direction = 0, value = 0;
    if (!StrictShort(pb, cb, B + PLOTMODE_PASSES_AT + 2 * pass, &passValue)) return FALSE;
    if (!StrictShort(pb, cb, tail, &direction)) return FALSE;
    if (tail + 2 + PLOTMODE_NAME_BYTES >= cb) return FALSE;
    if (!StrictShort(pb, cb, tail + 2 + PLOTMODE_NAME_BYTES, &value)) return FALSE;
    pRec->Pass = passValue;
    pRec->Direction = direction;
    std::memcpy(pRec->Name, pb + tail + 2, PLOTMODE_NAME_BYTES);
    pRec->Name[PLOTMODE_NAME_BYTES - 1] = 0;
    pRec->Value = value;
    return TRUE;
}

BOOL SolvaneIccStart(const BYTE* pb, ULONG cb, WORD wFamily, WORD wQuality, WORD wInk, ULONG* pStart)
{
    *pStart = 0;
    ULONGLONG at = 0;
    if (wFamily == SOLVANE_FAMILY_SOLVANE)
        at = SolvaneRecordOffsetPos(wQuality) + SOLVANE_RECORD_ICC_AT;
    else if (wFamily == SOLVANE_FAMILY_PRINTCUT19)
        at = InkSlot(wInk, wQuality, SOLVANE_ICC_BASE);
    else
        return TRUE;
    ULONG start = 0;
    if (!pb || !InsideWord(pb, cb, at, &start) || start == 0) return FALSE;
    *pStart = start;
    return TRUE;
}

BOOL ReadMonoToneTable(const BYTE* pb, ULONG cb, WORD wInk, WORD wQuality, BYTE tone[SOLVANE_TONE_ENTRIES])
{
    ULONG t = 0;
    if (!pb || !InsideWord(pb, cb, InkSlot(wInk, wQuality, SOLVANE_TONE_BASE), &t) || t == 0) return FALSE;
    // The low byte of the last word must lie inside the file.
    if ((ULONGLONG)t + 2 * (SOLVANE_TONE_ENTRIES - 1) >= cb) return FALSE;
    for (int i = 0; i < SOLVANE_TONE_ENTRIES; i++) tone[i] = pb[(ULONGLONG)t + 2 * i];
    return TRUE;
}
