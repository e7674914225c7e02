// Raster operations of the band renderers: the operation codes they take,
// the reverse-Polish table of the flagged ROP3 indexes and its evaluator,
// the dither tests against the threshold matrix, and the reset of the
// blit's operation flags.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

#define ROP_COPY 0x00CC0020u  // copy the source
#define ROP_ADDINK 19u        // ink is only added (source and destination)
#define ROP_ADDINK_SRC 0x008800C6u
#define ROP_REMOVEINK 20u  // ink is only removed (source or destination)
#define ROP_KEEP 22u       // leave the destination
#define ROP_SRCBIT1 17u    // 1-bpp sources: copy where the source bit is 1
#define ROP_SRCBIT0 18u    // 1-bpp sources: copy where it is 0 (stretch renderers)

#define POLISH_ROWS 11  // rows of r_polish_tbl
#define POLISH_TEXT 10  // characters of one operation text at most
#define POLISH_ROW_BYTES (POLISH_TEXT + 1)

// Row r: the ROP3 index, then the operation in reverse-Polish text, zero-padded.
extern const BYTE r_polish_tbl[POLISH_ROWS][POLISH_ROW_BYTES];

// What one operation argument does.
#define BANDROP_COPY 0
#define BANDROP_ADDINK 1
#define BANDROP_REMOVEINK 2
#define BANDROP_KEEP 3
#define BANDROP_SRCBIT1 4
#define BANDROP_SRCBIT0 5
#define BANDROP_POLISH 6

struct BANDROP {
    int kind;          // BANDROP_*
    const BYTE* text;  // the operation text of BANDROP_POLISH
};

// The operation of one argument: a flagged argument is looked up among the
// table's ROP3 indexes (not found: copy); 17 and 18 need a 1-bpp source (18
// only in the stretch renderers); any other argument draws as copy.
BANDROP ResolveBandRop(ULONG rop, BOOL bFlagged, BOOL bOneBpp, BOOL bSrcBit0);
// The first pushed element of the operation text over D, S and P.
BYTE EvalPolish(const BYTE* text, BYTE D, BYTE S, BYTE P);

// Threshold of band pixel (x, y): DitherMatrix[x mod 16][y mod 16].
BYTE DitherThreshold(const PDEV* pdev, LONG x, LONG y);
// v < threshold (determine_bit) and threshold < v (determine_bit2), 0 or 1.
int determine_bit(const PDEV* pdev, BYTE v, LONG x, LONG y);
int determine_bit2(const PDEV* pdev, BYTE v, LONG x, LONG y);

// Clears the blit's operation flags (flState bits 13, 14, 16 and 17).
void RopFlagOff(PDEV* pdev);
