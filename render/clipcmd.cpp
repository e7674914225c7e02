// Window clipping of HP-GL/2 moves and draws (Cohen-Sutherland with the area
// codes of the window last written); the native forms leave clipping to the
// device and move and draw unclipped.
#include "render/clipcmd.h"

#include "platform/nt/winddi.h"
#include "render/cmdform.h"
#include "render/moves.h"
#include "render/pdev.h"

// TRUE when no plot window has been written (the reset or forced-out cache): the device then
// clips to the page, and so does the driver.
static inline BOOL bNoWindow(const PDEV* p)
{
    const RECTL* w = &p->cgs.rclWindow;
    return w->right <= w->left || w->top <= w->bottom;
}

// Window edges: rclWindow holds x1 left, y2 top, x2 right, y1 bottom.
static inline LONG X1(const PDEV* p) { return bNoWindow(p) ? 0 : p->cgs.rclWindow.left; }
static inline LONG X2(const PDEV* p) { return bNoWindow(p) ? PrintableWidthDots(p) : p->cgs.rclWindow.right; }
static inline LONG Y1(const PDEV* p) { return bNoWindow(p) ? 0 : p->cgs.rclWindow.bottom; }
static inline LONG Y2(const PDEV* p) { return bNoWindow(p) ? p->cgs.lDevHeight : p->cgs.rclWindow.top; }

USHORT nCheckPointArea(const PDEV* pdev, const POINTL* ppt)
{
    USHORT a = 0;
    if (ppt->x > X2(pdev))
        a |= CLIP_RIGHT;
    else if (ppt->x < X1(pdev))
        a |= CLIP_LEFT;
    if (ppt->y > Y2(pdev))
        a |= CLIP_TOP;
    else if (ppt->y < Y1(pdev))
        a |= CLIP_BOTTOM;
    return a;
}

// The y where P->Q meets the vertical line x.
static LONG YAtX(const POINTL* p, const POINTL* q, LONG x)
{
    if (p->x == q->x) return p->y;
    return p->y + EngMulDiv(q->y - p->y, x - p->x, q->x - p->x);
}

// The x where P->Q meets the horizontal line y.
static LONG XAtY(const POINTL* p, const POINTL* q, LONG y)
{
    if (p->y == q->y) return p->x;
    return p->x + EngMulDiv(q->x - p->x, y - p->y, q->y - p->y);
}

LONG xmax_cal(const PDEV* pdev, const POINTL* p, const POINTL* q) { return YAtX(p, q, X2(pdev)); }
LONG xmin_cal(const PDEV* pdev, const POINTL* p, const POINTL* q) { return YAtX(p, q, X1(pdev)); }
LONG ymax_cal(const PDEV* pdev, const POINTL* p, const POINTL* q) { return XAtY(p, q, Y2(pdev)); }
LONG ymin_cal(const PDEV* pdev, const POINTL* p, const POINTL* q) { return XAtY(p, q, Y1(pdev)); }

// Moves P toward Q onto the window's edges by P's area code; returns P's new code.
static USHORT nClipToward(const PDEV* pdev, POINTL* p, const POINTL* q, USHORT a)
{
    if (a & CLIP_RIGHT)
        *p = {X2(pdev), xmax_cal(pdev, p, q)};
    else if (a & CLIP_LEFT)
        *p = {X1(pdev), xmin_cal(pdev, p, q)};
    a = nCheckPointArea(pdev, p);
    if (a & CLIP_TOP)
        *p = {ymax_cal(pdev, p, q), Y2(pdev)};
    else if (a & CLIP_BOTTOM)
        *p = {ymin_cal(pdev, p, q), Y1(pdev)};
    return nCheckPointArea(pdev, p);
}

// Device point and surface point of each other: (x, H - y) both ways.
static inline POINTL Flip(const PDEV* pdev, const POINTL* ppt) { return {ppt->x, pdev->cgs.lDevHeight - ppt->y}; }

void ps_clipmoveto(PDEV* pdev, const POINTL* ppt)
{
    if (CommandForm(pdev) != CMDFORM_HPGL2) {
        ps_moveto(pdev, ppt);
        return;
    }
    POINTL dev = Flip(pdev, ppt);
    pdev->cgs.sClipArea = nCheckPointArea(pdev, &dev);
    if (pdev->cgs.sClipArea)
        pdev->cgs.ptlCur = *ppt;
    else
        ps_moveto(pdev, ppt);
}

void ps_cliplineto(PDEV* pdev, const POINTL* ppt)
{
    if (CommandForm(pdev) != CMDFORM_HPGL2) {
        ps_lineto(pdev, ppt);
        return;
    }
    CGS* pcgs = &pdev->cgs;
    POINTL A = Flip(pdev, &pcgs->ptlCur), B = Flip(pdev, ppt);
    USHORT a = pcgs->sClipArea, b = nCheckPointArea(pdev, &B);
    pcgs->sClipArea = b;
    POINTL pt;
    if (a == 0 && b == 0) {
        ps_lineto(pdev, ppt);
    } else if (a & b) {
        // Wholly outside on one side: a corner code moves the pen to that window corner.
        if (a != b) {
            BOOL bCorner = TRUE;
            switch (a) {
            case CLIP_RIGHT | CLIP_TOP:
                A = {X2(pdev), Y2(pdev)};
                break;
            case CLIP_LEFT | CLIP_TOP:
                A = {X1(pdev), Y2(pdev)};
                break;
            case CLIP_RIGHT | CLIP_BOTTOM:
                A = {X2(pdev), Y1(pdev)};
                break;
            case CLIP_LEFT | CLIP_BOTTOM:
                A = {X1(pdev), Y1(pdev)};
                break;
            default:
                bCorner = FALSE;
                break;
            }
            if (bCorner && nCheckPointArea(pdev, &A) == 0) {
                pt = Flip(pdev, &A);
                ps_moveto(pdev, &pt);
            }
        }
    } else {
        if (a) {
            a = nClipToward(pdev, &A, &B, a);
            if (a == 0) {
                pt = Flip(pdev, &A);
                ps_moveto(pdev, &pt);
            }
        }
        // A segment that passes the window by draws nothing: without A inside there is no start.
        if (a == 0) {
            if (b) b = nClipToward(pdev, &B, &A, b);
            if (!(a & b)) {
                pt = Flip(pdev, &B);
                ps_lineto(pdev, &pt);
            }
        }
    }
    pcgs->ptlCur = *ppt;
}
