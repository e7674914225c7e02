// The page header's entries: bOutputHeader chooses the header of the job's
// form and family (the HP-GL/2 job header, the native penless or plotter
// header, or only a reset of the graphic state) and forgets the command caches
// after it; ps_pagelayout chooses between the HP-GL/2 job header and the
// native page layout. The parts are in render/header_*.cpp.
#include "render/header.h"

#include <cstring>

#include "lib/family.h"
#include "render/cgs.h"
#include "render/cmdform.h"
#include "render/header_parts.h"
#include "render/pdevheap.h"

#define DIRECTION_UNSET 0x7FFFFFFF  // text caches after a later page header: nothing known

// init_cgs in place of a header (HP-GL/2 family 6, TIFF output): the style
// array copied on an earlier page goes back to the heap first, and the window
// cache is forgotten again so that the next window command goes out.
void ResetGraphicState(PDEV* pdev)
{
    CGS* pcgs = &pdev->cgs;
    if (pcgs->laLast.pstyle && pdev->pHeap) HEAPFREE(pdev->pHeap, pcgs->laLast.pstyle);
    pcgs->laLast.pstyle = nullptr;
    init_cgs(pdev);
    ForgetWindow(pdev);
}

void ps_pagelayout(PDEV* pdev)
{
    if (CommandForm(pdev) == CMDFORM_HPGL2)
        Hpgl2PageLayout(pdev);
    else
        NativePageLayout(pdev);
}

// The command caches forgotten at every page header; rotation and hatching stay.
static void ResetCaches(PDEV* pdev, BOOL bFirstHeader)
{
    CGS* pcgs = &pdev->cgs;
    pcgs->flDraw = 0;
    pcgs->laLast.elStyleState.l = 0;
    pcgs->laLast.cstyle = CGS_STYLE_NONE;
    if (pcgs->laLast.pstyle && pdev->pHeap) HEAPFREE(pdev->pHeap, pcgs->laLast.pstyle);
    pcgs->laLast.pstyle = nullptr;
    pcgs->lWidth = 0;
    // HP-GL/2 caches a colour here: after IN no pen is selected, so no colour counts as sent.
    pcgs->ulPenSent = CommandForm(pdev) == CMDFORM_HPGL2 ? CGS_NO_COLOR : 0;
    pcgs->lWidthSent = 0;
    pcgs->lPenWidth = 0;
    pcgs->ulColor = 0;
    for (int i = 0; i < CGS_PEN_CACHE; i++) {
        pcgs->awSpeed[i] = CGS_NO_VALUE16;
        pcgs->awForce[i] = CGS_NO_VALUE16;
        pcgs->awQuality[i] = CGS_NO_VALUE16;
    }
    pcgs->ptlCur.x = pcgs->ptlCur.y = CGS_UNKNOWN_POS;
    pcgs->ptlStart.x = pcgs->ptlStart.y = CGS_UNKNOWN_POS;
    pcgs->sizlChar.cx = pcgs->sizlChar.cy = 0;
    // The device forgot direction and slant with the header: the first text of the page must write them.
    pcgs->lDirection = pcgs->lSlant = bFirstHeader ? 0 : DIRECTION_UNSET;
    pcgs->sClipArea = 0;
    pcgs->ulBkColor = pcgs->ulPatColor = pcgs->ulPatBkColor = CGS_NO_COLOR;
    std::memset(pcgs->abPattern, 0xFF, sizeof pcgs->abPattern);
    pcgs->lEndCode = pcgs->lJoinCode = CGS_LA_CODE_RESET;
    pcgs->lLineType = CGS_STYLE_NONE;
    std::memset(&pcgs->ls, 0, sizeof pcgs->ls);
    pcgs->ls.ptlLast.x = pcgs->ls.ptlLast.y = CGS_UNKNOWN_POS;
    pcgs->cBlankRows = 0;
}

BOOL bOutputHeader(PDEV* pdev)
{
    BOOL bFirst = !HeaderSent(pdev);
    pdev->cgs.lDevHeight = PrintableHeightDots(pdev);
    // Every page header forces the next plot window out, whatever the family.
    ForgetWindow(pdev);
    ULONG family = Family(pdev);
    if (CommandForm(pdev) == CMDFORM_HPGL2) {
        if (FamilyTraits(family)->bHpgl2Block == HPGL2_BLOCK_RTL) {
            ResetGraphicState(pdev);
        } else {
            ps_pagelayout(pdev);
        }
    } else if (IsPenless(family)) {
        PenlessNativeHeader(pdev);
    } else {
        PlotterNativeHeader(pdev);
    }
    ResetCaches(pdev, bFirst);
    return TRUE;
}
