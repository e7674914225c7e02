// Path drawing entries: thinning above the polygon limit, the rounding helper,
// the no-operation mix, plot windows for rectangular clips, even-odd and
// winding fills by orientation, the print-and-cut pass selection and the thin
// strip drawn as one line, and paths split over several records.
#include "render/paths.h"
#include "tests/render/vector_fixture.h"

namespace {

class PathsTest : public VecTest {
protected:
    // A job page around one drawing call.
    void Begin()
    {
        DrvStartDoc(&so, nullptr, 1);
        DrvStartPage(&so);
        Stroke(Path({{0, 0}, {1, 0}}));  // header, line type and pen out of the way
        ClearOut();
    }
    BOOL Fill(PATHOBJ* ppo, FLONG options, ULONG rgb = 0, CLIPOBJ* pco = nullptr)
    {
        return DrvFillPath(&so, ppo, pco, Solid(rgb), nullptr, 0x0D0D, options);
    }
};

TEST_F(PathsTest, RoundingHelperAndDistance)
{
    EXPECT_EQ(lMulDiv(0, 254, 600), 0);
    EXPECT_EQ(lMulDiv(599, 254, 600), 253);
    EXPECT_TRUE(bPolygoonCheck(0, 0, 0, 0, 0));
    EXPECT_FALSE(bPolygoonCheck(0, 0, 1, 1, 2));
    EXPECT_TRUE(bPolygoonCheck(0, 0, 1, 2, 4));
    // Plotter-size coordinates do not overflow the squared distance.
    EXPECT_TRUE(bPolygoonCheck(-1000000, -1000000, 1000000, 1000000, 1));
}

TEST_F(PathsTest, ThinningAboveThePolygonLimitKeepsTheLastPoint)
{
    VecSpec s;  // row 0: limit 600; 254 dpi: strokes thin at 1 dot
    Setup(s);
    Begin();
    KVENG_PATH* p = NewPath();
    KvEngPathMoveTo(p, 0, LTOFX(100));
    for (int i = 1; i <= 700; i++) KvEngPathLineTo(p, LTOFX(i), LTOFX(100));
    KvEngPathLineTo(p, LTOFX(700), LTOFX(101));  // one dot from the point before: skipped, yet drawn last
    Stroke(&p->po);
    std::string out = Out();
    // Points 1 dot apart are dropped, 2 apart kept: 350 draws, then the last point.
    EXPECT_EQ(Count(out, "D"), 351u);
    const std::string end = "D700,2000,\x03"
                            "D700,1999,\x03";
    EXPECT_BYTES(out.substr(out.size() - end.size()), end);

    // At or below the limit every point is drawn.
    ClearOut();
    Stroke(Path({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Count(Out(), "D"), 3u);
}

TEST_F(PathsTest, NoOperationMixWritesNothingNotEvenTheHeader)
{
    Setup();
    DrvStartDoc(&so, nullptr, 1);
    DrvStartPage(&so);
    EXPECT_TRUE(Stroke(Path({{0, 0}, {10, 10}}), 0, nullptr, nullptr, 0x0B0B));
    EXPECT_BYTES(Out(), "");
    EXPECT_FALSE(pdev->flState & FS_HEADERSENT);
}

TEST_F(PathsTest, PlotWindowOnlyForAClipThatCutsThePath)
{
    struct {
        RECTL clip;
        ULONG flags;
        bool window;
    } cases[] = {
        {{0, 0, 2000, 2000}, OF_Clipping, false},  // wider than the path
        {{50, 50, 150, 150}, OF_Clipping, true},
        {{50, 50, 150, 150}, 0, false},  // Clipping clear
    };
    for (auto& c : cases) {
        VecSpec s;
        s.row = 1;  // HP-GL/2
        s.flagsSet = c.flags;
        Setup(s);
        Begin();
        KVENG_CLIP* clip = KvEngCreateClip(&c.clip, 1);
        Stroke(Path({{10, 10}, {300, 300}}), 0, &clip->co);
        KvEngReleaseClip(clip);
        std::string out = Out();
        // HP-GL/2 also clips the line against the window itself: only its visible part is sent.
        if (c.window)
            EXPECT_BYTES(out, "IW50,1950,150,2050;PU50,2050;PD150,1950;IW0,0,2970,2100;");
        else
            EXPECT_BYTES(out, "PU10,2090;PD300,1800;");
    }
}

TEST_F(PathsTest, WindingFillOnlyWhenAllSubpathsTurnAlike)
{
    for (bool opposite : {false, true}) {
        VecSpec s;
        s.row = 1;
        Setup(s);
        Begin();
        KVENG_PATH* p = NewPath();
        POINTFIX outer[3] = {{LTOFX(400), LTOFX(0)}, {LTOFX(400), LTOFX(400)}, {LTOFX(0), LTOFX(400)}};
        KvEngPathMoveTo(p, 0, 0);
        KvEngPathLinesTo(p, 3, outer);
        KvEngPathClose(p);
        if (opposite) {
            POINTFIX inner[3] = {{LTOFX(100), LTOFX(300)}, {LTOFX(300), LTOFX(300)}, {LTOFX(300), LTOFX(100)}};
            KvEngPathMoveTo(p, LTOFX(100), LTOFX(100));
            KvEngPathLinesTo(p, 3, inner);
        } else {
            POINTFIX inner[3] = {{LTOFX(300), LTOFX(100)}, {LTOFX(300), LTOFX(300)}, {LTOFX(100), LTOFX(300)}};
            KvEngPathMoveTo(p, LTOFX(100), LTOFX(100));
            KvEngPathLinesTo(p, 3, inner);
        }
        KvEngPathClose(p);
        EXPECT_TRUE(Fill(&p->po, FP_WINDINGMODE));
        std::string out = Out();
        EXPECT_NE(out.find("PM0;"), std::string::npos) << Show(out);
        EXPECT_NE(out.find(opposite ? "FT;FP;" : "FT;FP1;"), std::string::npos) << Show(out);
    }
}

TEST_F(PathsTest, PenPlotterFillIsAHatchAreaWithBarePoints)
{
    Setup();
    Begin();
    EXPECT_TRUE(Fill(Path({{100, 100}, {200, 100}, {200, 200}}, true), FP_ALTERNATEMODE));
    std::string out = Out();
    // The area command, its first vertex, the bare vertices, the closing vertex, the terminator.
    EXPECT_EQ(out.rfind("%23,", 0), 0u) << Show(out);
    EXPECT_NE(out.find(",100,2000,200,2000,200,1900,100,2000,\x03"), std::string::npos) << Show(out);
}

TEST_F(PathsTest, PrintAndCutKeepsStrokesByPass)
{
    VecSpec s;
    s.row = 53;  // family 19
    Setup(s);
    pdev->dm.dmExtra.CutLineColor = 0x0000FF;  // red cut lines
    DrvStartDoc(&so, nullptr, 1);
    DrvStartPage(&so);
    // Raster pass: a cut line is only noted (drawn with CutLineDraw), other strokes go to the band.
    pdev->flState = (pdev->flState & ~FS_VECTORPASS) | FS_RASTERPASS | FS_HEADERSENT;
    EXPECT_TRUE(Stroke(Path({{0, 0}, {10, 10}}), 0xFF0000));
    EXPECT_TRUE(pdev->flState & FS_CUTLINEMET);
    EXPECT_BYTES(Out(), "");
    // Cut pass: only the cut line is drawn.
    pdev->flState = (pdev->flState & ~FS_RASTERPASS) | FS_VECTORPASS;
    EXPECT_TRUE(Stroke(Path({{0, 0}, {10, 10}}), 0x000000));
    EXPECT_BYTES(Out(), "");
    EXPECT_TRUE(Stroke(Path({{0, 0}, {10, 10}}), 0xFF0000));
    std::string out = Out();
    EXPECT_NE(out.find("PU0,2100;PD10,2090;"), std::string::npos) << Show(out);
    // Outside both passes nothing unless the job only cuts.
    KvSpoolerSinkClear(UnitPrinter());
    pdev->flState &= ~FS_VECTORPASS;
    EXPECT_TRUE(Stroke(Path({{0, 0}, {10, 10}}), 0xFF0000));
    EXPECT_BYTES(Out(), "");
}

TEST_F(PathsTest, ThinStripOfAPrintAndCutModelIsOneDiagonal)
{
    for (ULONG chunk : {0u, 2u}) {
        VecSpec s;
        s.row = 53;
        s.res = 600;  // StepPass 1: 2 dots
        Setup(s);
        DrvStartDoc(&so, nullptr, 1);
        DrvStartPage(&so);
        Stroke(Path({{0, 0}, {1, 0}}));
        ClearOut();
        Stroke(Path({{100, 100}, {101, 100}, {101, 300}, {100, 300}}, true, chunk));
        // From the corner nearer the first point (the minimum) to the opposite one.
        LONG H = pdev->cgs.lDevHeight;
        std::string want = "PU100," + std::to_string(H - 100) + ";PD101," + std::to_string(H - 300) + ";";
        EXPECT_BYTES(Out(), want) << "chunk " << chunk;
    }
}

TEST_F(PathsTest, RecordsSplitAnywhereGiveTheSameStream)
{
    std::string whole;
    for (ULONG chunk : {0u, 1u, 3u}) {
        VecSpec s;
        s.row = 1;
        Setup(s);
        Begin();
        Stroke(Path({{10, 10}, {20, 15}, {30, 40}, {50, 45}, {60, 70}, {80, 10}}, true, chunk));
        std::string out = Out();
        if (chunk == 0)
            whole = out;
        else
            EXPECT_BYTES(out, whole) << "chunk " << chunk;
    }
    EXPECT_EQ(whole, "PU10,2090;PD20,2085;PD30,2060;PD50,2055;PD60,2030;PD80,2090;PD10,2090;");
}

TEST_F(PathsTest, InvalidRecordOrDeadOutputIsRefused)
{
    Setup();
    pdev->dwSignatureEnd = 0;
    EXPECT_FALSE(Stroke(Path({{0, 0}, {1, 1}})));
    EXPECT_FALSE(Fill(Path({{0, 0}, {1, 1}, {0, 1}}, true), 1));
    pdev->dwSignatureEnd = PDEV_SIGNATURE;
    pdev->flState |= FS_OUTPUTFAILED;
    EXPECT_FALSE(Stroke(Path({{0, 0}, {1, 1}})));
}

}  // namespace

namespace {

// A family-19 page played by the engine through its bands: one red stroke and, when asked, one black
// stroke in the cut-line colour; the bytes the printer received.
std::string PrintAndCutPage(bool withCutLine)
{
    TestPrinter tp;
    EXPECT_TRUE(SetupPrinter(tp, ModelName(53).c_str()));
    DRIVERDEVMODE dm = DefaultRecordWithColourTable(53);
    EXPECT_TRUE(EnableAll(tp, &dm.dmPublic));
    EXPECT_TRUE(Pdev(tp)->dm.dmExtra.OptionFlags & OF_RasterVector);
    KvEngStartDoc(&tp.dev, nullptr, 1);
    KvEngStartPage(&tp.dev);
    KVENG_PATH* red = KvEngCreatePath();
    KvEngPathMoveTo(red, LTOFX(10), LTOFX(10));
    KvEngPathLineTo(red, LTOFX(100), LTOFX(10));
    KVENG_PATH* cut = KvEngCreatePath();
    KvEngPathMoveTo(cut, LTOFX(10), LTOFX(50));
    KvEngPathLineTo(cut, LTOFX(100), LTOFX(50));
    KVENG_BRUSH* pbRed = KvEngCreateSolidBrush(0xFF0000);
    KVENG_BRUSH* pbBlack = KvEngCreateSolidBrush(0x000000);
    KvEngStrokePath(&tp.dev, red, nullptr, nullptr, pbRed, nullptr, nullptr, 0x0D0D);
    if (withCutLine) KvEngStrokePath(&tp.dev, cut, nullptr, nullptr, pbBlack, nullptr, nullptr, 0x0D0D);
    KvEngEndPage(&tp.dev);
    KvEngEndDoc(&tp.dev, 0);
    std::string out = SinkBytes(tp.name.c_str());
    KvEngReleasePath(red);
    KvEngReleasePath(cut);
    KvEngReleaseBrush(pbRed);
    KvEngReleaseBrush(pbBlack);
    TeardownPrinter(tp);
    ReleaseDriverGlobals();
    return out;
}

const std::string kStart = "\x1B%-12345X@PJL SET PandC MODE = P&C_START\n";
const std::string kCutHeader = "\x1B%-12345X@PJL SET PandC MODE = CUT\n";
const std::string kEnd = "PUSP0PG;\x1B%-12345X@PJL SET EXPAND_SPACE = NORMAL\n@PJL SET PandC MODE = P&C_END\n";

TEST(PrintAndCutPassTest, NoCutPassWithoutACutLine)
{
    std::string out = PrintAndCutPage(false);
    EXPECT_EQ(out.rfind(kStart, 0), 0u) << Show(out);
    EXPECT_EQ(out.find(kCutHeader), std::string::npos) << Show(out);
    EXPECT_EQ(out.find("PD"), std::string::npos) << Show(out);
    EXPECT_EQ(out.size() - out.rfind(kEnd), kEnd.size());
}

TEST(PrintAndCutPassTest, CutPassDrawsOnlyTheCutLines)
{
    std::string out = PrintAndCutPage(true);
    size_t cutAt = out.find(kCutHeader);
    ASSERT_NE(cutAt, std::string::npos) << Show(out);
    EXPECT_EQ(out.rfind(kStart, 0), 0u) << Show(out);
    // The print header stops after its page size in the raster pass; the cut pass draws the cut line only.
    EXPECT_EQ(out.substr(0, cutAt).find("RO"), std::string::npos) << Show(out);
    std::string cutPass = out.substr(cutAt);
    EXPECT_EQ(Count(cutPass, "PD"), 1u) << Show(cutPass);
    EXPECT_NE(cutPass.find("PU10,2075;PD100,2075;"), std::string::npos) << Show(cutPass);
    EXPECT_EQ(out.size() - out.rfind(kEnd), kEnd.size());
}

}  // namespace

namespace {

class PathsMoreTest : public VecTest {};

TEST_F(PathsMoreTest, BinaryHatchFillAreaDecodes)
{
    VecSpec s;
    s.row = 19;  // BinaryClass 1: the native hatch-fill area with bare vertices
    Setup(s);
    DrvStartDoc(&so, nullptr, 1);
    DrvStartPage(&so);
    EXPECT_TRUE(DrvFillPath(&so, Path({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, true), nullptr, Solid(0),
                            nullptr, 0x0D0D, FP_ALTERNATEMODE));
    DrvSendPage(&so);
    DrvEndDoc(&so, 0);
    std::string out = Out();
    std::vector<BinOp> ops;
    std::string err;
    ASSERT_TRUE(DecodeBinary(out, &ops, &err)) << err << " in " << Show(out);
    // The area: 6F 03 00, spacing, angle, the first vertex, three more and the closing vertex, 80.
    const BinOp* area = nullptr;
    for (const BinOp& o : ops)
        if (o.op == 0x6F) area = &o;
    ASSERT_NE(area, nullptr) << BinaryListing(ops);
    ASSERT_EQ(area->v.size(), 13u) << BinaryListing(ops);
    EXPECT_EQ(area->v[0], 0x03);
    std::vector<long> vertices(area->v.begin() + 3, area->v.end());
    EXPECT_EQ(vertices, (std::vector<long>{100, 2000, 200, 2000, 200, 1900, 100, 1900, 100, 2000}));
}

TEST_F(PathsMoreTest, ComplexClipDrawsOnlyTheVisibleRuns)
{
    Setup();
    DrvStartDoc(&so, nullptr, 1);
    DrvStartPage(&so);
    Stroke(Path({{0, 0}, {1, 0}}));
    ClearOut();
    RECTL parts[2] = {{0, 0, 100, 200}, {200, 0, 300, 200}};
    KVENG_CLIP* clip = KvEngCreateClip(parts, 2);
    ASSERT_EQ(clip->co.iDComplexity, DC_COMPLEX);
    EXPECT_TRUE(Stroke(Path({{0, 100}, {400, 100}}), 0, &clip->co));
    KvEngReleaseClip(clip);
    EXPECT_BYTES(Out(), "M0,2000,D99,2000,\x03M200,2000,D299,2000,\x03");
}

TEST_F(PathsMoreTest, StrokeAndFillDrawsTheAreaThenItsOutline)
{
    VecSpec s;
    s.row = 1;
    Setup(s);
    DrvStartDoc(&so, nullptr, 1);
    DrvStartPage(&so);
    Stroke(Path({{0, 0}, {1, 0}}));
    ClearOut();
    LINEATTRS la{};
    la.elWidth.l = 1;
    EXPECT_TRUE(DrvStrokeAndFillPath(&so, Path({{100, 100}, {200, 100}, {200, 200}}, true), nullptr, nullptr,
                                     Solid(0xFF0000), &la, Solid(0x0000FF), nullptr, 0x0D0D, FP_ALTERNATEMODE));
    std::string out = Out();
    size_t pm = out.find("PM0;"), fp = out.find("FT;FP;"), red = out.find("PC1,255,0,0;");
    EXPECT_NE(out.find("PC1,0,0,255;"), std::string::npos) << Show(out);
    ASSERT_NE(pm, std::string::npos) << Show(out);
    ASSERT_NE(fp, std::string::npos) << Show(out);
    ASSERT_NE(red, std::string::npos) << Show(out);
    EXPECT_LT(pm, fp);
    EXPECT_LT(fp, red);
    EXPECT_NE(out.find("PU100,2000;PD200,2000;PD200,1900;PD100,2000;", red), std::string::npos) << Show(out);
}

}  // namespace
