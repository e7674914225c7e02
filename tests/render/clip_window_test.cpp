// Window clipping of HP-GL/2 moves and draws: the visible part of each
// segment against a plot window, the corner moves, the native forms left
// unclipped, and the plot window commands of the clip rectangle entries.
#include "render/clipcmd.h"
#include "render/lines.h"
#include "tests/render/vector_fixture.h"

namespace {

class ClipTest : public VecTest {
protected:
    // HP-GL/2 (family 4) page 2970 x 2100 dots, window of surface (100, 100)-(500, 400):
    // device x 100..500, y 1700..2000.
    void Start(int row = 1)
    {
        VecSpec s;
        s.row = row;
        Setup(s);
        RECTL rc = {100, 100, 500, 400};
        ps_clip(pdev, &rc);
        ClearOut();
    }
};

struct SegCase {
    const char* name;
    POINTL from, to;  // surface points: a clipped move to from, a clipped draw to to
    const char* expect;
};

const SegCase kSegs[] = {
    {"inside", {200, 200}, {300, 300}, "PU200,1900;PD300,1800;"},
    {"crossing the window: move to the entry, draw to the exit", {0, 250}, {600, 250}, "PU100,1850;PD500,1850;"},
    {"wholly right", {600, 200}, {700, 300}, ""},
    {"wholly above", {150, 0}, {450, 50}, ""},
    {"from outside into the window", {0, 0}, {300, 300}, "PU100,2000;PD300,1800;"},
    {"from inside out through the top", {200, 200}, {200, 0}, "PU200,1900;PD200,2000;"},
    {"diagonal through two edges", {0, 500}, {600, -100}, "PU100,1700;PD400,2000;"},
    {"vertical through the window", {300, 0}, {300, 600}, "PU300,2000;PD300,1700;"},
};

TEST_F(ClipTest, OnlyTheVisiblePartOfASegmentIsSent)
{
    for (const SegCase& c : kSegs) {
        SCOPED_TRACE(c.name);
        Start();
        ps_clipmoveto(pdev, &c.from);
        ps_cliplineto(pdev, &c.to);
        EXPECT_EQ(Out(), c.expect);
        EXPECT_EQ(pdev->cgs.ptlCur.x, c.to.x);  // the current point is the unclipped end
        EXPECT_EQ(pdev->cgs.ptlCur.y, c.to.y);
    }
}

TEST_F(ClipTest, LineBackIntoTheWindowStartsWithAMove)
{
    Start();
    POINTL a = {600, 200}, b = {700, 300}, c = {300, 300};
    ps_clipmoveto(pdev, &a);
    ps_cliplineto(pdev, &b);
    EXPECT_EQ(Out(), "");
    ps_cliplineto(pdev, &c);
    EXPECT_EQ(Out(), "PU500,1800;PD300,1800;");
}

TEST_F(ClipTest, OutsideCornerMovesThePenToTheWindowCorner)
{
    Start();
    POINTL a = {600, 50}, b = {300, 50};  // above and right, then above only
    ps_clipmoveto(pdev, &a);
    ps_cliplineto(pdev, &b);
    EXPECT_EQ(Out(), "PU500,2000;");
}

TEST_F(ClipTest, WithoutAWindowWrittenThePageClips)
{
    // Family 6 writes no window at all, and a page header forces the cache out: the page is the window.
    for (bool forced : {false, true}) {
        VecSpec s;
        s.row = 31;  // HP-GL/2 family 6
        Setup(s);
        if (forced) pdev->cgs.rclWindow = {-1, -1, -1, -1};
        POINTL a = {100, 200}, b = {300, 400}, c = {2900, 100}, d = {3100, 100};
        ps_clipmoveto(pdev, &a);
        ps_cliplineto(pdev, &b);
        ps_clipmoveto(pdev, &c);
        ps_cliplineto(pdev, &d);
        EXPECT_EQ(Out(), "PU100,1900;PD300,1700;PU2900,2000;PD2970,2000;");
    }
}

TEST_F(ClipTest, NativeFormsMoveAndDrawUnclipped)
{
    Start(0);
    POINTL a = {600, 200}, b = {700, 300};
    ps_clipmoveto(pdev, &a);
    ps_cliplineto(pdev, &b);
    EXPECT_EQ(Out(), "M600,1900,D700,1800,\x03");
}

TEST_F(ClipTest, AreaCodes)
{
    Start();
    struct {
        POINTL dev;
        USHORT code;
    } cases[] = {{{300, 1800}, 0}, {{501, 1800}, 1}, {{99, 1800}, 2},  {{300, 2001}, 4},
                 {{300, 1699}, 8}, {{501, 2001}, 5}, {{99, 1699}, 10}, {{500, 2000}, 0}};
    for (auto& c : cases) EXPECT_EQ(nCheckPointArea(pdev, &c.dev), c.code) << c.dev.x << "," << c.dev.y;
    POINTL p = {0, 0}, q = {1000, 500};
    EXPECT_EQ(xmax_cal(pdev, &p, &q), 250);
    EXPECT_EQ(xmin_cal(pdev, &p, &q), 50);
    EXPECT_EQ(ymax_cal(pdev, &p, &q), 4000);
    EXPECT_EQ(ymin_cal(pdev, &p, &q), 3400);
    POINTL v = {300, 0};
    EXPECT_EQ(xmax_cal(pdev, &v, &v), 0);  // a vertical segment keeps P's y
}

#define B(s) std::string(s, sizeof(s) - 1)

struct WindowCase {
    const char* name;
    int row;
    LONG res;
    ULONG flags;
    bool region;  // ps_clip (clip region) instead of ps_clipwindow (plot window)
    RECTL rc;
    std::string expect;
};

TEST_F(ClipTest, PlotWindowsAndClipRegionsInEveryForm)
{
    const WindowCase cases[] = {
        {"HP-GL/2 window", 1, 254, 0, false, {100, 200, 300, 400}, "IW100,1700,300,1900;"},
        {"HP-GL/2 clip", 1, 254, 0, true, {10, 10, 20, 20}, "IW10,2080,20,2090;"},
        {"pen plotter window", 0, 400, 0, false, {100, 200, 300, 400}, "\\100,2907,Z300,3107,"},
        {"pen plotter window with a raster mode",
         0,
         400,
         OF_VectorRaster,
         false,
         {100, 200, 300, 400},
         "\\63,1845,Z190,1972,"},
        {"penless window in 0.1 mm", 17, 400, 0, false, {100, 200, 300, 400}, "\\64,1846,Z191,1973,"},
        {"family 5 window in 1/5080 inch", 26, 400, 0, false, {100, 200, 300, 400}, "\\1270,36919,Z3810,39459,"},
        {"binary window",
         19,
         400,
         0,
         false,
         {100, 200, 300, 400},
         B("\x09\x00\x00\x64\x00\x0B\x5B\x0A\x00\x01\x2C\x00\x0C\x23")},
        {"native clip region: outer frame and window frame",
         0,
         254,
         0,
         true,
         {10, 10, 20, 20},
         ">-1,-1,2971,-1,2971,2101,-1,2101,-1,-1,\x03>9,2091,21,2091,21,2079,9,2079,9,2091,\x03"},
        {"binary clip region",
         19,
         254,
         0,
         true,
         {10, 10, 20, 20},
         B("\x7F\xFF\xFF\xFF\xFF\xFF\xFF\x00\x0B\x9B\xFF\xFF\xFF\x00\x0B\x9B\x00\x08\x35"
           "\xFF\xFF\xFF\x00\x08\x35\xFF\xFF\xFF\xFF\xFF\xFF\x80"
           "\x7F\x00\x00\x09\x00\x08\x2B\x00\x00\x15\x00\x08\x2B\x00\x00\x15\x00\x08\x1F"
           "\x00\x00\x09\x00\x08\x1F\x00\x00\x09\x00\x08\x2B\x80")},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        VecSpec s;
        s.row = c.row;
        s.res = c.res;
        s.flagsSet = c.flags;
        Setup(s);
        ClearOut();
        for (int i = 0; i < 2; i++) {  // the same window twice is written once
            if (c.region)
                ps_clip(pdev, &c.rc);
            else
                ps_clipwindow(pdev, &c.rc);
        }
        EXPECT_BYTES(Out(), c.expect);
        EXPECT_EQ(pdev->cgs.ptlCur.x, CGS_UNKNOWN_POS);
    }
    // Clipping off again: the whole page.
    Start(0);
    ps_clip(pdev, nullptr);
    EXPECT_EQ(Out(), ">\x03");
    Start(1);
    ps_clip(pdev, nullptr);
    EXPECT_EQ(Out(), "IW0,0,2970,2100;");
}

}  // namespace
