// Pens and colours: pen choice by colour tolerance and width, switched-off
// pens, the default and cutter pens, the select/speed/force caches, and the
// HP-GL/2 pen-1 definition with its family minimum widths and grey rules.
#include "render/pens.h"
#include "tests/render/vector_fixture.h"

namespace {

class PensTest : public VecTest {
protected:
    void SetPen(int i, ULONG number, COLORREF color, LONG width, LONG speed = 0, LONG force = 0, LONG quality = 0)
    {
        PENENTRY& p = pdev->dm.dmExtra.Pens[i];
        p.PenNumber = number;
        p.Color = color;
        p.Width = width;
        p.Speed = speed;
        p.Force = force;
        p.Quality = quality;
    }
    // Chooses the pen for a colour and width; the bytes written, or "FALSE".
    std::string Choose(ULONG rgb, LONG width)
    {
        if (!ps_setrgbcolor(pdev, &rgb)) return "FALSE";
        pdev->cgs.lWidth = width;
        if (!ps_setnewpen(pdev)) return "FALSE" + Out();
        std::string s = Out();
        KvSpoolerSinkClear(UnitPrinter());
        return s;
    }
};

TEST_F(PensTest, NearestWidthAmongEqualColours)
{
    struct {
        LONG w1, w2, request;
        const char* expect;
    } cases[] = {
        {30, 50, 45, "J2,!0,2,\x03"},  // 50 is nearer
        {40, 50, 45, "J1,!0,1,\x03"},  // equally near: the first stays
        {50, 30, 30, "J2,!0,2,\x03"},  // an equal width wins
    };
    for (auto& c : cases) {
        Setup();
        SetPen(0, 1, 0x0000FF, c.w1);  // red
        SetPen(1, 2, 0x0000FF, c.w2);
        EXPECT_BYTES(Choose(0xFF0000, c.request), c.expect) << c.w1 << "/" << c.w2;
    }
}

TEST_F(PensTest, ColourToleranceSwitchedOffAndDefaultPens)
{
    Setup();
    SetPen(0, 1, 0x000000, 30);
    SetPen(1, 2 | PEN_OFF, 0x0000F0, 30);  // nearest to red, but off
    SetPen(2, 3, 0x0000C8, 30);            // within 64 of red, farther
    EXPECT_EQ(Choose(0xFF0000, 30), "FALSE");
    // No pen within the tolerance: the default pen only with DefaultPenSet.
    EXPECT_EQ(Choose(0x00FF00, 30), "FALSE");
    pdev->dm.dmExtra.OptionFlags |= OF_DefaultPenSet;
    pdev->dm.dmExtra.DefaultPen = 4;
    EXPECT_BYTES(Choose(0x00FF00, 30), "J4,!0,4,\x03");
    EXPECT_EQ(pdev->cgs.lWidthSent, 30);
    pdev->dm.dmExtra.DefaultPen = 0;
    EXPECT_EQ(Choose(0x00FF00, 30), "FALSE");
}

TEST_F(PensTest, SelectAndSpeedOnlyWhenTheyChange)
{
    Setup();
    SetPen(0, 1, 0x000000, 30, 20);
    SetPen(1, 2, 0x0000FF, 30);
    EXPECT_BYTES(Choose(0, 30), "J1,!120,1,\x03");
    EXPECT_BYTES(Choose(0, 30), "");
    EXPECT_BYTES(Choose(0xFF0000, 30), "J2,!0,2,\x03");
    EXPECT_BYTES(Choose(0, 30), "J1,");
    // Pens above 10 have no cache entry: their speed goes with every selection.
    SetPen(2, 64, 0x00FF00, 30, 5);
    EXPECT_BYTES(Choose(0x00FF00, 30), "J64,!105,64,\x03");
    EXPECT_BYTES(Choose(0x00FF00, 30), "");
    EXPECT_BYTES(Choose(0, 30), "J1,");
    EXPECT_BYTES(Choose(0x00FF00, 30), "J64,!105,64,\x03");
}

TEST_F(PensTest, CuttingPlotterForceAndPenlessStop)
{
    VecSpec s;
    s.row = 9;  // family 1
    Setup(s);
    SetPen(0, 1, 0x000000, 30, 0, 7, 3);
    EXPECT_BYTES(Choose(0, 30), "J1,!0,1,\x03*3,7,1\x03");
    EXPECT_BYTES(Choose(0, 30), "");
    s.row = 18;  // penless: select only
    Setup(s);
    EXPECT_BYTES(Choose(0, 30), "J1,");
    s.row = 19;  // binary select
    Setup(s);
    EXPECT_BYTES(Choose(0, 30), std::string("\x07\x01", 2));
}

TEST_F(PensTest, AdjustWidthDividesByResolution)
{
    VecSpec s;
    s.res = 1016;
    s.flagsSet = OF_AdjustWidth;
    Setup(s);
    SetPen(0, 1, 0, 10);
    SetPen(1, 2, 0, 25);
    EXPECT_BYTES(Choose(0, 100), "J2,!0,2,\x03");  // 100 / 4 = 25
}

TEST_F(PensTest, CutterPenTwoPlays)
{
    Setup();
    pdev->dm.dmExtra.OptionFlags |= OF_CutterPenSet | OF_CutterPenAvailable;
    pdev->dm.dmExtra.CutterPen = 2;
    SetPen(1, 2, 0x0000FF, 30);
    pdev->iBand = 0;
    EXPECT_EQ(Choose(0xFF0000, 30), "FALSE");
    EXPECT_BYTES(Choose(0, 30), "J1,!0,1,\x03");
    pdev->iBand = 1;
    EXPECT_EQ(Choose(0, 30), "FALSE");
    EXPECT_BYTES(Choose(0xFF0000, 30), "J2,!0,2,\x03");
}

TEST_F(PensTest, Hpgl2WidthMinimumAndColourRules)
{
    struct {
        int row;
        ULONG flags;
        WORD method;
        ULONG rgb;
        LONG width;
        const char* expect;
    } cases[] = {
        {0, OF_HPGL2, 0, 0x000000, 5, "PW0.08,1;PC1,0,0,0;SP1;"},  // family 0: raised to 8
        {53, 0, 0, 0x000000, 5, "PW0.05,1;PC1,0,0,0;SP1;"},        // family 19: minimum 2
        {1, 0, 0, 0x123456, 30, "PW0.3,1;PC1,18,52,86;SP1;"},
        {33, 0, 1, 0xFFFF00, 30, "PW0.3,1;PC1,0,0,0;SP1;"},                  // family 7 mono: grey, then black
        {33, 0, 1, 0xFFFFFF, 30, "PW0.3,1;PC1,255,255,255;SP1;"},            // white stays
        {33, OF_Halftone, 1, 0xFFFF00, 30, "PW0.3,1;PC1,223,223,223;SP1;"},  // grey (9 x 255 + 5 x 255) / 16
    };
    for (auto& c : cases) {
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        Setup(s);
        pdev->dm.dmExtra.PenCount = 0;
        pdev->dm.dmExtra.PrintMethod = c.method;
        pdev->cgs.ulPenSent = 0xFFFFFFFF;
        EXPECT_BYTES(Choose(c.rgb, c.width), c.expect) << c.row;
        // The same colour and width again: nothing.
        EXPECT_BYTES(Choose(c.rgb, c.width), "");
    }
}

TEST_F(PensTest, Hpgl2PenTableGivesOutputColourAndWidth)
{
    VecSpec s;
    s.row = 1;
    Setup(s);
    SetPen(0, 1, 0x0000FF, 50, 0x00FF00);  // red pen drawn in green (COLORREF), 0.5 mm
    SetPen(1, 2 | PEN_OFF, 0xFF0000, 30);  // blue pen switched off
    ULONG red = 0xFF0000, blue = 0x0000FF, grey = 0x808080;
    EXPECT_TRUE(ps_setrgbcolor(pdev, &red));
    EXPECT_EQ(pdev->cgs.ulColor, 0x00FF00u);
    EXPECT_EQ(pdev->cgs.lPenWidth, 50);
    EXPECT_FALSE(ps_setrgbcolor(pdev, &blue));
    EXPECT_TRUE(ps_setrgbcolor(pdev, &grey));
    EXPECT_EQ(pdev->cgs.ulColor, 0x808080u);
    EXPECT_EQ(pdev->cgs.lPenWidth, 0);
    // PenCount beyond the table is bounded by the 64 entries.
    pdev->dm.dmExtra.PenCount = 1000;
    EXPECT_TRUE(ps_setrgbcolor(pdev, &grey));
}

TEST_F(PensTest, BackgroundColourOncePerPage)
{
    for (int row : {1, 45}) {
        VecSpec s;
        s.row = row;
        Setup(s);
        ULONG c = 0x102030;
        ps_setbkcolor(pdev, &c);
        ps_setbkcolor(pdev, &c);
        EXPECT_BYTES(Out(), row == 45 ? "PC0,16,32,48;" : "PC0,16,32,48;PW1,0;");
        KvSpoolerSinkClear(UnitPrinter());
    }
    Setup();  // native forms write nothing
    ULONG c = 0x102030;
    ps_setbkcolor(pdev, &c);
    EXPECT_BYTES(Out(), "");
}

}  // namespace
