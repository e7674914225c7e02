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

size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) n++;
    return n;
}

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
    const std::string end = "D700,2000,\x03" "D700,1999,\x03";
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
        {{50, 50, 150, 150}, 0, false},            // Clipping clear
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
        if (c.window)
            EXPECT_BYTES(out, "IW50,1950,150,2050;PU10,2090;PD300,1800;IW0,0,2970,2100;");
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
        if (chunk == 0) whole = out;
        else EXPECT_BYTES(out, whole) << "chunk " << chunk;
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
