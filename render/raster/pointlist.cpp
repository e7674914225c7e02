// The point list of the raster stroke path: sub-paths of points in two
// growable arrays of engine memory, and the style window's step filter.
#include "render/raster/pointlist.h"

#include <algorithm>
#include <cstring>

#include "lib/kvsys.h"

static void FreeLists(POINTLIST* pl)
{
    KvFreeMem(pl->pptl);
    KvFreeMem(pl->pcPoly);
    pl->pptl = nullptr;
    pl->pcPoly = nullptr;
    pl->cPointsMax = pl->cPoints = pl->cPolyMax = pl->cPoly = 0;
    pl->bStarted = FALSE;
}

// Grows one array of cb-byte entries: from POINTLIST_FIRST doubling up to
// POINTLIST_GROW, then by POINTLIST_GROW (most strokes hold a few points).
static BOOL Grow(void** ppv, LONG* pcMax, LONG cUsed, ULONG cb)
{
    LONG cNew = *pcMax < POINTLIST_FIRST  ? POINTLIST_FIRST
                : *pcMax < POINTLIST_GROW ? 2 * *pcMax
                                          : *pcMax + POINTLIST_GROW;
    void* pv = KvAllocMem((ULONG)cNew * cb);
    if (!pv) return FALSE;
    if (*ppv && cUsed) std::memcpy(pv, *ppv, (size_t)cUsed * cb);
    KvFreeMem(*ppv);
    *ppv = pv;
    *pcMax = cNew;
    return TRUE;
}

BOOL GetMemoryPolyParam(POINTLIST* pl)
{
    if (pl->cPoints >= pl->cPointsMax && !Grow((void**)&pl->pptl, &pl->cPointsMax, pl->cPoints, sizeof(POINTL)))
        return FALSE;
    if (pl->cPoly >= pl->cPolyMax && !Grow((void**)&pl->pcPoly, &pl->cPolyMax, pl->cPoly, sizeof(LONG))) return FALSE;
    return TRUE;
}

static LONG OutOfMemory(POINTLIST* pl)
{
    FreeLists(pl);
    return 0;
}

static BOOL Append(POINTLIST* pl, LONG x, LONG y)
{
    if (!GetMemoryPolyParam(pl)) return FALSE;
    pl->pptl[pl->cPoints].x = x;
    pl->pptl[pl->cPoints].y = y;
    pl->cPoints++;
    return TRUE;
}

// Moves the first sub-path behind the last.
static void RotateFirst(POINTLIST* pl)
{
    LONG n0 = pl->pcPoly[0];
    std::rotate(pl->pptl, pl->pptl + n0, pl->pptl + pl->cPoints);
    std::memmove(pl->pcPoly, pl->pcPoly + 1, (size_t)(pl->cPoly - 1) * sizeof(LONG));
    pl->pcPoly[pl->cPoly - 1] = n0;
}

LONG PointPoly(POINTLIST* pl, LONG x, LONG y, SHORT mode)
{
    switch (mode) {
    case PP_START:
        FreeLists(pl);
        if (!GetMemoryPolyParam(pl)) return OutOfMemory(pl);
        pl->pptl[0].x = x;
        pl->pptl[0].y = y;
        pl->cPoints = 1;
        pl->pcPoly[0] = 1;
        pl->cPoly = 1;
        pl->bStarted = TRUE;
        return 1;
    case PP_MOVE:
        if (!pl->bStarted) return PointPoly(pl, x, y, PP_START);
        if (pl->cPoly > 0 && pl->pcPoly[pl->cPoly - 1] < 2) {
            pl->cPoints -= pl->pcPoly[pl->cPoly - 1];
            pl->cPoly--;
        }
        if (!Append(pl, x, y)) return OutOfMemory(pl);
        pl->pcPoly[pl->cPoly++] = 1;
        return 1;
    case PP_LINE: {
        if (!pl->bStarted) return PointPoly(pl, x, y, PP_START);
        POINTL* last = &pl->pptl[pl->cPoints - 1];
        if (last->x == x && last->y == y) return 1;
        LONG n = pl->pcPoly[pl->cPoly - 1];
        if (n == 2 && last[-1].x == last->x && last[-1].y == last->y) {
            last->x = x;
            last->y = y;
            return 1;
        }
        if (!Append(pl, x, y)) return OutOfMemory(pl);
        pl->pcPoly[pl->cPoly - 1]++;
        return 1;
    }
    case PP_CLOSE:
        if (!pl->bStarted) return 1;
        if (pl->cPoly > 0 && pl->pcPoly[pl->cPoly - 1] < 2) {
            pl->cPoints -= pl->pcPoly[pl->cPoly - 1];
            pl->cPoly--;
        }
        if (pl->cPoly >= 2) {
            const POINTL* last = &pl->pptl[pl->cPoints - 1];
            if (last->x == pl->pptl[0].x && last->y == pl->pptl[0].y) RotateFirst(pl);
        }
        return 1;
    default:
        FreeLists(pl);
        return 1;
    }
}

// Outcode against the window (left 1, right 2, top 4, bottom 8).
static LONG WindowCode(const RECTL* w, LONG x, LONG y)
{
    return (x < w->left ? 1 : 0) | (x > w->right ? 2 : 0) | (y < w->top ? 4 : 0) | (y > w->bottom ? 8 : 0);
}

void plotd(POINTLIST* pl, LONG x, LONG y, BOOL penDown, const RECTL* clip)
{
    if (!pl->bStarted) {
        PointPoly(pl, x, y, PP_START);
        pl->ptlPrev.x = x;
        pl->ptlPrev.y = y;
        return;
    }
    if (!clip) {
        PointPoly(pl, x, y, penDown ? PP_LINE : PP_MOVE);
    } else {
        LONG c0 = WindowCode(clip, pl->ptlPrev.x, pl->ptlPrev.y), c1 = WindowCode(clip, x, y);
        if (c0 & c1) {
            // Beyond one edge: only the previous point moves.
        } else if ((c0 | c1) == 0 || !penDown) {
            PointPoly(pl, x, y, penDown ? PP_LINE : PP_MOVE);
        } else {
            const POINTL* last = pl->cPoints ? &pl->pptl[pl->cPoints - 1] : nullptr;
            if (!(last && last->x == pl->ptlPrev.x && last->y == pl->ptlPrev.y))
                PointPoly(pl, pl->ptlPrev.x, pl->ptlPrev.y, PP_MOVE);
            if (pl->bStarted) PointPoly(pl, x, y, PP_LINE);
        }
    }
    pl->ptlPrev.x = x;
    pl->ptlPrev.y = y;
}

void closeplotd(POINTLIST* pl) { PointPoly(pl, 0, 0, PP_CLOSE); }
