// Measures of one glyph for the device characters: its advance as the width,
// the font's ascender and descender taken through the font transform as its
// height and descent, and the text direction the transformed ascender gives.
#include "render/pdev.h"
#include "render/text.h"
#include "render/trig.h"

#define FIX_ROUND 8  // half a dot in 28.4

// A 28.4 length rounded to whole dots.
static LONG FixToDots(LONG v) { return (LONG)(((int64_t)v + FIX_ROUND) >> 4); }

LONG iHipot(LONG a, LONG b)
{
    if (a == 0) return b < 0 ? -b : b;
    if (b == 0) return a < 0 ? -a : a;
    FLOATOBJ fa, fb;
    FLOATOBJ_SetLong(&fa, a);
    FLOATOBJ_SetLong(&fb, b);
    FLOATOBJ_Mul(&fa, &fa);
    FLOATOBJ_Mul(&fb, &fb);
    FLOATOBJ_Add(&fa, &fb);
    FLOATOBJ r = kv_sqrt(fa);
    return FLOATOBJ_GetLong(&r);
}

// The direction in tenths of a degree, counter-clockwise on the page, of a
// font whose ascender runs along (x, y) on the y-down surface: upright text
// (ascender straight up, y < 0) is 0, a baseline running up the page 900.
static LONG lTextDirection(LONG x, LONG y)
{
    // Taken with both signs turned, the ascender vector meets the rules of an upright frame.
    LONG ux = -x, uy = -y;
    if (ux == 0 && uy == 0) return 0;
    if (ux == 0) return uy >= 0 ? 0 : TEXT_ANGLE_FULL / 2;
    if (uy == 0) return ux >= 0 ? TEXT_ANGLE_QUARTER : 3 * TEXT_ANGLE_QUARTER;
    FLOATOBJ fx, fy, pi = kv_pi();
    FLOATOBJ_SetLong(&fx, ux);
    FLOATOBJ_SetLong(&fy, uy);
    FLOATOBJ r = kv_atan2(fx, fy);
    FLOATOBJ_MulLong(&r, TEXT_ANGLE_FULL / 2);
    FLOATOBJ_Div(&r, &pi);
    if (FLOATOBJ_LessThanLong(&r, 0))
        FLOATOBJ_AddFloat(&r, TEXT_ANGLE_FULL + 0.5f);
    else
        FLOATOBJ_AddFloat(&r, 0.5f);
    return FLOATOBJ_GetLong(&r);
}

BOOL GetPointSize(PDEV* /*pdev*/, FONTOBJ* pfo, const GLYPHPOS* pgp, XFORMOBJ* pxform, SIZEL* psize, LONG* pangle,
                  LONG* pdescent)
{
    HGLYPH hg = pgp->hg;
    GLYPHDATA* pgd = nullptr;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID*)&pgd) != 1 || !pgd) return FALSE;
    const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
    if (!pifi) return FALSE;
    POINTL aptIn[2] = {{0, pifi->fwdWinAscender}, {0, pifi->fwdWinDescender}};
    POINTFIX aptOut[2];
    if (!XFORMOBJ_bApplyXform(pxform, XF_LTOFX, 2, aptIn, aptOut)) return FALSE;
    psize->cx = FixToDots(pgd->fxD);
    psize->cy = FixToDots(iHipot(aptOut[0].x, aptOut[0].y));
    *pdescent = FixToDots(iHipot(aptOut[1].x, aptOut[1].y));
    *pangle = lTextDirection(aptOut[0].x, aptOut[0].y);
    return TRUE;
}
