// Command forms and coordinate encoding: the binary coordinate lengths and
// their byte coding, family 5's 1/5080-inch scaling, the terminators, the form
// precedence and the page rotation rules.
#include "render/cmdform.h"
#include "render/lines.h"
#include "tests/render/vector_fixture.h"

namespace {

class CmdFormTest : public VecTest {};

TEST_F(CmdFormTest, CoordinateLengthsFollowTheTable)
{
    struct {
        LONG v;
        LONG n;
    } cases[] = {{0, 0},     {1, 1},      {126, 1},   {-1, 1},     {-127, 1},     {127, 2},      {-128, 2},
                 {32766, 2}, {-32767, 2}, {32767, 3}, {-32768, 3}, {0x7FFFFF, 3}, {-0x800000, 3}};
    for (auto& c : cases) {
        BYTE scratch[4] = {};
        EXPECT_EQ(GetCoordLength(c.v, scratch), c.n) << c.v;
        for (LONG i = 0; i < c.n; i++) EXPECT_EQ(scratch[i], (BYTE)((ULONG)c.v >> (8 * i))) << c.v;
    }
    // Beyond three bytes a coordinate is held to the range, never wrapped onto the page.
    struct {
        LONG v;
        BYTE b[3];
    } far[] = {{0x7FFFFFFF, {0xFF, 0xFF, 0x7F}},
               {0x800000, {0xFF, 0xFF, 0x7F}},
               {0x01000005, {0xFF, 0xFF, 0x7F}},
               {-0x800001, {0x00, 0x00, 0x80}},
               {(LONG)0x80000000, {0x00, 0x00, 0x80}}};
    for (auto& c : far) {
        BYTE scratch[4] = {};
        EXPECT_EQ(GetCoordLength(c.v, scratch), 3) << c.v;
        for (LONG i = 0; i < 3; i++) EXPECT_EQ(scratch[i], c.b[i]) << c.v;
    }
    BYTE d[4] = {9, 9, 9, 9};
    EXPECT_EQ(PutData(-128, d, 2), 2);
    EXPECT_EQ(d[0], 0xFF);
    EXPECT_EQ(d[1], 0x80);
    EXPECT_EQ(PutData(5, d, 0), 0);
    EXPECT_EQ(d[0], 0xFF);  // nothing stored
}

TEST_F(CmdFormTest, BinaryMovesCodeTheirLengthsInTheOpcode)
{
    VecSpec s;
    s.row = 19;  // binary penless plotter
    s.h10 = 1000;
    Setup(s);
    struct {
        POINTL device;
        const char* bytes;
        size_t n;
    } cases[] = {
        {{0, 0}, "\x40", 1},
        {{1, 0}, "\x44\x01", 2},
        {{0, 127}, "\x42\x00\x7F", 3},
        {{200, -5}, "\x49\x00\xC8\xFB", 4},
        {{0x01234567, 0}, "\x4C\x7F\xFF\xFF", 4},   // beyond 24 bits: the edge of the range
        {{-0x01234567, 0}, "\x4C\x80\x00\x00", 4},  // and its other edge
    };
    for (auto& c : cases) {
        pdev->cgs.ptlCur = {-9999, -9999};
        POINTL surface = {c.device.x, 1000 - c.device.y};
        ps_moveto(pdev, &surface);
        EXPECT_BYTES(Out(), std::string(c.bytes, c.n));
        KvSpoolerSinkClear(UnitPrinter());
    }
    // The scale percentage applies before the coding.
    pdev->RasterScale = 50;
    POINTL p = {400, 1000};
    ps_lineto(pdev, &p);
    EXPECT_BYTES(Out(), std::string("\x28\x00\xC8", 3));  // (200, 0): two bytes and none
}

TEST_F(CmdFormTest, Family5ScalesTo5080thInchRoundingAwayFromZero)
{
    VecSpec s;
    s.row = 26;
    s.res = 400;
    Setup(s);
    LONG v[5] = {1, -1, 0, 400, -3};
    ScalingCoord(pdev, v, 5);
    EXPECT_EQ(v[0], 13);
    EXPECT_EQ(v[1], -13);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 5080);
    EXPECT_EQ(v[4], -38);  // 38.1
}

TEST_F(CmdFormTest, TerminatorOfEveryForm)
{
    struct {
        int row;
        BOOL dbl;
        const char* bytes;
        size_t n;
    } cases[] = {{1, TRUE, "\x00\x03", 2}, {1, FALSE, "\x03", 1}, {19, TRUE, "\x80", 1}, {0, TRUE, "\x03", 1}};
    for (auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        Setup(s);
        ps_term(pdev, c.dbl);
        EXPECT_BYTES(Out(), std::string(c.bytes, c.n));
        KvSpoolerSinkClear(UnitPrinter());
    }
}

TEST_F(CmdFormTest, BinaryBitWinsOverHpgl2)
{
    VecSpec s;
    s.row = 19;
    s.flagsSet = OF_HPGL2;
    Setup(s);
    EXPECT_EQ(CommandForm(pdev), CMDFORM_BINARY);
    pdev->dm.dmExtra.OptionFlags &= ~OF_Binary;
    EXPECT_EQ(CommandForm(pdev), CMDFORM_HPGL2);
    pdev->dm.dmExtra.OptionFlags &= ~OF_HPGL2;
    EXPECT_EQ(CommandForm(pdev), CMDFORM_TEXT);
}

TEST_F(CmdFormTest, PageRotationFirstMatchingRuleWins)
{
    struct {
        int row;
        SHORT orientation;
        WORD rotate;
        ULONG flags;
        WORD source;
        SHORT expect;
    } cases[] = {
        {0, 2, 90, 0, 258, 0},               // pen plotter, landscape: 270 + 90 - 360
        {0, 1, 0, 0, 258, 90},               // portrait
        {0, 1, 90, 0, 258, 90},              // portrait, base 0 for 90
        {0, 2, 180, 0, 258, 180},            // landscape, base 0 for 180
        {0, 2, 270, 0, 258, 180},            // 270 + 270 - 360
        {0, 1, 90, 0, 257, 180},             // roll: base 90 in portrait whatever the rotation
        {0, 2, 90, OF_Flat, 258, 90},        // flat bed: base 0 in landscape
        {9, 1, 180, 0, 258, 270},            // cutting plotter: base 90 in portrait
        {1, 1, 270, 0, 257, 270},            // ink-jet family 4: the setting itself
        {53, 2, 90, 0, 257, 90},             // print and cut: the setting itself
        {18, 1, 270, OF_LongPlot, 258, 90},  // penless long plot: portrait 90, setting ignored
        {18, 2, 270, OF_LongPlot, 258, 0},
        {18, 2, 270, 0, 258, 270},
        {33, 2, 0, 0, 258, 90},   // family 7, cut A4: must not be turned, base 90
        {33, 2, 0, 0, 257, 0},    // on roll it may be turned
        {33, 1, 270, 0, 258, 0},  // 90 + 270 - 360
    };
    for (auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.orientation = c.orientation;
        s.flagsSet = c.flags;
        Setup(s);
        pdev->dm.dmExtra.Rotate = c.rotate;
        pdev->dm.dmExtra.PaperSource = c.source;
        Reinit();
        EXPECT_EQ(pdev->cgs.sRotation, c.expect)
            << "row " << c.row << " orientation " << c.orientation << " rotate " << c.rotate;
    }
}

TEST_F(CmdFormTest, ResetGivesTheStartValues)
{
    Setup();
    pdev->cgs.ulPenSent = 7;
    pdev->cgs.awSpeed[3] = 5;
    Reinit();
    const CGS& g = pdev->cgs;
    EXPECT_EQ(g.ulPenSent, 0u);
    EXPECT_EQ(g.awSpeed[3], -1);
    EXPECT_EQ(g.awQuality[9], -1);
    EXPECT_EQ(g.ptlCur.x, -9999);
    EXPECT_EQ(g.ptlCur.y, -9999);
    EXPECT_EQ(g.ulBkColor, 0xFFFFFFFFu);
    EXPECT_EQ(g.ulPatBkColor, 0xFFFFFFFFu);
    EXPECT_EQ(g.laLast.cstyle, 9999u);
    EXPECT_EQ(g.laLast.fl, 1u);
    EXPECT_FLOAT_EQ(g.laLast.eMiterLimit, 5.0f);
    for (BYTE b : g.abPattern) EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(g.ls.ptlLast.x, -9999);
    EXPECT_EQ(g.lDevHeight, 2100);
}

}  // namespace
