// Transforms and line attributes of the stand-in graphics engine: XFORMOBJ
// records of a 2 x 2 matrix and an offset, their classification and their
// application to points, and the line attributes a pen description becomes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/ledger.h"
#include "platform/nt/engine_objects.h"

namespace {

// Keeps reference-counted transform records, classifies their matrices and maps points through
// them, and fills line attributes from a pen style and width or from existing attributes. The
// XFORMOBJ calls all read the matrix through one helper, which supplies the identity when the
// object is null or lacks the transform tag. Line attributes hold their dash array inside the same
// record, so the style pointer refers back into the record itself.
std::unordered_set<KVENG_XFORM*> g_live;

long XformLive(char* desc, size_t cb)
{
    if (cb) snprintf(desc, cb, "%zu transform(s)", g_live.size());
    return (long)g_live.size();
}

void XformReset()
{
    for (KVENG_XFORM* p : g_live) free(p);
    g_live.clear();
}

KvLedgerAutoRegister g_reg("nt.engine.xforms", XformLive, XformReset);

const XFORML s_mIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

const XFORML* Matrix(XFORMOBJ* pxo)
{
    KVENG_XFORM* p = (KVENG_XFORM*)pxo;
    // The tag is read through the pointer, so a non-null object must still be allocated.
    return p && p->tag == KVENG_TAG_XFORM ? &p->m : &s_mIdentity;
}

LONG RoundL(double v) { return (LONG)(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5)); }

// Cosmetic style arrays of the pen styles, in style steps, dash first.
struct PENSTYLE {
    ULONG c;
    // Only the first c entries count; solid has none.
    LONG al[6];
};
const PENSTYLE s_aStyles[] = {
    {0, {0}},                 // solid
    {2, {6, 2}},              // dash
    {2, {1, 1}},              // dot
    {4, {3, 1, 1, 1}},        // dash dot
    {6, {3, 1, 1, 1, 1, 1}},  // dash dot dot
};

}  // namespace

KVENG_XFORM* KvEngCreateXform(const XFORML* pm)
{
    KVENG_XFORM* p = (KVENG_XFORM*)calloc(1, sizeof(KVENG_XFORM));
    if (!p) return nullptr;
    p->tag = KVENG_TAG_XFORM;
    p->cRef = 1;
    p->m = pm ? *pm : s_mIdentity;
    g_live.insert(p);
    return p;
}

KVENG_XFORM* KvEngRetainXform(KVENG_XFORM* pxf)
{
    if (pxf && pxf->tag == KVENG_TAG_XFORM) pxf->cRef++;
    return pxf;
}

void KvEngReleaseXform(KVENG_XFORM* pxf)
{
    // The count drops only for a tagged record, which leaves the live set before it is freed.
    if (!pxf || pxf->tag != KVENG_TAG_XFORM || --pxf->cRef > 0) return;
    g_live.erase(pxf);
    pxf->tag = 0;
    free(pxf);
}

LONG KvEngXformsLive() { return (LONG)g_live.size(); }

ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform)
{
    const XFORML* m = Matrix(pxo);
    if (pxform) *pxform = *m;
    // The tests run from the most general class down and the first match wins: a scale of 2 with
    // an offset of 5 reports GX_SCALE, not GX_OFFSET. The comparisons are exact.
    if (m->eM12 != 0.0f || m->eM21 != 0.0f) return GX_GENERAL;
    if (m->eM11 != 1.0f || m->eM22 != 1.0f) return GX_SCALE;
    if (m->eDx != 0.0f || m->eDy != 0.0f) return GX_OFFSET;
    return GX_IDENTITY;
}

ULONG XFORMOBJ_iGetFloatObjXform(XFORMOBJ* pxo, FLOATOBJ_XFORM* pfxo)
{
    XFORML m;
    ULONG i = XFORMOBJ_iGetXform(pxo, &m);
    if (pfxo) {
        pfxo->eM11.e = m.eM11;
        pfxo->eM12.e = m.eM12;
        pfxo->eM21.e = m.eM21;
        pfxo->eM22.e = m.eM22;
        pfxo->eDx.e = m.eDx;
        pfxo->eDy.e = m.eDy;
    }
    return i;
}

BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut)
{
    if (!pvIn || !pvOut) return FALSE;
    const XFORML* m = Matrix(pxo);
    double a = m->eM11, b = m->eM12, c = m->eM21, d = m->eM22, dx = m->eDx, dy = m->eDy;
    BOOL bInverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
    double det = a * d - b * c;
    // A singular matrix has no inverse, so only the inverse modes fail on it; the forward modes
    // still work.
    if (bInverse && det == 0) return FALSE;
    if (iMode > XF_INV_FXTOL) return FALSE;
    const POINTL* ain = (const POINTL*)pvIn;  // POINTL and POINTFIX share one layout
    POINTL* aout = (POINTL*)pvOut;
    for (ULONG i = 0; i < cPoints; i++) {
        // Both coordinates are read before either is written, so input and output may be the same
        // array.
        double x = ain[i].x, y = ain[i].y;
        if (iMode == XF_INV_FXTOL) {
            x /= 16.0;
            y /= 16.0;
        }
        double ox, oy;
        if (!bInverse) {
            ox = x * a + y * c + dx;
            oy = x * b + y * d + dy;
        } else {
            // The offset comes off before the inverse matrix is applied, the reverse of the
            // forward order. With a scale of 2 and dx = 10, an x of 30 becomes 20 and then 10.
            double tx = x - dx, ty = y - dy;
            ox = (tx * d - ty * c) / det;
            oy = (ty * a - tx * b) / det;
        }
        if (iMode == XF_LTOFX) {
            ox *= 16.0;
            oy *= 16.0;
        }
        aout[i].x = RoundL(ox);
        aout[i].y = RoundL(oy);
    }
    return TRUE;
}

void KvEngLineAttrsInit(KVENG_LINEATTRS* pkla, ULONG iPenStyle, LONG lWidth)
{
    memset(pkla, 0, sizeof *pkla);
    LINEATTRS& la = pkla->la;
    // An unknown style falls back to solid, which also keeps the table index in range.
    if (iPenStyle >= sizeof s_aStyles / sizeof s_aStyles[0]) iPenStyle = KVENG_PEN_SOLID;
    // Widths from 2 up make a geometric line with a float width; anything smaller becomes a
    // cosmetic line of width 1.
    if (lWidth > 1) {
        la.fl = LA_GEOMETRIC;
        la.iJoin = JOIN_ROUND;
        la.iEndCap = ENDCAP_ROUND;
        la.elWidth.e = (FLOATL)lWidth;
        la.eMiterLimit = 10.0f;
    } else {
        la.elWidth.l = 1;
    }
    const PENSTYLE& ps = s_aStyles[iPenStyle];
    la.cstyle = ps.c;
    // The pointer aims into this record, so a plain assignment to another one would leave it
    // pointing here; KvEngLineAttrsCopy sets it anew.
    la.pstyle = ps.c ? pkla->aStyle : nullptr;
    for (ULONG i = 0; i < ps.c; i++) {
        // Geometric dashes are floats scaled by the width: the dash style 6, 2 at width 3 becomes
        // 18, 6. Cosmetic ones stay integer steps.
        if (la.fl & LA_GEOMETRIC)
            pkla->aStyle[i].e = (FLOATL)(ps.al[i] * (lWidth > 1 ? lWidth : 1));
        else
            pkla->aStyle[i].l = ps.al[i];
    }
}

void KvEngLineAttrsCopy(KVENG_LINEATTRS* pkla, const LINEATTRS* pla)
{
    // The target is wiped before the source is read, so the two must not be the same record.
    memset(pkla, 0, sizeof *pkla);
    if (!pla) return;
    pkla->la = *pla;
    ULONG c = pla->pstyle ? pla->cstyle : 0;
    // Longer styles are cut to what the inner array holds, and the stored count is lowered to
    // match.
    if (c > KVENG_STYLE_MAX) c = KVENG_STYLE_MAX;
    for (ULONG i = 0; i < c; i++) pkla->aStyle[i] = pla->pstyle[i];
    pkla->la.cstyle = c;
    pkla->la.pstyle = c ? pkla->aStyle : nullptr;
}
