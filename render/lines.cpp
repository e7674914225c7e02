// Subpath closing through the clipped draw, and the plot-window and
// clip-rectangle commands of the three command forms. The unclipped moves and
// draws are in render/moves.cpp, the window clipping in render/clipcmd.cpp.
#include "render/lines.h"

#include "lib/units.h"
#include "render/clipcmd.h"
#include "render/cmdform.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pdev.h"

void ps_closepath(PDEV* pdev, BOOL fill)
{
    POINTL start = pdev->cgs.ptlStart;
    if (SamePoint(&pdev->cgs.ptlCur, &start)) return;
    if (fill && !UsesSolidAreaForm(pdev))
        ps_point(pdev, &start);
    else
        ps_cliplineto(pdev, &start);
}

// True when the cache holds the window (x1, y1, x2, y2).
static inline BOOL SameWindow(const PDEV* pdev, const LONG w[4])
{
    const RECTL* c = &pdev->cgs.rclWindow;
    return c->left == w[0] && c->bottom == w[1] && c->right == w[2] && c->top == w[3];
}

static inline void CacheWindow(PDEV* pdev, const LONG w[4])
{
    RECTL* c = &pdev->cgs.rclWindow;
    c->left = w[0];
    c->bottom = w[1];
    c->right = w[2];
    c->top = w[3];
}

// Binary window corners: 0x09 x1 y1, 0x0A x2 y2, three bytes each.
static void PutBinaryWindow(PDEV* pdev, const LONG w[4])
{
    BYTE ab[2 + 4 * WINDOW_POINT_BYTES];
    BYTE* pb = ab;
    *pb++ = OP_WINDOW_LOW;
    pb += PutData(BinaryCoord(w[0]), pb, WINDOW_POINT_BYTES);
    pb += PutData(BinaryCoord(w[1]), pb, WINDOW_POINT_BYTES);
    *pb++ = OP_WINDOW_HIGH;
    pb += PutData(BinaryCoord(w[2]), pb, WINDOW_POINT_BYTES);
    pb += PutData(BinaryCoord(w[3]), pb, WINDOW_POINT_BYTES);
    pswrite(pdev, ab, (ULONG)(pb - ab));
}

void ps_clipwindow(PDEV* pdev, const RECTL* prect)
{
    LONG form = CommandForm(pdev);
    ULONG family = Family(pdev);
    LONG res = pdev->lResolution > 0 ? pdev->lResolution : 1;
    LONG rasterDpi = pdev->RasterDpi > 0 ? pdev->RasterDpi : res;
    int64_t S = pdev->RasterScale;
    int64_t Hd = pdev->cgs.lDevHeight;
    int64_t W = PrintableWidthDots(pdev), H = Hd;
    BOOL bRasterBit = (Flags(pdev) & OF_RASTER_MODES) != 0;
    int64_t w[4];

    if (form == CMDFORM_HPGL2) {
        if (prect) {
            w[0] = prect->left, w[1] = Hd - prect->bottom, w[2] = prect->right, w[3] = Hd - prect->top;
        } else {
            w[0] = 0, w[1] = 0, w[2] = W, w[3] = H;
        }
    } else if (IsPenless(family) && !bRasterBit && form == CMDFORM_TEXT) {
        int64_t k = S * SCALE_5080 / res;
        if (prect) {
            w[0] = (prect->left * k + 1000) / 2000;
            w[1] = ((Hd - prect->bottom) * k + 1000) / 2000;
            w[2] = (prect->right * k + 1980) / 2000;
            w[3] = ((Hd - prect->top) * k + 1980) / 2000;
        } else {
            w[0] = 0, w[1] = 0, w[2] = W * k / 2000, w[3] = H * k / 2000;
        }
    } else {
        if (prect) {
            w[0] = (prect->left * S + 50) / 100;
            w[1] = ((Hd - prect->bottom) * S + 50) / 100;
            w[2] = (prect->right * S + 99) / 100;
            w[3] = ((Hd - prect->top) * S + 99) / 100;
        } else {
            w[0] = 0, w[1] = 0, w[2] = W * S / 100, w[3] = H * S / 100;
        }
        if (form == CMDFORM_TEXT && bRasterBit) {
            LONG div = prect ? res : rasterDpi;
            for (int i = 0; i < 4; i++) w[i] = Mm01OfDots(w[i], div);
        }
    }
    LONG win[4];
    for (int i = 0; i < 4; i++) win[i] = (LONG)w[i];
    // The computed window is compared; the cache keeps it as written (turned on a turned native page).
    if (SameWindow(pdev, win)) return;

    if (form == CMDFORM_TEXT) {
        LONG t[4];
        switch (pdev->cgs.sRotation) {
        case 90:
            t[0] = -win[3], t[1] = win[0], t[2] = -win[1], t[3] = win[2];
            if (IsPenless(family) && t[1] - 1 > 0) t[1] -= 1;
            break;
        case 180:
            t[0] = -win[2], t[1] = -win[3], t[2] = -win[0], t[3] = -win[1];
            break;
        case 270:
            t[0] = win[1], t[1] = -win[2], t[2] = win[3], t[3] = -win[0];
            break;
        default:
            t[0] = win[0], t[1] = win[1], t[2] = win[2], t[3] = win[3];
            break;
        }
        for (int i = 0; i < 4; i++) win[i] = t[i];
    }
    CacheWindow(pdev, win);

    if (form == CMDFORM_HPGL2) {
        psprintf(pdev, "IW%d,%d,%d,%d;", (int)win[0], (int)win[1], (int)win[2], (int)win[3]);
    } else if (form == CMDFORM_BINARY) {
        PutBinaryWindow(pdev, win);
    } else {
        if (family == FAMILY_COORD5080) ScalingCoord(pdev, win, 4);
        char line[NUMLINE_MAX];
        char* pc = line;
        *pc++ = '\\';
        pc = PutNumberList(pdev, pc, win, 2);
        *pc++ = 'Z';
        pc = PutNumberList(pdev, pc, win + 2, 2);
        pswrite(pdev, line, (ULONG)(pc - line));
    }
    pdev->cgs.ptlCur.x = pdev->cgs.ptlCur.y = CGS_UNKNOWN_POS;
}

// The closed five-point polygon of a frame (x1, y1, x2, y2), as (x, y) pairs.
static void FramePoints(LONG x1, LONG y1, LONG x2, LONG y2, LONG pts[10])
{
    LONG v[10] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
    for (int i = 0; i < 10; i++) pts[i] = v[i];
}

void ps_clip(PDEV* pdev, const RECTL* prect)
{
    LONG form = CommandForm(pdev);
    LONG Hd = pdev->cgs.lDevHeight;
    LONG W = PrintableWidthDots(pdev), H = Hd;
    LONG win[4];
    if (prect) {
        win[0] = prect->left, win[1] = Hd - prect->bottom, win[2] = prect->right, win[3] = Hd - prect->top;
    } else {
        win[0] = 0, win[1] = 0, win[2] = W, win[3] = H;
    }
    if (SameWindow(pdev, win)) return;
    CacheWindow(pdev, win);

    if (form == CMDFORM_HPGL2) {
        psprintf(pdev, "IW%d,%d,%d,%d;", (int)win[0], (int)win[1], (int)win[2], (int)win[3]);
    } else {
        LONG outer[10], inner[10];
        LONG x[4] = {win[0], win[1], win[2], win[3]};
        if (form == CMDFORM_TEXT && Family(pdev) == FAMILY_COORD5080) ScalingCoord(pdev, x, 4);
        FramePoints(-1, -1, W + 1, H + 1, outer);
        // Window frame: (x1-1, y2+1), (x2+1, y2+1), (x2+1, y1-1), (x1-1, y1-1), back to the start.
        LONG v[10] = {x[0] - 1, x[3] + 1, x[2] + 1, x[3] + 1, x[2] + 1,
                      x[1] - 1, x[0] - 1, x[1] - 1, x[0] - 1, x[3] + 1};
        for (int i = 0; i < 10; i++) inner[i] = v[i];
        if (form == CMDFORM_BINARY) {
            static const BYTE bOpen = OP_CLIP_REGION, bEnd = BIN_TERM;
            BYTE ab[10 * WINDOW_POINT_BYTES];
            pswrite(pdev, &bOpen, 1);
            if (prect) {
                for (int i = 0; i < 10; i++)
                    PutData(BinaryCoord(outer[i]), ab + i * WINDOW_POINT_BYTES, WINDOW_POINT_BYTES);
                pswrite(pdev, ab, sizeof ab);
                pswrite(pdev, &bEnd, 1);
                pswrite(pdev, &bOpen, 1);
                for (int i = 0; i < 10; i++)
                    PutData(BinaryCoord(inner[i]), ab + i * WINDOW_POINT_BYTES, WINDOW_POINT_BYTES);
                pswrite(pdev, ab, sizeof ab);
            }
            pswrite(pdev, &bEnd, 1);
        } else {
            char line[NUMLINE_MAX * 4];
            char* pc = line;
            *pc++ = '>';
            if (prect) {
                pc = PutNumberList(pdev, pc, outer, 10);
                *pc++ = ETX;
                *pc++ = '>';
                pc = PutNumberList(pdev, pc, inner, 10);
            }
            *pc++ = ETX;
            pswrite(pdev, line, (ULONG)(pc - line));
        }
    }
    pdev->cgs.ptlCur.x = pdev->cgs.ptlCur.y = CGS_UNKNOWN_POS;
}
