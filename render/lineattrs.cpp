// Line attributes: width, HP-GL/2 line ends and joins, and the line-type
// commands of the three forms, written only when the attributes change.
#include "render/lineattrs.h"

#include <cstring>

#include "lib/units.h"
#include "platform/nt/lasterror.h"
#include "render/cmdform.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pdev.h"
#include "render/pdevheap.h"

#define NATIVE_WIDTH 10       // default width of the native forms, 0.01 mm
#define AUTO_BASE_WIDTH 1000  // auto pattern length: width term offset (0.01 mm x 100)
#define AUTO_BASE_LENGTH 4000
#define AUTO_ROUND 999.9f

// HP-GL/2 line types of the style classes 0-3.
static const LONG s_alHpglType[LINE_CLASSES] = {2, 3, 5, 6};
// Pattern factors of the classes with LineScaleAuto.
static const LONG s_alAutoFactor[LINE_CLASSES] = {1, 4, 12, 12};

LONG lDefaultLineWidth(const PDEV* pdev)
{
    if (pdev->cgs.lPenWidth) return pdev->cgs.lPenWidth;
    if (CommandForm(pdev) != CMDFORM_HPGL2) return NATIVE_WIDTH;
    return FamilyTraits(Family(pdev))->sLineWidth;
}

LONG LineStyleClass(const LINEATTRS* pla)
{
    if (!pla || !pla->pstyle) return LINE_CLASS_SOLID;
    switch (pla->cstyle) {
    case 2: {
        BOOL bShortFirst =
            (pla->fl & LA_GEOMETRIC) ? pla->pstyle[0].e < pla->pstyle[1].e : pla->pstyle[0].l < pla->pstyle[1].l;
        return bShortFirst ? 1 : 0;
    }
    case 4:
        return 2;
    case 6:
        return 3;
    case 8:
        return 0;
    default:
        return LINE_CLASS_SOLID;
    }
}

// The solid-line command: "LT;", "L0," or 05 00.
static void PutSolidLineType(PDEV* pdev)
{
    static const BYTE ab[2] = {OP_LINETYPE, 0x00};
    switch (CommandForm(pdev)) {
    case CMDFORM_HPGL2:
        psputs(pdev, "LT;");
        break;
    case CMDFORM_BINARY:
        pswrite(pdev, ab, sizeof ab);
        break;
    default:
        psputs(pdev, "L0,");
        break;
    }
}

// Forgets the cached style array.
static void FreeStyleCopy(PDEV* pdev)
{
    LINEATTRS* pl = &pdev->cgs.laLast;
    if (pl->pstyle) HEAPFREE(pdev->pHeap, pl->pstyle);
    pl->pstyle = nullptr;
}

// A stroke drawn solid: the solid command when a style was in use, then no style copy.
static BOOL bSolid(PDEV* pdev)
{
    if (pdev->cgs.laLast.cstyle) {
        PutSolidLineType(pdev);
        pdev->cgs.laLast.cstyle = 0;
    }
    FreeStyleCopy(pdev);
    return TRUE;
}

// HP-GL/2 line end and join codes of the engine's end cap and join.
static LONG EndCode(ULONG iEndCap) { return iEndCap == ENDCAP_SQUARE ? 2 : iEndCap == ENDCAP_BUTT ? 1 : 4; }
static LONG JoinCode(ULONG iJoin) { return iJoin == JOIN_BEVEL ? 5 : iJoin == JOIN_MITER ? 1 : 4; }

// The width of a geometric line in 0.01 mm from its world width and the stroke's transform.
static LONG lGeometricWidth(PDEV* pdev, const LINEATTRS* pla, XFORMOBJ* pxo)
{
    LONG res = pdev->lResolution > 0 ? pdev->lResolution : 1;
    FLOATOBJ_XFORM fx;
    ULONG kind = GX_IDENTITY;
    if (pxo) {
        kind = XFORMOBJ_iGetFloatObjXform(pxo, &fx);
        pdev->cgs.efM11 = fx.eM11;
        pdev->cgs.efM12 = fx.eM12;
        pdev->cgs.efM21 = fx.eM21;
        pdev->cgs.efM22 = fx.eM22;
    }
    FLOATOBJ f;
    FLOATOBJ_SetFloat(&f, pla->elWidth.e);
    if (kind == GX_IDENTITY) {
        FLOATOBJ_MulLong(&f, 1000);
        POINTL v = {FLOATOBJ_GetLong(&f), 0};
        if (pxo) XFORMOBJ_bApplyXform(pxo, XF_LTOL, 1, &v, &v);
        int64_t x = Mm01OfDots(v.x, res);
        if (x < 0) x = -x;
        return (LONG)((x + 50) / 100);
    }
    FLOATOBJ_Mul(&f, &fx.eM11);
    FLOATOBJ_MulLong(&f, 10000);
    FLOATOBJ_MulLong(&f, MM01_PER_INCH);
    FLOATOBJ_DivLong(&f, res);
    int64_t x = FLOATOBJ_GetLong(&f);
    if (x < 0) x = -x;
    return (LONG)((x + 500) / 1000);
}

// TRUE when the attributes differ from the last ones turned into commands.
static BOOL bStyleChanged(const PDEV* pdev, const LINEATTRS* pla, const POINTL* pptStart)
{
    const LINEATTRS* pl = &pdev->cgs.laLast;
    if (pla->cstyle != pl->cstyle) return TRUE;
    if (CommandForm(pdev) == CMDFORM_HPGL2 && pla->cstyle && pptStart &&
        (pptStart->x != pdev->cgs.ptlCur.x || pptStart->y != pdev->cgs.ptlCur.y))
        return TRUE;
    BOOL bGeo = (pla->fl & LA_GEOMETRIC) != 0;
    if (bGeo ? pla->elStyleState.e != pl->elStyleState.e : pla->elStyleState.l != pl->elStyleState.l) return TRUE;
    if (!pla->cstyle) return FALSE;
    if (!pla->pstyle || !pl->pstyle) return pla->pstyle != pl->pstyle;
    for (ULONG i = 0; i < pla->cstyle; i++) {
        if (bGeo ? pla->pstyle[i].e != pl->pstyle[i].e : pla->pstyle[i].l != pl->pstyle[i].l) return TRUE;
    }
    return FALSE;
}

// The HP-GL/2 auto pattern length in hundredths of mm for the width and factor k.
static LONG lAutoLength(LONG lWidth, LONG k)
{
    FLOATOBJ f;
    FLOATOBJ_SetLong(&f, lWidth);
    FLOATOBJ_MulLong(&f, 100);
    FLOATOBJ_SubLong(&f, AUTO_BASE_WIDTH);
    FLOATOBJ_MulLong(&f, 2);
    FLOATOBJ_DivLong(&f, 3);
    FLOATOBJ_AddLong(&f, AUTO_BASE_LENGTH);
    FLOATOBJ_DivLong(&f, 4);
    FLOATOBJ_MulLong(&f, k);
    FLOATOBJ_AddFloat(&f, AUTO_ROUND);
    return FLOATOBJ_GetLong(&f) / 10;
}

// HP-GL/2 line type of a class: "LT;" or "LTt,len,1;". A reversed pattern negates the type only,
// since a negative pattern length is not a legal LT parameter.
static void PutHpglLineType(PDEV* pdev, LONG cls)
{
    if (cls == LINE_CLASS_SOLID) {
        PutSolidLineType(pdev);
        return;
    }
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    BOOL bCut = IsPrintCut(Family(pdev));
    BOOL bAuto = px->LineScaleAuto && !bCut;
    LONG type = s_alHpglType[cls];
    LONG k = bAuto ? s_alAutoFactor[cls] : bCut ? px->CutLinePitch[cls] : px->LineScale[cls];
    if (k == 0) {
        PutSolidLineType(pdev);
        return;
    }
    if (k < 0) {
        type = -type;
        k = -k;
    }
    psprintf(pdev, "LT%d,", (int)type);
    if (bAuto)
        psputfix001(pdev, 1, lAutoLength(pdev->cgs.lWidth, k));
    else
        psputint(pdev, 1, k);
    psputs(pdev, ",1;");
}

// Native line type of a class: binary 06 len 05 type, text "Blen," "Ltype,", solid for a zero length.
static void PutNativeLineType(PDEV* pdev, LONG cls)
{
    if (cls == LINE_CLASS_SOLID) {
        PutSolidLineType(pdev);
        return;
    }
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG type = px->LineType[cls], len = px->LineScale[cls];
    if (len < 0) {
        type = -type;
        len = -len;
    }
    if (len == 0) type = 0;
    if (type == 0) {
        PutSolidLineType(pdev);
        return;
    }
    if (CommandForm(pdev) == CMDFORM_BINARY) {
        LONG rdpi = pdev->RasterDpi > 0 ? pdev->RasterDpi : pdev->lResolution;
        LONG d = (LONG)((int64_t)len * Dots01(10000, rdpi) / 1000);
        BYTE ab[5] = {OP_LINEPITCH, 0, 0, OP_LINETYPE, (BYTE)type};
        PutData(d, ab + 1, 2);
        pswrite(pdev, ab, sizeof ab);
    } else {
        LONG d = (LONG)Dots01((int64_t)len * 10, pdev->lResolution);
        if (Family(pdev) == FAMILY_COORD5080) ScalingCoord(pdev, &d, 1);
        psprintf(pdev, "B%d,L%d,", (int)d, (int)type);
    }
}

BOOL ps_setlineattrs(PDEV* pdev, const LINEATTRS* pla, XFORMOBJ* pxo, const POINTL* pptStart, BOOL* pbNoMemory)
{
    CGS* pcgs = &pdev->cgs;
    if (pbNoMemory) *pbNoMemory = FALSE;
    if (!pla) {
        pcgs->lWidth = lDefaultLineWidth(pdev);
        return bSolid(pdev);
    }
    if (pla->fl & LA_STARTGAP) return FALSE;

    if (CommandForm(pdev) == CMDFORM_HPGL2) {
        LONG e = EndCode(pla->iEndCap), j = JoinCode(pla->iJoin);
        if (e != pcgs->lEndCode || j != pcgs->lJoinCode) {
            psprintf(pdev, "LA1,%d,2,%d;", (int)e, (int)j);
            pcgs->lEndCode = e;
            pcgs->lJoinCode = j;
        }
        pcgs->laLast.iEndCap = pla->iEndCap;
        pcgs->laLast.iJoin = pla->iJoin;
    }

    if (pla->fl & LA_GEOMETRIC) {
        pcgs->lWidth = lGeometricWidth(pdev, pla, pxo);
        if (pcgs->lPenWidth) pcgs->lWidth = pcgs->lPenWidth;
    } else {
        pcgs->lWidth = lDefaultLineWidth(pdev);
        if (pla->fl & LA_ALTERNATE) return bSolid(pdev);
    }

    if (!bStyleChanged(pdev, pla, pptStart)) return TRUE;

    LONG cls = LineStyleClass(pla);
    if (CommandForm(pdev) == CMDFORM_HPGL2)
        PutHpglLineType(pdev, cls);
    else
        PutNativeLineType(pdev, cls);

    FreeStyleCopy(pdev);
    PFLOAT_LONG pCopy = nullptr;
    if (pla->cstyle && pla->pstyle) {
        uint64_t cb = (uint64_t)pla->cstyle * sizeof(FLOAT_LONG);
        if (cb <= UINT32_MAX) pCopy = (PFLOAT_LONG)HEAPALLOC(pdev->pHeap, (ULONG)cb);
        if (!pCopy) {
            pcgs->laLast.cstyle = CGS_STYLE_NONE;  // nothing cached: the next stroke writes its type again
            EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
            if (pbNoMemory) *pbNoMemory = TRUE;
            return FALSE;
        }
        std::memcpy(pCopy, pla->pstyle, (size_t)cb);
    }
    pcgs->laLast = *pla;
    pcgs->laLast.pstyle = pCopy;
    return TRUE;
}
