// The page layout of the penless families: the native page set-up (NP and ZP
// in the text form, the 0x0B page command with the copy count in the binary
// form) and the NP/ZP page block these families write in HP-GL/2.
#include "lib/units.h"
#include "render/cmdform.h"
#include "render/feed.h"
#include "render/header_parts.h"
#include "render/opcodes.h"

#define SOURCE_NONE_FEED SOURCE_PLOTTER  // paper source that needs no feed and source command
#define PL_BINARY_SIZE_BYTES 3           // bytes of the binary page width and length

// Lay, Cut and Fix of the penless page commands.
static void PageLayoutBits(const PDEV* pdev, LONG* pLay, LONG* pCut, LONG* pFix)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG lay = (px->OptionFlags & OF_Layout) ? 1 : 0;
    LONG cut = (px->OptionFlags & OF_PaperCut) ? 1 : 0;
    LONG size = pdev->dm.dmPublic.dmPaperSize;
    LONG fix = (size >= PAPER_ISO_A0 && size <= PAPER_ISO_A4) ? 1 : 0;
    if (HasSettingLines(px->DeviceFamily) && lay == 1 && fix == 0) cut = 1;
    *pLay = lay;
    *pCut = cut;
    *pFix = fix;
}

// v x mul / div in the engine's floating point, integer part.
static LONG FloatScale(LONG v, LONG mul1, LONG mul2, LONG div1, LONG div2)
{
    FLOATOBJ f;
    FLOATOBJ_SetLong(&f, v);
    FLOATOBJ_MulLong(&f, mul1);
    FLOATOBJ_MulLong(&f, mul2);
    FLOATOBJ_DivLong(&f, div1);
    FLOATOBJ_DivLong(&f, div2);
    return FLOATOBJ_GetLong(&f);
}

// Families 2, 3, 21, 22 in HP-GL/2: feed and paper source on the first header, NP, ZP, BPINPS.
void PutPenlessHpgl2Block(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (!HeaderSent(pdev) && px->PaperSource != SOURCE_NONE_FEED) {
        ps_feed(pdev, 0, FALSE);
        ps_papersource(pdev, px->PaperSource);
    }
    LONG w = FloatScale(pdev->sizlPaper.cx, ResolutionOf(pdev), pdev->RasterScale, RasterDpiOf(pdev), 100);
    LONG h = FloatScale(pdev->sizlPaper.cy, ResolutionOf(pdev), pdev->RasterScale, RasterDpiOf(pdev), 100);
    if (pdev->cgs.sRotation == 90) {
        LONG t = w;
        w = h;
        h = t;
    }
    LONG lay, cut, fix;
    PageLayoutBits(pdev, &lay, &cut, &fix);
    psprintf(pdev, "NP%d,%d,%d,%d,", (int)lay, (int)cut, (int)fix, 1);
    psprintf(pdev, "ZP%d,%d,", (int)w, (int)h);
    Put(pdev, "BPINPS;");
}

// Native page set-up of families 2, 3, 21, 22: NP/ZP (text) or the 0x0B page command (binary).
void NativePageLayout(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    LONG form = CommandForm(pdev);
    BOOL rasterBits = (px->OptionFlags & OF_RASTER_MODES) != 0;
    LONG S = pdev->RasterScale;
    LONG w, h;
    if (form == CMDFORM_TEXT && !rasterBits) {
        w = FloatScale(pdev->sizlPaper.cx, S, 1, 100, 1);
        h = FloatScale(pdev->sizlPaper.cy, S, 1, 100, 1);
    } else {
        w = FloatScale(pdev->sizlPaper.cx, ResolutionOf(pdev), S, 25400, 1);
        h = FloatScale(pdev->sizlPaper.cy, ResolutionOf(pdev), S, 25400, 1);
    }
    if (pdev->cgs.sRotation == 90) {
        LONG t = w;
        w = h;
        h = t;
    }
    if (px->OptionFlags & OF_LongPlot) w = PAGE_LENGTH_LONGPLOT;
    LONG lay, cut, fix;
    PageLayoutBits(pdev, &lay, &cut, &fix);

    if (form == CMDFORM_BINARY) {
        if (!HeaderSent(pdev) && pdev->lCopies >= 2) {
            ps_feed(pdev, 0, FALSE);
            BYTE ab[2] = {OP_COPIES, (BYTE)pdev->lCopies};
            pswrite(pdev, ab, 2);
        }
        BYTE ab[6 + 2 * PL_BINARY_SIZE_BYTES];
        BYTE* pb = ab;
        *pb++ = OP_PAGE_LAYOUT;
        *pb++ = (BYTE)lay;
        *pb++ = (BYTE)cut;
        *pb++ = (BYTE)fix;
        *pb++ = 0x01;
        pb += PutData(w, pb, PL_BINARY_SIZE_BYTES);
        pb += PutData(h, pb, PL_BINARY_SIZE_BYTES);
        *pb++ = OP_MOVE_ORIGIN;
        pswrite(pdev, ab, (ULONG)(pb - ab));
        return;
    }
    if (!HeaderSent(pdev) && px->PaperSource != SOURCE_NONE_FEED) {
        ps_feed(pdev, 0, FALSE);
        ps_papersource(pdev, px->PaperSource);
    }
    if (rasterBits) {
        LONG R = RasterDpiOf(pdev);
        w = (LONG)Mm01OfDots(w, R);
        h = (LONG)Mm01OfDots(h, R);
    }
    psprintf(pdev, "NP%d,%d,%d,%d,", (int)lay, (int)cut, (int)fix, 1);
    psprintf(pdev, "ZP%d,%d,", (int)w, (int)h);
    if (!(px->OptionFlags & OF_Raster)) {
        Put(pdev, "M0,0,");
        psprintf(pdev, "$%d,", (int)px->FontCode);
    }
}
