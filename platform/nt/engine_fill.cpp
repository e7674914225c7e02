// Region of a path for the stand-in graphics engine: the dots whose centres
// lie inside a path's figures, scanned row by row, merged into disjoint
// rectangles and cut to a clip region. The engine paints this region through
// the driver when the driver does not fill a path itself.
#include <algorithm>
#include <vector>

#include "platform/nt/engine_objects.h"

namespace {

#define FIX_ONE 16
#define FIX_HALF 8

struct EDGE {
    FIX x0, y0, x1, y1;
    LONG dir;  // +1 downwards, -1 upwards
};

struct CROSSING {
    LONGLONG x;  // FIX
    LONG dir;
};

// Dot index of the first dot whose centre lies at or right of a FIX x.
LONG FirstDotAtOrAfter(LONGLONG x)
{
    LONGLONG v = x - FIX_HALF;  // centre of dot i is 16 i + 8
    LONGLONG q = v >= 0 ? (v + FIX_ONE - 1) / FIX_ONE : -((-v) / FIX_ONE);
    return (LONG)q;
}

void CollectEdges(KVENG_PATH* p, std::vector<EDGE>* pedges, RECTL* prclBounds)
{
    bool bAny = false;
    for (ULONG f = 0; f < p->cfig; f++) {
        const KVENG_FIGURE* pf = &p->afig[f];
        ULONG cpt = 1;
        for (ULONG s = 0; s < pf->cSeg; s++) cpt += p->aseg[pf->iFirstSeg + s].c;
        const POINTFIX* apt = &p->aptfx[pf->iStart];
        for (ULONG i = 0; i < cpt; i++) {
            const POINTFIX& a = apt[i];
            const POINTFIX& b = apt[(i + 1) % cpt];  // every figure is closed for a fill
            LONG xl = a.x >> 4, yt = a.y >> 4;
            if (!bAny) {
                *prclBounds = RECTL{xl, yt, xl + 1, yt + 1};
                bAny = true;
            }
            prclBounds->left = std::min(prclBounds->left, xl);
            prclBounds->top = std::min(prclBounds->top, yt);
            prclBounds->right = std::max(prclBounds->right, xl + 1);
            prclBounds->bottom = std::max(prclBounds->bottom, yt + 1);
            if (a.y == b.y) continue;
            pedges->push_back(EDGE{a.x, a.y, b.x, b.y, b.y > a.y ? 1 : -1});
        }
    }
    if (!bAny) *prclBounds = RECTL{0, 0, 0, 0};
}

}  // namespace

KVENG_CLIP* KvEngPathRegion(KVENG_PATH* ppath, BOOL bWinding, const KVENG_CLIP* pclip)
{
    if (!ppath || ppath->tag != KVENG_TAG_PATH || !pclip || pclip->tag != KVENG_TAG_CLIP) return nullptr;
    KVENG_PATH* p = KvEngPathFlattened(ppath);
    if (!p) return nullptr;
    std::vector<EDGE> edges;
    RECTL rb;
    CollectEdges(p, &edges, &rb);
    // rows limited to the clip's bounds
    const RECTL& cb = pclip->co.rclBounds;
    LONG yTop = std::max(rb.top, cb.top), yBottom = std::min(rb.bottom, cb.bottom);
    std::vector<RECTL> out;   // finished rectangles
    std::vector<RECTL> open;  // rectangles still growing downwards
    std::vector<RECTL> row;   // spans of this row as rectangles one dot high
    std::vector<CROSSING> xs;
    for (LONG y = yTop; y < yBottom; y++) {
        LONGLONG yc = (LONGLONG)y * FIX_ONE + FIX_HALF;
        xs.clear();
        for (const EDGE& e : edges) {
            LONGLONG ya = std::min(e.y0, e.y1), yb = std::max(e.y0, e.y1);
            if (yc < ya || yc >= yb) continue;
            LONGLONG x = e.x0 + ((LONGLONG)e.x1 - e.x0) * (yc - e.y0) / ((LONGLONG)e.y1 - e.y0);
            xs.push_back(CROSSING{x, e.dir});
        }
        std::sort(xs.begin(), xs.end(), [](const CROSSING& a, const CROSSING& b) { return a.x < b.x; });
        row.clear();
        LONG wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); i++) {
            wind += bWinding ? xs[i].dir : 1;
            BOOL bInside = bWinding ? wind != 0 : (wind & 1) != 0;
            if (!bInside) continue;
            LONG l = FirstDotAtOrAfter(xs[i].x), r = FirstDotAtOrAfter(xs[i + 1].x);
            if (r <= l) continue;
            if (!row.empty() && row.back().right >= l) {
                row.back().right = std::max(row.back().right, r);
                continue;
            }
            row.push_back(RECTL{l, y, r, y + 1});
        }
        // a row equal to the open rectangles extends them; otherwise they end here
        BOOL bSame = row.size() == open.size();
        for (size_t i = 0; bSame && i < row.size(); i++)
            bSame = row[i].left == open[i].left && row[i].right == open[i].right && open[i].bottom == y;
        if (bSame) {
            for (RECTL& r : open) r.bottom = y + 1;
        } else {
            out.insert(out.end(), open.begin(), open.end());
            open = row;
        }
    }
    out.insert(out.end(), open.begin(), open.end());
    // cut to the clip's rectangles (both sets are disjoint, so the pieces are)
    std::vector<RECTL> cut;
    std::vector<RECTL> clipRects;
    if (pclip->co.iDComplexity == DC_COMPLEX)
        clipRects.assign(pclip->arcl, pclip->arcl + pclip->crcl);
    else
        clipRects.push_back(pclip->co.rclBounds);
    for (const RECTL& a : out)
        for (const RECTL& c : clipRects) {
            RECTL r = {std::max(a.left, c.left), std::max(a.top, c.top), std::min(a.right, c.right),
                       std::min(a.bottom, c.bottom)};
            if (r.right > r.left && r.bottom > r.top) cut.push_back(r);
        }
    return KvEngCreateClip(cut.empty() ? nullptr : cut.data(), (ULONG)cut.size());
}
