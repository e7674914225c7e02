// Page end, feed, cut lines and job end: the one feed primitive of every form
// and family, the page end, the job end that returns the device to its neutral
// state, and the cut-line test of the print-and-cut families.
#include "render/pageend.h"

#include "render/cmdform.h"
#include "render/header.h"
#include "render/output.h"
#include "render/pdev.h"

#define UEL "\x1B%-12345X"         // universal exit language
#define OP_FEED 0x0D               // binary feed / page end
#define OP_COPIES 0x0C             // binary copy count
#define FEED_CLASS_CUTLINE 3       // PaperFeedClass with the cut-line option
#define CUTLINE_COSMETIC_WIDTH 10  // width a cosmetic stroke counts as

// The feed length of a page in dots: FeedLength x resolution / 254 with FreeFeed, else 0.
static LONG FeedLengthDots(const PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    if (!(px->OptionFlags & OF_FreeFeed)) return 0;
    return (LONG)((int64_t)px->FeedLength * pdev->lResolution / 254);
}

void ps_feed(PDEV* pdev, LONG length, BOOL cut)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    switch (CommandForm(pdev)) {
    case CMDFORM_BINARY: {
        static const BYTE ab[2] = {OP_FEED, 0x00};
        pswrite(pdev, ab, 2);
        break;
    }
    case CMDFORM_HPGL2:
        switch (px->DeviceFamily) {
        case 2:
        case 3:
        case 21:
        case 22:
            psputs(pdev, "PUSP0AF;");
            break;
        case 6:
            psputs(pdev, "PG;");
            break;
        case 15:
            psputs(pdev, "PUSP0PG;" UEL "@PJL EOJ\n");
            break;
        case 19:
            psputs(pdev, "PUSP0PG;" UEL);
            psputs(pdev,
                   ((px->OutputMode == 1 || px->OutputMode == 2) && (px->PaperMargin == 1 || px->PaperMargin == 2))
                       ? "@PJL SET EXPAND_SPACE = EXPAND\n"
                       : "@PJL SET EXPAND_SPACE = NORMAL\n");
            psputs(pdev, "@PJL SET PandC MODE = P&C_END\n");
            break;
        case 20:
            psputs(pdev, "PUSP0PG;qm,5698,2000,3;");
            break;
        default:
            psputs(pdev, "PUSP0PG;");
            break;
        }
        break;
    default: {
        LONG v = length;
        if (px->DeviceFamily == 5) ScalingCoord(pdev, &v, 1);
        char line[NUMLINE_MAX];
        char* pc = line;
        *pc++ = 'F';
        pc = PutNumberList(pdev, pc, &v, 1);
        if (cut) {
            *pc++ = '1';
            *pc++ = ',';
        } else if (ModelPaperFeedClass(pdev) == FEED_CLASS_CUTLINE) {
            *pc++ = '0';
            *pc++ = ',';
        }
        *pc++ = ETX;
        pswrite(pdev, line, (ULONG)(pc - line));
        break;
    }
    }
}

void ps_sendpage(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    ULONG fl = px->OptionFlags;
    ULONG family = px->DeviceFamily;
    if (fl & OF_LongPlot) return;
    if (CommandForm(pdev) == CMDFORM_HPGL2) {
        switch (family) {
        case 4:
        case 9:
        case 7:
        case 10:
        case 15:
        case 16:
        case 19:
        case 20:
        case 6:
            ps_feed(pdev, 0, FALSE);
            break;
        case 2:
        case 3:
        case 21:
        case 22:
            if ((fl & OF_Feed) && !(fl & OF_Layout)) ps_feed(pdev, 0, FALSE);
            break;
        default:
            break;
        }
        return;
    }
    if (!(fl & OF_Feed)) return;
    if (IsPenless(family)) {
        if (!(fl & OF_Layout)) ps_feed(pdev, 0, FALSE);
        return;
    }
    ps_feed(pdev, FeedLengthDots(pdev), (fl & OF_CutLine) != 0);
}

// The %P line that closes the plot data of families 21 and 22.
static void PutPlotDataEnd(PDEV* pdev)
{
    static const BYTE abBinary[2] = {0x12, 0x01};
    if (CommandForm(pdev) == CMDFORM_BINARY)
        pswrite(pdev, abBinary, 2);
    else
        psputs(pdev, "%P");
    psputs(pdev, "SET PLOT DATA=END");
    ps_term(pdev, FALSE);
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
            if ((family == 7 || family == 10 || family == 16) && pdev->lCopies > 1)
                psprintf(pdev, "RP%d;", (int)(pdev->lCopies - 1));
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
        if (family == 0 || family == 17)
            psputs(pdev, "J0,H,");
        else if (family == 1)
            psputs(pdev, "M0,0,");
    }
    if (family == 21 || family == 22) PutPlotDataEnd(pdev);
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
