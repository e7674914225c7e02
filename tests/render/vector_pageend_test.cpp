// Page end, feed, job end and the cut-line test: free feeds with and without
// the cut, long plots that feed once at the job end, the binary page end, the
// 64-bit feed length, the HP-GL/2 replot count and the cut-line rules.
#include "render/pageend.h"
#include "tests/render/vector_fixture.h"

namespace {

class PageEndTest : public VecTest {
protected:
    std::string Job(int pages)
    {
        DrvStartDoc(&so, nullptr, 1);
        for (int i = 0; i < pages; i++) {
            DrvStartPage(&so);
            Stroke(Path({{100, 200}, {300, 400}}));
            DrvSendPage(&so);
        }
        DrvEndDoc(&so, 0);
        return Out();
    }
};

TEST_F(PageEndTest, FreeFeedWithAndWithoutCut)
{
    struct {
        int row;
        ULONG flags;
        const char* feed;
    } cases[] = {
        {0, OF_Feed | OF_FreeFeed | OF_CutLine, "F157,1,\x03"},  // 100 x 400 / 254
        {0, OF_Feed | OF_FreeFeed, "F157,0,\x03"},               // PaperFeedClass 3 without the cut
        {2, OF_Feed | OF_FreeFeed, "F157,\x03"},                 // PaperFeedClass 1
        {2, OF_Feed, "F0,\x03"},                                 // feed by page
    };
    for (auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.res = 400;
        s.flagsSet = c.flags;
        Setup(s);
        pdev->dm.dmExtra.FeedLength = 100;
        std::string out = Job(2);
        EXPECT_EQ(Count(out, std::string("\x03") + c.feed), 2u) << Show(out);
    }
}

TEST_F(PageEndTest, LongPlotFeedsOnceAtTheJobEnd)
{
    VecSpec s;
    s.res = 400;
    s.flagsSet = OF_Feed | OF_FreeFeed | OF_CutLine | OF_LongPlot;
    Setup(s);
    pdev->dm.dmExtra.FeedLength = 100;
    std::string out = Job(2);
    EXPECT_EQ(Count(out, "F157,1,\x03"), 1u);
    const std::string end = "^0,0,/0,0,0,&1,1,1,F157,1,\x03J0,H,";
    EXPECT_BYTES(out.substr(out.size() - end.size()), end);
}

TEST_F(PageEndTest, FeedLengthIsComputedWide)
{
    VecSpec s;
    s.res = 5080;
    Setup(s);
    pdev->dm.dmExtra.OptionFlags |= OF_Feed | OF_FreeFeed;
    pdev->dm.dmExtra.FeedLength = 460000;
    ps_sendpage(pdev);
    EXPECT_BYTES(Out(), "F9200000,0,\x03");
}

TEST_F(PageEndTest, BinaryPageEndIsAlwaysTheSameTwoBytes)
{
    VecSpec s;
    s.row = 19;
    Setup(s);
    ps_feed(pdev, 1234, TRUE);
    ps_feed(pdev, 0, FALSE);
    EXPECT_BYTES(Out(), std::string("\x0D\x00\x0D\x00", 4));
}

TEST_F(PageEndTest, Hpgl2ReplotAndPenlessEnd)
{
    VecSpec s;
    s.row = 33;
    s.copies = 3;
    Setup(s);
    std::string out = Job(1);
    EXPECT_BYTES(out.substr(out.size() - 12), "PUSP0PG;RP2;");
    // Penless text with Layout and Feed: no page end, the job end feeds and returns to the auto source.
    s.row = 18;
    s.copies = 1;
    s.flagsSet = OF_Feed | OF_Layout;
    Setup(s);
    pdev->dm.dmExtra.OutputSource = 7;
    out = Job(1);
    const std::string end = "\x03&1,1,1,F0,\x03NP3,2,\x03";
    EXPECT_BYTES(out.substr(out.size() - end.size()), end);
}

TEST_F(PageEndTest, CutLineRules)
{
    Setup();
    DRIVEREXTRA* px = &pdev->dm.dmExtra;
    px->CutLineColor = 0x0000FF;  // red
    px->CutLineRange = 10;
    px->CutLineWidth = 1;
    FLOAT_LONG dash[2] = {};
    struct {
        USHORT type;
        ULONG fl;
        ULONG cstyle;
        float width;
        ULONG rgb;
        BOOL expect;
    } cases[] = {
        {0x04, 0, 2, 0, 0xFF0000, TRUE},   // dashed cosmetic, bit 2
        {0x01, 0, 2, 0, 0xFF0000, FALSE},  // bit 2 clear
        {0x01, 0, 0, 0, 0xF50A0A, TRUE},   // solid within the range
        {0x01, 0, 0, 0, 0xF00000, FALSE},  // red 15 away
        {0x01, LA_STARTGAP, 0, 0, 0xFF0000, FALSE},
        {0x02, 0, 8, 0, 0xFF0000, TRUE},                 // 8 entries: bit 1
        {0x01, LA_GEOMETRIC, 0, 0.01f, 0xFF0000, TRUE},  // width 10 / 100 = 0
        {0x01, LA_GEOMETRIC, 0, 1.5f, 0xFF0000, FALSE},  // 1500 / 100 = 15 > 10
    };
    for (auto& c : cases) {
        px->CutLineType = c.type;
        LINEATTRS la{};
        la.fl = c.fl;
        la.cstyle = c.cstyle;
        la.pstyle = c.cstyle ? dash : nullptr;
        if (c.fl & LA_GEOMETRIC)
            la.elWidth.e = c.width;
        else
            la.elWidth.l = 1;
        EXPECT_EQ(CheckCutLine(pdev, &c.rgb, &la, nullptr), c.expect) << c.type << " " << c.cstyle;
    }
    // Without line attributes the stroke is a cosmetic solid line; CutLineWidth 0 refuses cosmetic lines.
    ULONG red = 0xFF0000;
    px->CutLineType = 1;
    EXPECT_TRUE(CheckCutLine(pdev, &red, nullptr, nullptr));
    px->CutLineWidth = 0;
    EXPECT_FALSE(CheckCutLine(pdev, &red, nullptr, nullptr));
}

}  // namespace
