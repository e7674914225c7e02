// The skip escape of held-back blank rows on the devices that take it, and
// family 19's long-plot rows, through the plane writers of a set-up job.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "back_fixture.h"
#include "page_rig.h"
#include "raster_stream.h"
#include "render/raster/pageout.h"
#include "render/raster/planeout.h"

namespace {

// The rows of a family-15 page, monochrome, through the plane writer.
struct SkipPage {
    std::vector<rstream::RtlToken> toks;
    LONG blankLeft;
};

SkipPage Family15Page(const std::vector<int>& inkedRows, LONG rows, ULONG flags, WORD uses)
{
    RigJob j;
    j.family = 15;
    j.flags = OF_HPGL2 | flags;
    j.compression = 3;
    j.uses = uses;
    j.cxPage = 40;
    j.cyPage = rows;
    PageRig rig;
    SkipPage page{{}, -1};
    EXPECT_TRUE(OpenRig(&rig, j));
    if (!rig.pdev) return page;
    std::memset(rig.pdev->DitherMatrix, 127, sizeof rig.pdev->DitherMatrix);
    PlotWholePage(&rig, [&](PageRig* r) {
        auto inked = [&](LONG x, LONG y) {
            for (int k : inkedRows)
                if (k == y && x == 3) return true;
            return false;
        };
        if (uses == 1)
            PaintBand(r, [&](int, LONG x, LONG y) { return inked(x, y); });
        else
            PaintRgbBand(r, [&](LONG x, LONG y) -> ULONG { return inked(x, y) ? 0x02000000u : 0x01FFFFFFu; });
    });
    EXPECT_TRUE(rstream::TokenizeRtl(rig.out, &page.toks));
    page.blankLeft = rig.pdev->cgs.cBlankRows;
    CloseRig(&rig);
    return page;
}

TEST(PageRows, Family15SkipsBlankRowsWithOneEscapeBeforeTheNextRowWithInk)
{
    // Three blank rows, a row with ink, two blank rows, a row with ink, two trailing blank rows.
    // PackBits of the inked row (10 00 00 00 00: 00 10 FD 00), then the three empty colour planes.
    std::string row = "E.*b4V E.*b0V E.*b0V E.*b0W";
    std::string blank = "E.*b2V E.*b0V E.*b0V E.*b0W";  // FC 00
    for (WORD uses : {(WORD)1, (WORD)0}) {
        SCOPED_TRACE(uses == 1 ? "CAD/text" : "photo: white image pixels count as blank");
        SkipPage p = Family15Page({3, 6}, 9, 0, uses);
        EXPECT_EQ(rstream::EscapeList(p.toks), "E.*b3Y " + row + " E.*b2Y " + row);
        EXPECT_EQ(p.blankLeft, 2);  // trailing blank rows stay counted and are not written
    }
    // With feed every row is sent.
    SkipPage p = Family15Page({3, 6}, 9, OF_Feed, 1);
    std::string all = blank + " " + blank + " " + blank + " " + row + " " + blank + " " + blank + " " + row + " " +
                      blank + " " + blank;
    EXPECT_EQ(rstream::EscapeList(p.toks), all);
    EXPECT_EQ(p.blankLeft, 0);
}

TEST(PageRows, Family19LongPlotSendsItsFirstAndLastRowsAndCountsHeldRows)
{
    RigJob j;
    j.family = 19;
    j.flags = OF_HPGL2 | OF_LongPlot;
    j.compression = 0;
    j.uses = 0;
    j.cxPage = 16;
    j.cyPage = 6;
    for (WORD outputMode : {(WORD)1, (WORD)0}) {
        SCOPED_TRACE(outputMode);
        PageRig rig;
        ASSERT_TRUE(OpenRig(&rig, j));
        rig.pdev->dm.dmExtra.OutputMode = outputMode;
        PlotWholePage(&rig, [](PageRig*) {});  // a white page
        std::vector<rstream::RtlToken> toks;
        ASSERT_TRUE(rstream::TokenizeRtl(rig.out, &toks));
        if (outputMode == 1) {
            // First row with its start dot, four rows skipped, the last row with its end dot.
            EXPECT_EQ(rstream::EscapeList(toks), "E.*b2W E.*b4Y E.*b2W");
            ASSERT_EQ(toks.size(), 3u);
            EXPECT_EQ(Hex(toks[0].data), "80 00");
            EXPECT_EQ(Hex(toks[2].data), "80 00");
        } else {
            // Every row held back; the count reaches the page's rows and goes out at once.
            EXPECT_EQ(rstream::EscapeList(toks), "E.*b6Y");
        }
        EXPECT_EQ(rig.pdev->cRowsSent, 6);
        EXPECT_EQ(rig.pdev->cgs.cBlankRows, 0);
        CloseRig(&rig);
    }
}

}  // namespace
