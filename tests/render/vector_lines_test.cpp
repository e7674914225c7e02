// Moves, draws, area points, Bezier segments and subpath closing in the three
// forms, and the plot window of the page.
#include "render/lines.h"
#include "tests/render/vector_fixture.h"

namespace {

class LinesTest : public VecTest {};

TEST_F(LinesTest, MovesAndDrawsInEachForm)
{
    struct {
        int row;
        const char* expect;
        size_t n;
    } cases[] = {
        {0,
         "M5,990,D100,1000,\x03"
         "D100,1000,\x03",
         29},
        {1, "PU5,990;PD100,1000;PD100,1000;", 30},
        // move 1 + 2 bytes (0x46), draws 1 + 2 bytes (0x26)
        {19, "\x46\x05\x03\xDE\x26\x64\x03\xE8\x26\x64\x03\xE8", 12},
    };
    for (auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.h10 = 1000;
        Setup(s);
        POINTL a = {5, 10}, b = {100, 0};
        ps_moveto(pdev, &a);
        ps_moveto(pdev, &a);  // same point: nothing
        ps_lineto(pdev, &b);
        ps_lineto(pdev, &b);  // a draw to the current point is still written
        EXPECT_BYTES(Out(), std::string(c.expect, c.n)) << c.row;
        EXPECT_EQ(pdev->cgs.ptlCur.x, 100);
        KvSpoolerSinkClear(UnitPrinter());
    }
    VecSpec s;
    s.row = 19;
    s.h10 = 1000;
    Setup(s);
    POINTL o = {0, 1000};
    ps_lineto(pdev, &o);
    EXPECT_BYTES(Out(), std::string("\x20", 1));
}

TEST_F(LinesTest, BezierOnlyInNativeText)
{
    for (int row : {9, 1, 19}) {
        VecSpec s;
        s.row = row;
        s.h10 = 1000;
        Setup(s);
        POINTL a = {0, 0}, c1 = {10, 20}, c2 = {30, 40}, e = {50, 60};
        pdev->cgs.ptlCur = a;
        ps_curveto(pdev, &c1, &c2, &e);
        if (row == 9) {
            EXPECT_BYTES(Out(), "BZ1,0,1000,10,980,30,960,50,940,\x03");
            EXPECT_EQ(pdev->cgs.ptlCur.x, 50);
        } else {
            EXPECT_BYTES(Out(), "");
            EXPECT_EQ(pdev->cgs.ptlCur.x, 0);
        }
        KvSpoolerSinkClear(UnitPrinter());
    }
}

TEST_F(LinesTest, ClosingASubpath)
{
    VecSpec s;
    s.h10 = 1000;
    Setup(s);
    pdev->cgs.ptlStart = {1, 2};
    pdev->cgs.ptlCur = {1, 2};
    ps_closepath(pdev, FALSE);
    EXPECT_BYTES(Out(), "");
    pdev->cgs.ptlCur = {5, 5};
    ps_closepath(pdev, TRUE);  // pen plotter fill: a bare point of the hatch area
    EXPECT_BYTES(Out(), "1,998,");
    KvSpoolerSinkClear(UnitPrinter());
    pdev->cgs.ptlCur = {5, 5};
    ps_closepath(pdev, FALSE);
    EXPECT_BYTES(Out(), "D1,998,\x03");
    KvSpoolerSinkClear(UnitPrinter());
    s.row = 18;  // penless text: solid-area form, a draw even when filling
    Setup(s);
    pdev->cgs.ptlStart = {1, 2};
    pdev->cgs.ptlCur = {5, 5};
    ps_closepath(pdev, TRUE);
    EXPECT_BYTES(Out(), "D1,998,\x03");
}

TEST_F(LinesTest, BinaryAreaPointHasThreeBytesEach)
{
    VecSpec s;
    s.row = 30;  // BinaryClass 3 family 2 with the binary form
    s.flagsSet = OF_Binary;
    s.h10 = 1000;
    Setup(s);
    POINTL p = {1, 999};
    ps_point(pdev, &p);
    EXPECT_BYTES(Out(), std::string("\x00\x00\x01\x00\x00\x01", 6));
}

TEST_F(LinesTest, WindowOfARotatedNativePage)
{
    Setup();
    pdev->cgs.sRotation = 90;
    RECTL r = {0, 1900, 100, 2100};  // window (0, 0, 100, 200)
    ps_clipwindow(pdev, &r);
    EXPECT_BYTES(Out(), "\\-200,0,Z0,100,");
    KvSpoolerSinkClear(UnitPrinter());
    // A turned window never matches the computed one: it is written again.
    ps_clipwindow(pdev, &r);
    EXPECT_BYTES(Out(), "\\-200,0,Z0,100,");
    KvSpoolerSinkClear(UnitPrinter());
    pdev->cgs.sRotation = 0;
    ps_clipwindow(pdev, &r);
    ps_clipwindow(pdev, &r);
    EXPECT_BYTES(Out(), "\\0,0,Z100,200,");
    EXPECT_EQ(pdev->cgs.ptlCur.x, -9999);
}

}  // namespace
