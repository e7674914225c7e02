// Line types into the point list: the two tables, the pattern state kept in
// the graphic state, and the stepping along each segment.
#include "render/raster/linetype.h"

#include <cmath>

#include "platform/nt/winddi.h"

#define D(n) (LT_DRAWN | (n))
#define G(n) (n)
#define E LT_END

// Row n - 1 holds line type n, and the shares of every row add up to 64. D(0) is a drawn piece
// without length: plotc passes the same point twice, the second time as drawn.
const ULONG SENTBL_GL[LT_TYPES][CGS_STYLE_LIST_MAX] = {
    {D(1), G(63), E},
    {D(8), G(56), E},
    {D(32), G(32), E},
    {D(50), G(14), E},
    {D(50), G(7), D(0), G(7), E},
    {D(50), G(5), D(4), G(5), E},
    {D(50), G(5), D(0), G(4), D(0), G(5), E},
    {D(41), G(5), D(4), G(5), D(4), G(5), E},
};

const ULONG SENTBL_HL[LT_TYPES][CGS_STYLE_LIST_MAX] = {
    {D(1), G(99), E},
    {D(50), G(50), E},
    {D(70), G(30), E},
    {D(80), G(10), D(0), G(10), E},
    {D(70), G(10), D(10), G(10), E},
    {D(50), G(10), D(10), G(10), D(10), G(10), E},
    {D(70), G(10), D(0), G(10), D(0), G(10), E},
    {D(50), G(10), D(0), G(10), D(10), G(10), D(0), G(10), E},
};

#undef D
#undef G
#undef E

// Solid when the type is 0, the pitch 0 or the pattern has no length.
static BOOL IsSolid(const CGS_LINESTYLE* ls) { return ls->sType == 0 || ls->lPitch <= 0 || ls->lTotalShare <= 0; }

LONG InitLineStyled(LSCTX* c, LONG x, LONG y, SHORT type, LONG pitch, ULONG color, LONG width)
{
    CGS_LINESTYLE* ls = c->ls;
    // The pattern runs on only when the stroke starts exactly where the last one ended. The
    // LT_NO_POINT test keeps a stroke that starts at -9999 from matching a state without a last
    // point.
    if (type == ls->sType && pitch == ls->lPitch && color == *c->pulColor && width == *c->plWidth &&
        x == ls->ptlLast.x && y == ls->ptlLast.y && ls->ptlLast.x != LT_NO_POINT)
        return 1;
    ls->ptlLast.x = ls->ptlLast.y = LT_NO_POINT;
    ls->sType = type;
    ls->lPitch = pitch;
    *c->pulColor = color;
    *c->plWidth = width;
    ls->lTotalShare = 0;
    ls->iList = 0;
    ls->lPieceLen = 0;
    ls->bPieceDrawn = TRUE;
    ls->aulList[0] = LT_END;
    // The sign stays in sType, where plotc takes it as the adaptive mode; types 4 and -4 use the
    // same list.
    LONG n = type < 0 ? -(LONG)type : type;
    if (n < 1 || n > LT_TYPES) {
        ls->sType = 0;  // any other type draws solid
        return 0;
    }
    const ULONG* list = (c->bHpgl2 ? SENTBL_HL : SENTBL_GL)[n - 1];
    for (int i = 0; i < CGS_STYLE_LIST_MAX; i++) {
        ls->aulList[i] = list[i];
        if (list[i] == LT_END) break;
        ls->lTotalShare += (LONG)(list[i] & LT_SHARE_MASK);
    }
    return 0;
}

// MODIN and modecsub call each other. This ends because iList is 0 by then and IsSolid has ruled
// out an empty list.
LONG MODIN(LSCTX* c)
{
    CGS_LINESTYLE* ls = c->ls;
    ls->lShareLeft = ls->lTotalShare;
    ls->lPitchLeft = ls->lPitch;
    return modecsub(c);
}

LONG modecsub(LSCTX* c)
{
    CGS_LINESTYLE* ls = c->ls;
    if (ls->iList >= CGS_STYLE_LIST_MAX || ls->aulList[ls->iList] == LT_END) {
        ls->iList = 0;
        return MODIN(c);
    }
    // lShareLeft is the divisor below, so it must not be 0.
    if (ls->lShareLeft <= 0) {
        ls->lShareLeft = ls->lTotalShare;
        ls->lPitchLeft = ls->lPitch;
    }
    ULONG e = ls->aulList[ls->iList++];
    LONG share = (LONG)(e & LT_SHARE_MASK);
    // Dividing what is left, not the whole, makes the pieces add up to the pitch despite rounding:
    // shares 50 and 14 at pitch 32 give 25, then 14 * 7 / 14 = 7.
    LONG len = EngMulDiv(share, ls->lPitchLeft, ls->lShareLeft);
    ls->lPitchLeft -= len;
    ls->lShareLeft -= share;
    ls->bPieceDrawn = (e & LT_DRAWN) != 0;
    ls->lPieceLen = len;
    return len;
}

LONG modein(LSCTX* c)
{
    if (IsSolid(c->ls)) return 0;
    c->ls->iList = 0;
    return MODIN(c);
}

LONG modec(LSCTX* c)
{
    if (IsSolid(c->ls)) return 0;
    return modecsub(c);
}

LONG llset(LSCTX* c, LONG x, LONG y)
{
    CGS_LINESTYLE* ls = c->ls;
    ls->lDx = x - ls->ptlCur.x;
    ls->lDy = y - ls->ptlCur.y;
    float fx = (float)ls->lDx, fy = (float)ls->lDy;
    ls->lSegLen = (LONG)std::sqrt(fx * fx + fy * fy);
    return ls->lSegLen;
}

LONG plotc(LSCTX* c, POINTLIST* pl, LONG x, LONG y, BOOL penDown, BOOL clip)
{
    CGS_LINESTYLE* ls = c->ls;
    const RECTL* win = clip ? c->prclStyle : nullptr;
    if (IsSolid(ls)) {
        plotd(pl, x, y, penDown, win);
    } else if (!penDown) {
        modein(c);
        plotd(pl, x, y, FALSE, win);
    } else {
        LONG L = llset(c, x, y);
        LONG pitch = ls->lPitch;
        if (ls->sType < 0 && L > 0) {
            // Adaptive: a whole number of repetitions on the segment.
            LONG reps = (pitch + L - 1) / pitch;
            ls->lPitch = L / reps;
            if (ls->lPitch <= 0) ls->lPitch = 1;
            modein(c);
            // Starting halfway through the first piece lets the segment also end halfway through
            // it. Type -4 of the native table, pitch 64, length 128: 25 drawn, 14 gap, 50 drawn,
            // 14 gap, 25 drawn.
            ls->lPieceLen /= 2;
        }
        LONG x0 = ls->ptlCur.x, y0 = ls->ptlCur.y;
        LONG d = ls->lPieceLen;
        // d is the distance from the segment's start to the end of the current piece. A segment of
        // length 0 skips the loop, so L is never a zero divisor.
        while (d < L) {
            plotd(pl, x0 + EngMulDiv(ls->lDx, d, L), y0 + EngMulDiv(ls->lDy, d, L), ls->bPieceDrawn, win);
            d += modec(c);
            if (ls->lPitch <= 0) break;
        }
        ls->lPieceLen = d - L;  // the overshoot goes on into the next segment
        // The fitted pitch holds for this segment only; InitLineStyled compares lPitch with the
        // pitch asked for.
        ls->lPitch = pitch;
        plotd(pl, x, y, ls->bPieceDrawn, win);
    }
    ls->ptlCur.x = x;
    ls->ptlCur.y = y;
    // Kept for InitLineStyled, which continues the pattern from this point.
    ls->ptlLast.x = x;
    ls->ptlLast.y = y;
    return x;
}
