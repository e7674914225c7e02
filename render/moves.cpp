// Moves, draws, bare area points and Bezier segments in the three command
// forms, unclipped: HP-GL/2 PU/PD, the binary move and draw opcodes, native
// M/D and BZ, with family 5's 1/5080-inch scaling of the text form.
#include "render/moves.h"

#include "render/cmdform.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pdev.h"

#define BIN_ONE_LIMIT 126    // largest positive one-byte binary coordinate (GetCoordLength's limits)
#define BIN_TWO_LIMIT 32766  // largest positive two-byte binary coordinate
#define BIN_SCALE_SAME 100   // the coordinate scale percentage that scales nothing

// Bytes (0-3) of a binary coordinate held to the binary range: none for 0,
// else the fewest two's-complement bytes that hold it, as GetCoordLength counts.
static inline LONG BinaryBytes(LONG v)
{
    if (v == 0) return 0;
    if (v >= -(BIN_ONE_LIMIT + 1) && v <= BIN_ONE_LIMIT) return 1;
    return v >= -(BIN_TWO_LIMIT + 1) && v <= BIN_TWO_LIMIT ? 2 : 3;
}

// The low n bytes (0-3) of v, most significant first; returns the new end.
static inline char* PutBinaryBytes(char* pc, LONG v, LONG n)
{
    ULONG u = (ULONG)v;
    switch (n) {
    case 3:
        *pc++ = (char)(BYTE)(u >> 16);
        [[fallthrough]];
    case 2:
        *pc++ = (char)(BYTE)(u >> 8);
        [[fallthrough]];
    case 1:
        *pc++ = (char)(BYTE)u;
        break;
    default:
        break;
    }
    return pc;
}

// Binary move or draw: opcode with the byte counts, then X and Y big-endian.
static void PutBinaryMoveDraw(PDEV* pdev, BYTE base, LONG X, LONG Y)
{
    char scratch[1 + 2 * BIN_COORD_MAX];
    X = BinaryCoord(X);
    Y = BinaryCoord(Y);
    LONG nx = BinaryBytes(X), ny = BinaryBytes(Y);
    char* ab = psreserve(pdev, scratch, sizeof scratch);
    ab[0] = (char)(BYTE)(base + 4 * nx + ny);
    char* pc = PutBinaryBytes(ab + 1, X, nx);
    pc = PutBinaryBytes(pc, Y, ny);
    pscommit(pdev, ab, pc);
}

// The device point of a surface point, scaled to 1/5080 inch on family 5 (text form).
static inline void TextPoint(PDEV* pdev, const POINTL* ppt, LONG v[2])
{
    DeviceCoord(pdev, ppt->x, ppt->y, &v[0], &v[1]);
    if (Family(pdev) == FAMILY_COORD5080) ScalingCoord(pdev, v, 2);
}

// One move or draw: HP-GL/2 "PU"/"PD", binary opcode, native "M"/"D" (+ ETX).
static void PutMoveDraw(PDEV* pdev, const POINTL* ppt, BOOL bDraw)
{
    char scratch[NUMLINE_MAX];
    char* line;
    char* pc;
    LONG v[2];
    switch (CommandForm(pdev)) {
    case CMDFORM_BINARY:
        DeviceCoord(pdev, ppt->x, ppt->y, &v[0], &v[1]);
        // at the usual scale of 100 % the scaling leaves every coordinate as it is
        if (pdev->RasterScale != BIN_SCALE_SAME) {
            v[0] = BinaryScale(pdev, v[0]);
            v[1] = BinaryScale(pdev, v[1]);
        }
        PutBinaryMoveDraw(pdev, bDraw ? OP_DRAW : OP_MOVE, v[0], v[1]);
        break;
    case CMDFORM_HPGL2:
        DeviceCoord(pdev, ppt->x, ppt->y, &v[0], &v[1]);
        pc = line = psreserve(pdev, scratch, sizeof scratch);
        *pc++ = 'P';
        *pc++ = bDraw ? 'D' : 'U';
        pc = PutNumberList(pdev, pc, v, 2);
        *pc++ = ';';
        pscommit(pdev, line, pc);
        break;
    default:
        TextPoint(pdev, ppt, v);
        pc = line = psreserve(pdev, scratch, sizeof scratch);
        *pc++ = bDraw ? 'D' : 'M';
        pc = PutNumberList(pdev, pc, v, 2);
        if (bDraw) *pc++ = ETX;
        pscommit(pdev, line, pc);
        break;
    }
    pdev->cgs.ptlCur = *ppt;
}

void ps_moveto(PDEV* pdev, const POINTL* ppt)
{
    if (SamePoint(ppt, &pdev->cgs.ptlCur)) return;
    PutMoveDraw(pdev, ppt, FALSE);
}

void ps_lineto(PDEV* pdev, const POINTL* ppt) { PutMoveDraw(pdev, ppt, TRUE); }

void ps_point(PDEV* pdev, const POINTL* ppt)
{
    if (SamePoint(ppt, &pdev->cgs.ptlCur)) return;
    char line[NUMLINE_MAX];
    LONG v[2];
    if (CommandForm(pdev) == CMDFORM_BINARY) {
        DeviceCoord(pdev, ppt->x, ppt->y, &v[0], &v[1]);
        BYTE ab[2 * WINDOW_POINT_BYTES];
        PutData(BinaryScale(pdev, v[0]), ab, WINDOW_POINT_BYTES);
        PutData(BinaryScale(pdev, v[1]), ab + WINDOW_POINT_BYTES, WINDOW_POINT_BYTES);
        pswrite(pdev, ab, sizeof ab);
    } else {
        if (CommandForm(pdev) == CMDFORM_HPGL2)
            DeviceCoord(pdev, ppt->x, ppt->y, &v[0], &v[1]);
        else
            TextPoint(pdev, ppt, v);
        char* pc = PutNumberList(pdev, line, v, 2);
        pswrite(pdev, line, (ULONG)(pc - line));
    }
    pdev->cgs.ptlCur = *ppt;
}

void ps_curveto(PDEV* pdev, const POINTL* ppt1, const POINTL* ppt2, const POINTL* ppt3)
{
    if (CommandForm(pdev) != CMDFORM_TEXT) return;
    char line[NUMLINE_MAX * 2];
    char* pc = line;
    *pc++ = 'B';
    *pc++ = 'Z';
    *pc++ = '1';
    *pc++ = ',';
    const POINTL* apt[4] = {&pdev->cgs.ptlCur, ppt1, ppt2, ppt3};
    for (const POINTL* ppt : apt) {
        LONG v[2];
        TextPoint(pdev, ppt, v);
        pc = PutNumberList(pdev, pc, v, 2);
    }
    *pc++ = ETX;
    pswrite(pdev, line, (ULONG)(pc - line));
    pdev->cgs.ptlCur = *ppt3;
}
