// Job and page headers: the per-page and per-job parts of the %P lines, the
// maker's copy setting, the print-and-cut PJL and qm blocks, the binary page
// command with copies, turned and long-plot native pages, the marker dot, the
// PJL line grammar of every PJL family, and the caches a later page forgets.
#include <cstring>
#include <vector>

#include "render/header.h"
#include "render/lineattrs.h"
#include "render/pdevheap.h"
#include "render/pens.h"
#include "tests/render/vector_fixture.h"

namespace {

class HeaderTest : public VecTest {
protected:
    // A job of n pages, each with one stroke.
    std::string Pages(int n)
    {
        DrvStartDoc(&so, nullptr, 1);
        for (int i = 0; i < n; i++) {
            DrvStartPage(&so);
            Stroke(Path({{100, 200}, {300, 400}}));
            DrvSendPage(&so);
        }
        DrvEndDoc(&so, 0);
        return Out();
    }
    std::string Header()
    {
        bOutputHeader(pdev);
        return Out();
    }
};

TEST_F(HeaderTest, PlotDataStartOncePerJobOtherSettingLinesEveryPage)
{
    VecSpec s;
    s.row = 59;
    Setup(s);
    std::string out = Pages(2);
    EXPECT_EQ(Count(out, "%PSET PLOT DATA=START\x03"), 1u);
    EXPECT_EQ(Count(out, "%PSET PLOT MODE=FINE\x03"), 2u);
    EXPECT_EQ(Count(out, "%PSET PRINT AREA=NORMAL\x03"), 2u);
    EXPECT_EQ(Count(out, "%PSET CUT TYPE=OFF\x03"), 2u);
    EXPECT_EQ(Count(out, "%PSET PLOT DATA=END\x03"), 1u);
    // The paper feed and source of the first header only.
    EXPECT_EQ(Count(out, "F0,\x03NP"), 1u);
}

TEST_F(HeaderTest, MakerCopySettingIsCopiesLessOne)
{
    VecSpec s;
    s.row = 1;
    s.copies = 2;
    Setup(s);
    EXPECT_NE(Header().find("qm,5698,198,1;"), std::string::npos);
}

TEST_F(HeaderTest, Family19PrintPart)
{
    VecSpec s;
    s.row = 53;
    Setup(s);
    DRIVEREXTRA* px = &pdev->dm.dmExtra;
    px->OutputMode = 1;
    px->PrintQuality = 2;
    px->RegistrationMark = 1;
    pdev->RasterDpi = 600;
    pdev->PlotModePass = 4;
    pdev->PlotModeDirection = 1;
    std::memcpy(pdev->PlotModeName, "FINE\0\0\0", 8);
    pdev->PlotModeValue = 5;
    std::string h = Header();
    const std::string block =
        "\x1B%-12345X@PJL SET PandC MODE = PRINT\n@PJL SET PLOT MODE = ENHANCED,600,4,UNI,FINE,5\n"
        "@PJL SET SAVE MEDIA = OFF\n@PJL SET EXPAND_SPACE = NORMAL\n@PJL SET DRYING TIME = OFF\n"
        "@PJL SET FEED MODE = OFF\n@PJL SET REGISTRATION MARK = 297,210\n\x1B%0BBP4,1INPS";
    EXPECT_BYTES(h.substr(0, block.size()), block);
    KvSpoolerSinkClear(UnitPrinter());

    // Quality 4 has no plot-mode line; a control byte ends the mode name.
    px->PrintQuality = 4;
    EXPECT_EQ(Header().find("PLOT MODE"), std::string::npos);
    KvSpoolerSinkClear(UnitPrinter());
    px->PrintQuality = 1;
    std::memcpy(pdev->PlotModeName, "FI\nNE\0\0", 8);
    EXPECT_NE(Header().find("@PJL SET PLOT MODE = NORMAL,600,4,UNI,FI,5\n"), std::string::npos);
}

TEST_F(HeaderTest, Family20CutPart)
{
    VecSpec s;
    s.row = 56;
    Setup(s);
    pdev->dm.dmExtra.OutputMode = 2;
    pdev->dm.dmExtra.CutUser = 3;
    std::string h = Header();
    EXPECT_NE(h.find("qm,5698,2000,1;qm,5698,13,0;qm,5698,2001,3;qm,5698,2002,0;qm,5698,16,0;qm,5698,24,0;BPINPS;"),
              std::string::npos)
        << Show(h);
}

TEST_F(HeaderTest, BinaryPageWithCopies)
{
    VecSpec s;
    s.row = 19;
    s.copies = 3;
    s.orientation = 1;
    s.w10 = 2100;
    s.h10 = 2970;
    Setup(s);
    // Feed, copies 3, page layout (Fix 1) of 2100 x 2970 and the move to the origin, then the window.
    EXPECT_BYTES(Header(), std::string("\x0D\x00\x0C\x03\x0B\x00\x00\x01\x01\x00\x08\x34\x00\x0B\x9A\x40"
                                       "\x09\x00\x00\x00\x00\x00\x00\x0A\x00\x08\x34\x00\x0B\x9A",
                                       30));
}

TEST_F(HeaderTest, TurnedAndLongPlotNativePages)
{
    VecSpec s;
    s.orientation = 1;  // portrait, rotation 0: the page is turned by 90
    Setup(s);
    pdev->dm.dmExtra.PaperSource = 258;
    Reinit();
    ASSERT_EQ(pdev->cgs.sRotation, 90);
    EXPECT_BYTES(Header(), "A,$60,H,L0,&100,100,100,/0,0,900,^2100,0,\\-2100,0,Z0,2970,");
    EXPECT_EQ(pdev->cgs.lPlotStep, 2100);
    EXPECT_EQ(pdev->cgs.lPlotOffset, 4200);

    s.orientation = 2;
    s.flagsSet = OF_LongPlot;
    Setup(s);
    std::string out = Pages(3);
    // First page: rotation 0 with the origin; later pages continue by one page width each.
    EXPECT_EQ(out.find("A,$60,H,L0,&100,100,100,/0,0,0,^0,0,\\0,0,Z2970,2100,"), 0u) << Show(out);
    EXPECT_NE(out.find("\x03^2970,0,"), std::string::npos);
    EXPECT_NE(out.find("\x03^5940,0,"), std::string::npos);
    EXPECT_EQ(Count(out, "A,$60"), 1u);
    EXPECT_NE(out.find("^0,0,/0,0,0,&1,1,1,J0,H,"), std::string::npos);
}

TEST_F(HeaderTest, MarkerDotOfFamily10WithFeed)
{
    VecSpec s;
    s.row = 41;
    s.flagsSet = OF_Feed;
    Setup(s);
    std::string h = Header();
    const std::string tail = "MC0;TR0;FT;LA1,4,2,4;PW0.08,1;PC1,254,254,254;SP1;PU2970,0;PD2970,0;";
    ASSERT_GE(h.size(), tail.size());
    EXPECT_BYTES(h.substr(h.size() - tail.size()), tail);
    // The caches are forgotten after the dot: the first stroke selects its pen again.
    EXPECT_EQ(pdev->cgs.lWidthSent, 0);
}

TEST_F(HeaderTest, PjlBlocksAreLinesEndingInLineFeed)
{
    for (int row : {33, 41, 44, 45, 53}) {
        SCOPED_TRACE(row);
        VecSpec s;
        s.row = row;
        Setup(s);
        std::string out = Pages(1);
        bool f19 = DeviceInfo[row].DeviceFamily == 19;
        size_t blocks = 0;
        for (size_t i = out.find("\x1B%-12345X"); i != std::string::npos; i = out.find("\x1B%-12345X", i + 1)) {
            blocks++;
            size_t p = i + 9;
            size_t end = out.find("\x1B%0B", p);
            if (end == std::string::npos) end = out.size();
            while (p < end) {
                if (out.compare(p, 3, "PG;") == 0) {
                    p += 3;
                    continue;
                }
                if (out.compare(p, 9, "\x1B%-12345X") == 0) {  // family 15: a second UEL after the print mode
                    p += 9;
                    continue;
                }
                size_t lf = out.find('\n', p);
                ASSERT_NE(lf, std::string::npos);
                ASSERT_LT(lf, end + 1);
                std::string line = out.substr(p, lf - p);
                EXPECT_EQ(line.rfind("@PJL ", 0), 0u) << line;
                for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
                if (line.find('=') != std::string::npos) {
                    EXPECT_EQ(line.find(" = ") != std::string::npos, f19) << line;
                }
                p = lf + 1;
            }
        }
        EXPECT_GE(blocks, 1u);
    }
}

TEST_F(HeaderTest, LaterPageForgetsPenAndTextState)
{
    VecSpec s;
    s.row = 1;
    Setup(s);
    pdev->flState |= FS_HEADERSENT;
    pdev->cgs.lDirection = 900;
    Header();
    EXPECT_NE(pdev->cgs.lDirection, 900);
    EXPECT_NE(pdev->cgs.lDirection, 0);
    KvSpoolerSinkClear(UnitPrinter());
    // Black at width 0 right after a header still defines and selects pen 1.
    pdev->dm.dmExtra.PenCount = 0;
    ULONG black = 0;
    ps_setrgbcolor(pdev, &black);
    pdev->cgs.lWidth = 0;
    ps_setnewpen(pdev);
    EXPECT_BYTES(Out(), "PC1,0,0,0;SP1;");
}

TEST_F(HeaderTest, LongPlotAndTurnedPagesOfHpgl2AndPenlessText)
{
    struct {
        const char* name;
        int row;
        ULONG flags;
        SHORT orientation;
        WORD rotate;
        SHORT rasterDpi;
        int pages;
        std::vector<std::string> parts;  // in this order in the stream
    } cases[] = {
        // HP-GL/2 family 7, portrait long plot: no PS, the plot turned by 270, IP across (A, B, 0, 0); the next
        // page moves the input window by one page length and draws the marker dot again; one feed at the end.
        {"family 7 long plot",
         33,
         OF_LongPlot,
         1,
         0,
         0,
         2,
         {"BP4,1INRO270;IP8400,11880,0,0;SC0,2100,0,2970;IW0,0,2100,2970;",
          "PW0.08,1;PC1,254,254,254;SP1;PU2100,0;PD2100,0;",
          "PD300,2570;IP8400,23760,0,11880;SC0,2100,0,2970;IW0,0,2100,2970;PW0.08,1;PC1,254,254,254;SP1;"
          "PU2100,0;PD2100,0;",
          "PD300,2570;PUSP0PG;"}},
        // Penless text, Rotate 90 on a landscape page: the paper size exchanged, the origin at k x H / 2000.
        {"penless text turned",
         18,
         0,
         2,
         90,
         0,
         1,
         {"=\x03\x03"
          "F0,\x03"
          "NP0,0,1,1,ZP2100,2970,M0,0,$60,&10000,10000,10000,/0,0,900,^2100,0,\\",
          "^0,0,/0,0,0,&1,1,1,"}},
        // The same with VectorRaster at a raster resolution of 600: sizes and origin in raster units.
        {"penless vector-raster turned",
         18,
         OF_VectorRaster,
         2,
         90,
         600,
         1,
         {"NP0,0,1,1,ZP889,1257,M0,0,$60,&25400,25400,60000,/0,0,900,^889,0,"}},
        // Penless text long plot: the page length 160000, origin at 0 with a step of one page width, the
        // continuation page, and the job end feeding by the offset reached.
        {"penless text long plot",
         18,
         OF_LongPlot | OF_Feed,
         2,
         0,
         0,
         2,
         {"ZP160000,2100,M0,0,$60,&10000,10000,10000,/0,0,0,^0,0,\\0,0,Z2970,2100,", "D300,1700,\x03^2970,0,L0,J1,",
          "^0,0,/0,0,0,&1,1,1,F5940,\x03"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecSpec s;
        s.row = c.row;
        s.flagsSet = c.flags;
        s.orientation = c.orientation;
        if (c.orientation == 1) {
            s.w10 = 2100;
            s.h10 = 2970;
        }
        Setup(s);
        pdev->dm.dmExtra.Rotate = c.rotate;
        if (c.rasterDpi) pdev->RasterDpi = c.rasterDpi;
        Reinit();
        std::string out = Pages(c.pages);
        size_t at = 0;
        for (const std::string& part : c.parts) {
            size_t hit = out.find(part, at);
            ASSERT_NE(hit, std::string::npos) << Show(part) << "\nin " << Show(out);
            at = hit + part.size();
        }
        KvSpoolerSinkClear(UnitPrinter());
    }
}

// A binary long plot has no continuation command: its pages stay pure opcodes.
TEST_F(HeaderTest, BinaryLongPlotPagesDecodeToTheEnd)
{
    VecSpec s;
    s.row = 19;  // penless, binary form
    s.flagsSet = OF_LongPlot;
    Setup(s);
    std::string out = Pages(3);
    std::vector<BinOp> ops;
    std::string err;
    EXPECT_TRUE(DecodeBinary(out, &ops, &err)) << err << "\nin " << Show(out);
    KvSpoolerSinkClear(UnitPrinter());
}

TEST_F(HeaderTest, StateResetInPlaceOfAHeaderGivesBackTheStyleCopy)
{
    // HP-GL/2 family 6 and TIFF output reset the whole graphic state at every page: the style array
    // copied for a dashed stroke goes back to the heap, and the window cache is forgotten.
    for (int row : {31, 42}) {
        SCOPED_TRACE(row);
        VecSpec s;
        s.row = row;
        Setup(s);
        pdev->pHeap = HEAPCREATE();
        LONG heapBlocks = KvMemLiveCount(KV_TAG_PDEVHEAP);
        FLOAT_LONG dash[2];
        dash[0].l = 3;
        dash[1].l = 2;
        LINEATTRS la{};
        la.elWidth.l = 1;
        la.cstyle = 2;
        la.pstyle = dash;
        for (int page = 0; page < 3; page++) {
            bOutputHeader(pdev);
            pdev->flState |= FS_HEADERSENT;
            EXPECT_EQ(pdev->cgs.rclWindow.left, -1);
            EXPECT_EQ(pdev->cgs.rclWindow.bottom, -1);
            POINTL start = {0, 0};
            EXPECT_TRUE(ps_setlineattrs(pdev, &la, nullptr, &start));
            EXPECT_EQ(KvMemLiveCount(KV_TAG_PDEVHEAP), heapBlocks + 1) << "page " << page;
        }
        HEAPDESTROY(pdev->pHeap);
        pdev->pHeap = nullptr;
        pdev->cgs.laLast.pstyle = nullptr;
    }
}

}  // namespace
