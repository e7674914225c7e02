// Moves, draws, bare area points and Bezier segments in the three command
// forms, unclipped: HP-GL/2 PU/PD, the binary move and draw opcodes, native
// M/D and BZ, with family 5's 1/5080-inch scaling of the text form; and the
// draws of a run of points, written in one loop per form.
#include "render/moves.h"

#include "render/cmdform.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pdev.h"

#define BIN_ONE_LIMIT 126                     // largest positive one-byte binary coordinate (GetCoordLength's limits)
#define BIN_TWO_LIMIT 32766                   // largest positive two-byte binary coordinate
#define BIN_SCALE_SAME 100                    // the coordinate scale percentage that scales nothing
#define BIN_DRAW_MAX (1 + 2 * BIN_COORD_MAX)  // bytes of the longest binary move or draw

// Bytes (0-3) of a binary coordinate held to the binary range: none for 0,
// else the fewest two's-complement bytes that hold it, as GetCoordLength counts.
// Counted without branches: one for a value that is not 0, one more outside the
// one-byte range and one more outside the two-byte range (a range test of the
// value shifted by its low end, unsigned).
static inline LONG BinaryBytes(LONG v)
{
    ULONG u = (ULONG)v;
    return (LONG)(v != 0) + (LONG)(u + (BIN_ONE_LIMIT + 1) > 2 * BIN_ONE_LIMIT + 1) +
           (LONG)(u + (BIN_TWO_LIMIT + 1) > 2 * BIN_TWO_LIMIT + 1);
}

// The low n bytes (0-3) of v, most significant first; returns the new end.
// Three bytes are stored whatever n is (those past the n are left to be
// overwritten), so a move or draw stores at most BIN_DRAW_MAX bytes.
static inline char* PutBinaryBytes(char* pc, LONG v, LONG n)
{
    ULONG u = (ULONG)v << (8 * (BIN_COORD_MAX - n));
    pc[0] = (char)(BYTE)(u >> 16);
    pc[1] = (char)(BYTE)(u >> 8);
    pc[2] = (char)(BYTE)u;
    return pc + n;
}

// Binary move or draw of a device point already scaled: opcode with the byte
// counts, then X and Y big-endian; returns the new end.
static inline char* PutBinaryMoveDrawAt(char* pc, BYTE base, LONG X, LONG Y)
{
    X = BinaryCoord(X);
    Y = BinaryCoord(Y);
    LONG nx = BinaryBytes(X), ny = BinaryBytes(Y);
    *pc = (char)(BYTE)(base + 4 * nx + ny);
    pc = PutBinaryBytes(pc + 1, X, nx);
    return PutBinaryBytes(pc, Y, ny);
}

// The binary device point of a surface point: (x, H - y), scaled by RasterScale / 100 when it is not 100 %.
static inline void BinaryPoint(const PDEV* pdev, const POINTL* ppt, BOOL bScale, LONG v[2])
{
    DeviceCoord(pdev, ppt->x, ppt->y, &v[0], &v[1]);
    if (bScale) {
        v[0] = BinaryScale(pdev, v[0]);
        v[1] = BinaryScale(pdev, v[1]);
    }
}

// HP-GL/2 "PUx,y;" or "PDx,y;" of a device point; returns the new end.
static inline char* PutHpgl2MoveDrawAt(char* pc, BOOL bDraw, LONG x, LONG y)
{
    *pc++ = 'P';
    *pc++ = bDraw ? 'D' : 'U';
    pc = PutDecimal(pc, x);
    *pc++ = ',';
    pc = PutDecimal(pc, y);
    *pc++ = ';';
    return pc;
}

// Native "Mx,y," or "Dx,y," + ETX of a device point; returns the new end.
static inline char* PutTextMoveDrawAt(char* pc, BOOL bDraw, const LONG v[2])
{
    *pc++ = bDraw ? 'D' : 'M';
    pc = PutDecimal(pc, v[0]);
    *pc++ = ',';
    pc = PutDecimal(pc, v[1]);
    *pc++ = ',';
    if (bDraw) *pc++ = ETX;
    return pc;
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
    LONG v[2];
    switch (CommandForm(pdev)) {
    case CMDFORM_BINARY:
        // at the usual scale of 100 % the scaling leaves every coordinate as it is
        BinaryPoint(pdev, ppt, pdev->RasterScale != BIN_SCALE_SAME, v);
        line = psreserve(pdev, scratch, BIN_DRAW_MAX);
        pscommit(pdev, line, PutBinaryMoveDrawAt(line, bDraw ? OP_DRAW : OP_MOVE, v[0], v[1]));
        break;
    case CMDFORM_HPGL2:
        DeviceCoord(pdev, ppt->x, ppt->y, &v[0], &v[1]);
        line = psreserve(pdev, scratch, sizeof scratch);
        pscommit(pdev, line, PutHpgl2MoveDrawAt(line, bDraw, v[0], v[1]));
        break;
    default:
        TextPoint(pdev, ppt, v);
        line = psreserve(pdev, scratch, sizeof scratch);
        pscommit(pdev, line, PutTextMoveDrawAt(line, bDraw, v));
        break;
    }
    pdev->cgs.ptlCur = *ppt;
}

// The run writer of one form: draws to apt[i], apt[i + 1], ... straight into
// the buffer while a whole command of cbMax bytes has room there (as psreserve
// places it); returns the index of the first point not written, where the
// buffer is too full (or output has failed) and one draw goes through
// PutMoveDraw, which flushes as it always does.
template <ULONG cbMax, typename PUT>
static inline ULONG iPutRun(PDEV* pdev, const POINTL* apt, ULONG i, ULONG c, PUT put)
{
    if ((pdev->flState & FS_OUTPUTFAILED) || pdev->cjHeld + cbMax > pdev->cjBuffer) return i;
    char* start = (char*)pdev->pbNext;
    char* pc = start;
    // the last place a command may start
    const char* lim = start + (pdev->cjBuffer - pdev->cjHeld - cbMax);
    for (; i < c && pc <= lim; i++) pc = put(pc, &apt[i]);
    pscommit(pdev, start, pc);
    return i;
}

// Draws to c points through a run writer, one draw of PutMoveDraw where the buffer is full.
template <ULONG cbMax, typename PUT> static void PutDrawRuns(PDEV* pdev, const POINTL* apt, ULONG c, PUT put)
{
    ULONG i = 0;
    while (i < c) {
        i = iPutRun<cbMax>(pdev, apt, i, c, put);
        if (i < c) PutMoveDraw(pdev, &apt[i++], TRUE);
    }
    pdev->cgs.ptlCur = apt[c - 1];
}

// TRUE when a device point lies outside the window (rclWindow's sides: x1 left, y2 top, x2 right, y1 bottom).
// The window is taken by value: the commands' byte stores could otherwise be any memory, its edges read anew.
static inline BOOL bOutside(const RECTL w, LONG x, LONG y)
{
    return x > w.right || x < w.left || y > w.top || y < w.bottom;
}

ULONG ps_hpgl2drawsinside(PDEV* pdev, const POINTL* apt, ULONG c, const RECTL* prclWin)
{
    const LONG H = pdev->cgs.lDevHeight;
    const RECTL win = *prclWin;
    ULONG i = 0;
    while (i < c) {
        if (!(pdev->flState & FS_OUTPUTFAILED) && pdev->cjHeld + NUMLINE_MAX <= pdev->cjBuffer) {
            // Tested and written in one loop, straight into the buffer while a whole command has room.
            char* start = (char*)pdev->pbNext;
            char* pc = start;
            const char* lim = start + (pdev->cjBuffer - pdev->cjHeld - NUMLINE_MAX);
            BOOL bOut = FALSE;
            for (; i < c && pc <= lim; i++) {
                LONG x = apt[i].x, y = H - apt[i].y;
                if (bOutside(win, x, y)) {
                    bOut = TRUE;
                    break;
                }
                pc = PutHpgl2MoveDrawAt(pc, TRUE, x, y);
            }
            pscommit(pdev, start, pc);
            if (bOut || i == c) break;
        }
        // The buffer is full (or output failed): one draw as ps_lineto writes it.
        if (bOutside(win, apt[i].x, H - apt[i].y)) break;
        PutMoveDraw(pdev, &apt[i++], TRUE);
    }
    if (i) pdev->cgs.ptlCur = apt[i - 1];
    return i;
}

void ps_linesto(PDEV* pdev, const POINTL* apt, ULONG c)
{
    if (c == 0) return;
    const LONG H = pdev->cgs.lDevHeight;
    switch (CommandForm(pdev)) {
    case CMDFORM_BINARY: {
        // The page height and the scale are read once: the byte stores could be any memory, the record's fields
        // would be read anew for each point.
        const LONG S = pdev->RasterScale;
        if (S == BIN_SCALE_SAME) {
            PutDrawRuns<BIN_DRAW_MAX>(pdev, apt, c, [H](char* pc, const POINTL* ppt) {
                return PutBinaryMoveDrawAt(pc, OP_DRAW, ppt->x, H - ppt->y);
            });
        } else {
            // as BinaryScale
            PutDrawRuns<BIN_DRAW_MAX>(pdev, apt, c, [H, S](char* pc, const POINTL* ppt) {
                return PutBinaryMoveDrawAt(pc, OP_DRAW, BinaryCoord((int64_t)ppt->x * S / 100),
                                           BinaryCoord((int64_t)(H - ppt->y) * S / 100));
            });
        }
        break;
    }
    case CMDFORM_HPGL2:
        PutDrawRuns<NUMLINE_MAX>(pdev, apt, c, [H](char* pc, const POINTL* ppt) {
            return PutHpgl2MoveDrawAt(pc, TRUE, ppt->x, H - ppt->y);
        });
        break;
    default:
        if (Family(pdev) == FAMILY_COORD5080) {
            PutDrawRuns<NUMLINE_MAX>(pdev, apt, c, [pdev](char* pc, const POINTL* ppt) {
                LONG v[2];
                TextPoint(pdev, ppt, v);
                return PutTextMoveDrawAt(pc, TRUE, v);
            });
        } else {
            PutDrawRuns<NUMLINE_MAX>(pdev, apt, c, [H](char* pc, const POINTL* ppt) {
                LONG v[2] = {ppt->x, H - ppt->y};
                return PutTextMoveDrawAt(pc, TRUE, v);
            });
        }
        break;
    }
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
