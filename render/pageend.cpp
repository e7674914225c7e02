// Page end, job end and cut lines: the end of a page by form and family, the
// job end that returns the device to its neutral state, and the cut-line test
// of the print-and-cut families. The feed command itself is in render/feed.cpp.
#include "render/pageend.h"

#include "lib/family.h"
#include "lib/units.h"
#include "render/cmdform.h"
#include "render/feed.h"
#include "render/header.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pdev.h"

#define CUTLINE_COSMETIC_WIDTH 10  // width a cosmetic stroke counts as

// The feed length of a page in dots: FeedLength x resolution / 254 with FreeFeed, else 0.
static LONG FeedLengthDots(const PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (!(px->OptionFlags & OF_FreeFeed)) return 0;
    return (LONG)Dots01(px->FeedLength, pdev->lResolution);
}

void ps_sendpage(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG fl = px->OptionFlags;
    ULONG family = px->DeviceFamily;
    if (fl & OF_LongPlot) return;
    if (CommandForm(pdev) == CMDFORM_HPGL2) {
        if (FamilyTraits(family)->bHpgl2PageFeed)
            ps_feed(pdev, 0, FALSE);
        else if (IsPenless(family) && (fl & OF_Feed) && !(fl & OF_Layout))
            ps_feed(pdev, 0, FALSE);
        return;
    }
    if (!(fl & OF_Feed)) return;
    if (IsPenless(family)) {
        if (!(fl & OF_Layout)) ps_feed(pdev, 0, FALSE);
        return;
    }
    ps_feed(pdev, FeedLengthDots(pdev), (fl & OF_CutLine) != 0);
}

void ps_enddoc(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG fl = px->OptionFlags;
    ULONG family = px->DeviceFamily;
    LONG form = CommandForm(pdev);
    // A job that drew nothing still gets its header; it then counts as having started a page.
    BOOL bPageStarted = FALSE;
    if (!(pdev->flState & (FS_HEADERSENT | FS_RESETJOB))) {
        bOutputHeader(pdev);
        pdev->flState |= FS_HEADERSENT;
        bPageStarted = TRUE;
    }

    if (form == CMDFORM_HPGL2) {
        if (IsPenless(family)) {
            if ((fl & OF_Feed) && (fl & (OF_LongPlot | OF_Layout))) ps_feed(pdev, 0, FALSE);
            if (px->OutputSource != SOURCE_PLOTTER) ps_papersource(pdev, px->OutputSource);
        } else {
            if (pdev->flState & FS_PAGESTARTED) {
                pdev->flState &= ~FS_PAGESTARTED;
                bPageStarted = TRUE;
            }
            if (fl & OF_LongPlot) bPageStarted = TRUE;
            if (bPageStarted) ps_feed(pdev, 0, FALSE);
            if (IsPjlFamily(family) && pdev->lCopies > 1) psprintf(pdev, "RP%d;", (int)(pdev->lCopies - 1));
        }
    } else if (!(fl & OF_TiffOutput)) {
        if (form == CMDFORM_TEXT) {
            if (pdev->cgs.sRotation != 0 || (fl & OF_LongPlot)) psputs(pdev, "^0,0,/0,0,0,");
            psputs(pdev, "&1,1,1,");
        } else {
            if (pdev->lCopies >= 2) {
                if (fl & OF_Layout) ps_feed(pdev, 0, FALSE);
                static const BYTE ab[2] = {OP_COPIES, 0x01};
                pswrite(pdev, ab, 2);
            } else if ((fl & OF_Feed) && (fl & (OF_LongPlot | OF_Layout))) {
                ps_feed(pdev, 0, FALSE);
            }
        }
        if (fl & OF_Feed) {
            if (!IsPenless(family)) {
                if (fl & OF_LongPlot) ps_feed(pdev, FeedLengthDots(pdev), (fl & OF_CutLine) != 0);
            } else if (form == CMDFORM_TEXT) {
                if (fl & (OF_LongPlot | OF_Layout))
                    ps_feed(pdev, (fl & OF_LongPlot) ? pdev->cgs.lPlotOffset : 0, FALSE);
                if (px->OutputSource != SOURCE_PLOTTER) ps_papersource(pdev, px->OutputSource);
            }
        }
        if (family == FAMILY_PEN || family == FAMILY_PEN17)
            psputs(pdev, "J0,H,");
        else if (family == FAMILY_CUTTER)
            psputs(pdev, "M0,0,");
    }
    // The %P line that closes the plot data.
    if (HasSettingLines(family)) ps_settingline(pdev, "SET PLOT DATA=END");
}

// One channel of the cut-line colour within the range of the stroke's channel.
static inline BOOL ChannelWithin(LONG stroke, LONG cut, LONG range)
{
    return stroke - range <= cut && cut <= stroke + range;
}

BOOL CheckCutLine(PDEV* pdev, const ULONG* pcolor, const LINEATTRS* pla, XFORMOBJ* /*pxo*/)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    // Without line attributes the stroke is a cosmetic solid line.
    ULONG flLine = pla ? pla->fl : 0;
    ULONG cstyle = pla ? pla->cstyle : 0;
    if (flLine & LA_STARTGAP) return FALSE;
    LONG w = CUTLINE_COSMETIC_WIDTH;
    if (flLine & LA_GEOMETRIC) {
        FLOATOBJ f;
        FLOATOBJ_SetFloat(&f, pla->elWidth.e);
        FLOATOBJ_MulLong(&f, 1000);
        w = FLOATOBJ_GetLong(&f) / 100;
    }
    ULONG bit;
    switch (cstyle) {
    case 2:
        bit = 2;
        break;
    case 4:
        bit = 3;
        break;
    case 6:
        bit = 4;
        break;
    case 8:
        bit = 1;
        break;
    default:
        bit = 0;
        break;
    }
    if (!(px->CutLineType & (1u << bit))) return FALSE;
    if (w > (LONG)px->CutLineWidth * 10) return FALSE;
    ULONG rgb = *pcolor;
    COLORREF cut = px->CutLineColor;
    LONG range = px->CutLineRange;
    return ChannelWithin((LONG)((rgb >> 16) & 0xFF), (LONG)(cut & 0xFF), range) &&
           ChannelWithin((LONG)((rgb >> 8) & 0xFF), (LONG)((cut >> 8) & 0xFF), range) &&
           ChannelWithin((LONG)(rgb & 0xFF), (LONG)((cut >> 16) & 0xFF), range);
}
