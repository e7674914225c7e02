// The print setting file readers shared by the NT and 16-bit drivers: the
// print-mode block of a family-15 quality, the plot-mode block of a family-19
// ink and quality, the ICC profile a file embeds for them, and the family-19
// monochrome tone table. They read the file's bytes within the length given
// and plain settings; opening the file is the caller's. All numbers of the
// file are little-endian; every offset taken from it is checked in 64 bits.
#pragma once
#include "platform/nt/windef.h"

// Family 15: quality record q (q >= 1) at 120 + 40 q; its first word is the
// print-mode block's offset, the word at 36 the embedded profile's.
#define SOLVANE_RECORD_ICC_AT 36
// Family 19: ink entries of 37 words from 96; the slot of ink i and quality q
// in a pointer array lies at (37 i + q) x 4 + the array's base.
#define SOLVANE_INK_SLOTS 37
#define SOLVANE_PLOT_COLOR_BASE 160  // plot-mode block, colour output
#define SOLVANE_ICC_BASE 172         // embedded ICC profile
#define SOLVANE_PLOT_MONO_BASE 196   // plot-mode block, monochrome output
#define SOLVANE_TONE_BASE 212        // monochrome tone table, 256 words
#define SOLVANE_TONE_ENTRIES 256
// The plot-mode block's name field; its last byte is always replaced by 0.
#define PLOTMODE_NAME_BYTES 8

// Where a print-mode block lies: from Offset, a text part of TextSize bytes
// (through the byte after the size line's CR), then DataSize binary bytes.
struct PRINTMODEBLOCK {
    ULONG Offset;
    ULONG TextSize;
    ULONG DataSize;
};

// The values of a plot-mode block.
struct PLOTMODEREC {
    USHORT Pass;       // the pass value of the print pass in use
    USHORT Direction;  // non-zero: unidirectional
    CHAR Name[PLOTMODE_NAME_BYTES];
    USHORT Value;  // the last value
};

// The print-mode block of quality wQuality; FALSE when the record's offset
// is 0 (no record) or leaves the file, the size line is missing or wrong, or
// the binary part does not end before the end of the file.
BOOL FindPrintModeBlock(const BYTE* pb, ULONG cb, WORD wQuality, PRINTMODEBLOCK* pBlock);

// The plot-mode block of ink wInk and quality wQuality for colour
// (wPrintMethod 0) or monochrome output, with the pass value of wPrintPass
// (entry 0 when the block has no such entry); FALSE when the slot is 0 (no
// block) or a read would leave the file.
BOOL ReadPlotModeBlock(const BYTE* pb, ULONG cb, WORD wInk, WORD wQuality, WORD wPrintMethod, WORD wPrintPass,
                       PLOTMODEREC* pRec);

// The start of the ICC profile a family's file embeds for the quality (and
// the ink, family 19): 0 for any family but 15 and 19, whose files always
// embed one. FALSE when the pointer does not lie inside the file or is 0.
BOOL SolvaneIccStart(const BYTE* pb, ULONG cb, WORD wFamily, WORD wQuality, WORD wInk, ULONG* pStart);

// The family-19 monochrome tone table of the ink and quality: the low byte
// of each of its 256 words; FALSE when the pointer is 0 or a byte leaves the file.
BOOL ReadMonoToneTable(const BYTE* pb, ULONG cb, WORD wInk, WORD wQuality, BYTE tone[SOLVANE_TONE_ENTRIES]);
