// Window clipping of HP-GL/2 moves and draws (Cohen-Sutherland with the area
// codes of the window last written), point by point or over a run of points;
// the native forms leave clipping to the device and move and draw unclipped.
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

// The window's edges in device dots, read once for each move or draw.
struct WINEDGES {
    LONG x1, x2, y1, y2;
};

// Window edges: rclWindow holds x1 left, y2 top, x2 right, y1 bottom.
static inline WINEDGES Edges(const PDEV* p)
{
    if (bNoWindow(p)) return {0, PrintableWidthDots(p), 0, p->cgs.lDevHeight};
    return {p->cgs.rclWindow.left, p->cgs.rclWindow.right, p->cgs.rclWindow.bottom, p->cgs.rclWindow.top};
}

static inline USHORT nArea(const WINEDGES* e, const POINTL* ppt)
{
    USHORT a = 0;
    if (ppt->x > e->x2)
        a |= CLIP_RIGHT;
    else if (ppt->x < e->x1)
        a |= CLIP_LEFT;
    if (ppt->y > e->y2)
        a |= CLIP_TOP;
    else if (ppt->y < e->y1)
        a |= CLIP_BOTTOM;
    return a;
}

USHORT nCheckPointArea(const PDEV* pdev, const POINTL* ppt)
{
    WINEDGES e = Edges(pdev);
    return nArea(&e, ppt);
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

LONG xmax_cal(const PDEV* pdev, const POINTL* p, const POINTL* q) { return YAtX(p, q, Edges(pdev).x2); }
LONG xmin_cal(const PDEV* pdev, const POINTL* p, const POINTL* q) { return YAtX(p, q, Edges(pdev).x1); }
LONG ymax_cal(const PDEV* pdev, const POINTL* p, const POINTL* q) { return XAtY(p, q, Edges(pdev).y2); }
LONG ymin_cal(const PDEV* pdev, const POINTL* p, const POINTL* q) { return XAtY(p, q, Edges(pdev).y1); }

// Moves P toward Q onto the window's edges by P's area code; returns P's new code.
static USHORT nClipToward(const WINEDGES* e, POINTL* p, const POINTL* q, USHORT a)
{
    if (a & CLIP_RIGHT)
        *p = {e->x2, YAtX(p, q, e->x2)};
    else if (a & CLIP_LEFT)
        *p = {e->x1, YAtX(p, q, e->x1)};
    a = nArea(e, p);
    if (a & CLIP_TOP)
        *p = {XAtY(p, q, e->y2), e->y2};
    else if (a & CLIP_BOTTOM)
        *p = {XAtY(p, q, e->y1), e->y1};
    return nArea(e, p);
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
    WINEDGES e = Edges(pdev);
    pdev->cgs.sClipArea = nArea(&e, &dev);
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
    WINEDGES e = Edges(pdev);
    // The start's code was kept when it was reached; only the end is tested here.
    POINTL B = Flip(pdev, ppt);
    USHORT a = pcgs->sClipArea, b = nArea(&e, &B);
    pcgs->sClipArea = b;
    if (a == 0 && b == 0) {
        ps_lineto(pdev, ppt);
        pcgs->ptlCur = *ppt;
        return;
    }
    POINTL A = Flip(pdev, &pcgs->ptlCur);
    POINTL pt;
    if (a & b) {
        // Wholly outside on one side: a corner code moves the pen to that window corner.
        if (a != b) {
            BOOL bCorner = TRUE;
            switch (a) {
            case CLIP_RIGHT | CLIP_TOP:
                A = {e.x2, e.y2};
                break;
            case CLIP_LEFT | CLIP_TOP:
                A = {e.x1, e.y2};
                break;
            case CLIP_RIGHT | CLIP_BOTTOM:
                A = {e.x2, e.y1};
                break;
            case CLIP_LEFT | CLIP_BOTTOM:
                A = {e.x1, e.y1};
                break;
            default:
                bCorner = FALSE;
                break;
            }
            if (bCorner && nArea(&e, &A) == 0) {
                pt = Flip(pdev, &A);
                ps_moveto(pdev, &pt);
            }
        }
    } else {
        if (a) {
            a = nClipToward(&e, &A, &B, a);
            if (a == 0) {
                pt = Flip(pdev, &A);
                ps_moveto(pdev, &pt);
            }
        }
        // A segment that passes the window by draws nothing: without A inside there is no start.
        if (a == 0) {
            if (b) b = nClipToward(&e, &B, &A, b);
            if (!(a & b)) {
                pt = Flip(pdev, &B);
                ps_lineto(pdev, &pt);
            }
        }
    }
    pcgs->ptlCur = *ppt;
}

void ps_cliplinesto(PDEV* pdev, const POINTL* apt, ULONG c)
{
    if (CommandForm(pdev) != CMDFORM_HPGL2) {
        ps_linesto(pdev, apt, c);
        return;
    }
    CGS* pcgs = &pdev->cgs;
    // Draws leave the window and the page height as they are: the edges hold for the whole run.
    WINEDGES e = Edges(pdev);
    const RECTL win = {e.x1, e.y2, e.x2, e.y1};
    ULONG i = 0;
    while (i < c) {
        // From a start inside, the points inside follow as one run of plain draws.
        if (pcgs->sClipArea == 0) i += ps_hpgl2drawsinside(pdev, apt + i, c - i, &win);
        if (i < c) ps_cliplineto(pdev, &apt[i++]);
    }
}
