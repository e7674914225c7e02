// Paper commands shared by the page header and the page end: the one feed
// primitive of every form and family (native F, binary 0x0D, the HP-GL/2 page
// end of each family block), the paper source, and the %P setting lines.
#include "render/feed.h"

#include "lib/family.h"
#include "render/cmdform.h"
#include "render/opcodes.h"
#include "render/output.h"
#include "render/pdev.h"
#include "render/valuetext.h"

#define FEED_CLASS_CUTLINE 3  // PaperFeedClass with the cut-line option

static const VALUETEXT PaperSourceNP[] = {
    {SOURCE_AUTO, "NP3,2,\x03"}, {SOURCE_AROLL, "NP3,0,\x03"}, {SOURCE_BROLL, "NP3,1,\x03"}, {VT_OTHERWISE, nullptr}};

// The HP-GL/2 page end of the family's block.
static void Hpgl2PageEnd(PDEV* pdev)
{
    const DRIVEREXTRA* px = &pdev->dm.dmExtra;
    switch (FamilyTraits(px->DeviceFamily)->bHpgl2Block) {
    case HPGL2_BLOCK_PENLESS:
        psputs(pdev, "PUSP0AF;");
        break;
    case HPGL2_BLOCK_RTL:
        psputs(pdev, "PG;");
        break;
    case HPGL2_BLOCK_SOLVANE:
        psputs(pdev, "PUSP0PG;" UEL "@PJL EOJ\n");
        break;
    case HPGL2_BLOCK_PC19:
        psputs(pdev, "PUSP0PG;" UEL);
        psputs(pdev, ((px->OutputMode == 1 || px->OutputMode == 2) && (px->PaperMargin == 1 || px->PaperMargin == 2))
                         ? "@PJL SET EXPAND_SPACE = EXPAND\n"
                         : "@PJL SET EXPAND_SPACE = NORMAL\n");
        psputs(pdev, "@PJL SET PandC MODE = P&C_END\n");
        break;
    case HPGL2_BLOCK_PC20:
        psputs(pdev, "PUSP0PG;qm,5698,2000,3;");
        break;
    default:  // maker block and the PJL blocks of families 7, 10 and 16
        psputs(pdev, "PUSP0PG;");
        break;
    }
}

void ps_feed(PDEV* pdev, LONG length, BOOL cut)
{
    switch (CommandForm(pdev)) {
    case CMDFORM_BINARY: {
        static const BYTE ab[2] = {OP_FEED, 0x00};
        pswrite(pdev, ab, 2);
        break;
    }
    case CMDFORM_HPGL2:
        Hpgl2PageEnd(pdev);
        break;
    default: {
        LONG v = length;
        if (Family(pdev) == FAMILY_COORD5080) ScalingCoord(pdev, &v, 1);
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

void ps_papersource(PDEV* pdev, LONG source)
{
    const char* text = TextOf(PaperSourceNP, source);
    if (text) psputs(pdev, text);
}

void ps_settingline(PDEV* pdev, const char* text)
{
    static const BYTE abBinary[2] = {0x12, 0x01};
    if (CommandForm(pdev) == CMDFORM_BINARY)
        pswrite(pdev, abBinary, 2);
    else
        psputs(pdev, "%P");
    psputs(pdev, text);
    ps_term(pdev, FALSE);
}
