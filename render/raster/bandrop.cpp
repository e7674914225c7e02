// The raster operations the band renderers share: the operation codes of the
// blit entry and the ROP3 indexes they flag, evaluated on a byte stack from
// the reverse-Polish table, and the dither tests of the bit planes.
#include "render/raster/bandrop.h"

#include "render/pdev.h"

// Turns a blit's operation argument into a BANDROP once per call, so the renderers need not search
// the table per pixel. A flagged argument yields a pointer into r_polish_tbl just past its index
// byte, and EvalPolish walks that text for each byte. The threshold tests stand apart from this
// and read only the device's dither matrix.
#define POLISH_STACK POLISH_TEXT  // every character pushes at most one byte
#define FS_ROP_FLAGS (FS_ROPSRCDEST | FS_ROPSRCINVERT | FS_ROPBACKGROUND | FS_ROPFOREGROUND)

// Characters not given are zero, and that zero ends the text. The first row selects by S: with S =
// 255 it reduces to D ^ (P ^ D) = P, with S = 0 to D.
const BYTE r_polish_tbl[POLISH_ROWS][POLISH_ROW_BYTES] = {
    {0xE2, 'D', 'S', 'P', 'D', 'x', 'a', 'x'},
    {0xB8, 'P', 'S', 'D', 'P', 'x', 'a', 'x'},
    {0xFF, '1'},
    {0x00, '0'},
    {0xF0, 'P'},
    {0x66, 'D', 'S', 'x'},
    {0x5A, 'D', 'P', 'x'},
    {0xA0, 'D', 'P', 'a'},
    {0x00},
    {0x00},
    {0x44, 'S', 'D', 'n', 'a'},
};

BANDROP ResolveBandRop(ULONG rop, BOOL bFlagged, BOOL bOneBpp, BOOL bSrcBit0)
{
    if (bFlagged) {
        // The whole argument is compared with the index byte, so 0xE2 matches but 0x00CC0020 falls
        // through to copy. The first match wins, so index 0 finds the '0' row ahead of the blank
        // ones.
        for (int r = 0; r < POLISH_ROWS; r++)
            if (r_polish_tbl[r][0] == rop) return BANDROP{BANDROP_POLISH, &r_polish_tbl[r][1]};
        return BANDROP{BANDROP_COPY, nullptr};
    }
    switch (rop) {
    case ROP_ADDINK:
    case ROP_ADDINK_SRC:
        return BANDROP{BANDROP_ADDINK, nullptr};
    case ROP_REMOVEINK:
        return BANDROP{BANDROP_REMOVEINK, nullptr};
    case ROP_KEEP:
        return BANDROP{BANDROP_KEEP, nullptr};
    case ROP_SRCBIT1:
        return BANDROP{bOneBpp ? BANDROP_SRCBIT1 : BANDROP_COPY, nullptr};
    case ROP_SRCBIT0:
        return BANDROP{bOneBpp && bSrcBit0 ? BANDROP_SRCBIT0 : BANDROP_COPY, nullptr};
    default:
        return BANDROP{BANDROP_COPY, nullptr};
    }
}

// Operators short of operands are skipped, and empty text gives D. For "SDna" with S = 0xF0 and D
// = 0x3C, D becomes 0xC3 and the result is 0xC0.
BYTE EvalPolish(const BYTE* text, BYTE D, BYTE S, BYTE P)
{
    BYTE stack[POLISH_STACK];
    int n = 0;
    for (int k = 0; k < POLISH_TEXT && text[k]; k++) {
        switch (text[k]) {
        case 'D':
            stack[n++] = D;
            break;
        case 'S':
            stack[n++] = S;
            break;
        case 'P':
            stack[n++] = P;
            break;
        case '0':
            stack[n++] = 0;
            break;
        case '1':
            stack[n++] = 255;
            break;
        case 'n':
            if (n > 0) stack[n - 1] = (BYTE)~stack[n - 1];
            break;
        case 'a':
        case 'o':
        case 'x':
            if (n >= 2) {
                BYTE top = stack[--n];
                BYTE& into = stack[n - 1];
                into = text[k] == 'a' ? (BYTE)(into & top) : text[k] == 'o' ? (BYTE)(into | top) : (BYTE)(into ^ top);
            }
            break;
        default:
            break;
        }
    }
    return n > 0 ? stack[0] : D;
}

BYTE DitherThreshold(const PDEV* pdev, LONG x, LONG y) { return pdev->DitherMatrix[x & 15][y & 15]; }

// Both tests are strict, so ink equal to the threshold passes neither. At threshold 128, 127
// passes only this test and 129 only determine_bit2.
int determine_bit(const PDEV* pdev, BYTE v, LONG x, LONG y) { return v < DitherThreshold(pdev, x, y) ? 1 : 0; }

int determine_bit2(const PDEV* pdev, BYTE v, LONG x, LONG y) { return DitherThreshold(pdev, x, y) < v ? 1 : 0; }

void RopFlagOff(PDEV* pdev) { pdev->flState &= ~FS_ROP_FLAGS; }
