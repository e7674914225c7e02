// Pages and passes of each output method, as the engine drives them (call
// log) and band by band with raster output met in a chosen band (raster trace).
#include <gtest/gtest.h>

#include <string>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "platform/nt/engine_log.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/output.h"
#include "render/raster/raster_trace.h"
#include "tests/render/render_support.h"

namespace {

// The caller's full settings record for a model with some OptionFlags changed.
DRIVERDEVMODE CallerRecord(int row, ULONG set, ULONG clear, WORD driverUses)
{
    std::u16string name = ModelName(row);
    PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", name.c_str());
    DRIVERDEVMODE dm;
    SetDefaultDevMode(&dm, name.c_str(), ppd);
    PpdDelete(ppd);
    dm.dmExtra.OptionFlags = (dm.dmExtra.OptionFlags & ~clear) | set;
    dm.dmExtra.DriverUses = driverUses;
    dm.dmExtra.RasterUseMem = 1;
    return dm;
}

class PassesTest : public testing::Test {
protected:
    void SetUp() override
    {
        hPpdSemaphore = nullptr;
        RasterTraceReset();
    }
    void TearDown() override
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
    }
    void Enable(int row, DRIVERDEVMODE* pdm)
    {
        ASSERT_TRUE(SetupPrinter(tp, ModelName(row).c_str()));
        ASSERT_TRUE(EnableAll(tp, pdm ? &pdm->dmPublic : nullptr));
    }
    TestPrinter tp{};
};

const ULONG kModes = OF_RASTER_MODES;

TEST_F(PassesTest, EngineDrivenPagesPlayTheBandsOfEachMode)
{
    struct Case {
        const char* what;
        int row;
        ULONG set, clear;
        BOOL banded;
        int nextBands;  // DrvNextBand calls per page; -1: one per raster band
    } cases[] = {
        {"vector only", 0, 0, 0, FALSE, 0},
        {"vector with a cutter pen plays twice", 3, OF_CutterPenSet, 0, TRUE, 2},
        {"raster only", 1, OF_Raster, kModes, TRUE, -1},
        {"vector then raster without raster output", 1, OF_VectorRaster, kModes, TRUE, 1},
        {"raster then vector without cut lines", 1, OF_RasterVector, kModes, TRUE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        KvLedgerResetAll();
        tp = TestPrinter{};
        DRIVERDEVMODE dm = CallerRecord(c.row, c.set, c.clear, 0);
        Enable(c.row, &dm);
        EXPECT_EQ(tp.dev.bBanding, c.banded);
        PDEV* pdev = Pdev(tp);
        LONG extent =
            pdev->sRasterRotation == 90 || pdev->sRasterRotation == 270 ? pdev->cxPageRaster : pdev->cyPageRaster;
        LONG band = pdev->sRasterRotation == 90 || pdev->sRasterRotation == 270 ? pdev->cxBand : pdev->cyBand;
        int rasterBands = band ? (int)((extent + band - 1) / band) : 0;
        if (pdev->sRasterRotation == 90 || pdev->sRasterRotation == 180) rasterBands += extent % band == 0;
        KvEngLogClear();
        ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
        for (int page = 0; page < 2; page++) {
            ASSERT_TRUE(KvEngStartPage(&tp.dev));
            ASSERT_TRUE(KvEngEndPage(&tp.dev));
        }
        ASSERT_TRUE(KvEngEndDoc(&tp.dev, 0));
        int expect = c.nextBands >= 0 ? c.nextBands : rasterBands;
        EXPECT_EQ(KvEngLogCountPrefix("DrvStartBanding"), c.banded ? 2u : 0u);
        EXPECT_EQ(KvEngLogCountPrefix("DrvNextBand"), (ULONG)(2 * expect));
        EXPECT_EQ(KvEngLogCountPrefix("DrvSendPage"), 2u);
        if (c.nextBands < 0) {
            EXPECT_GT(rasterBands, 3);
        }
        EXPECT_STREQ(g_szRasterTrace, "");  // nothing drawn, so no raster data
    }
}

TEST_F(PassesTest, TiffJobDrawsOnlyItsFirstPage)
{
    Enable(42, nullptr);
    ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
    for (int page = 0; page < 3; page++) {
        ASSERT_TRUE(KvEngStartPage(&tp.dev));
        ULONG before = KvEngLogCountPrefix("DrvNextBand");
        ASSERT_TRUE(KvEngEndPage(&tp.dev));
        ULONG played = KvEngLogCountPrefix("DrvNextBand") - before;
        if (page == 0)
            EXPECT_GT(played, 0u);
        else
            EXPECT_EQ(played, 0u);
    }
    ASSERT_TRUE(KvEngEndDoc(&tp.dev, 0));
}

TEST_F(PassesTest, LaterPrintAndCutPagesChooseTheirPassAndEndTheLongPlotFirst)
{
    static const std::string kEnd = "\x1B%-12345X@PJL SET PandC MODE = P&C_END\n";
    struct Case {
        int row;
        WORD outputMode;
        ULONG longPlot;
        BOOL headerSent;
        BOOL end;
        ULONG pass;
    } cases[] = {
        {53, 2, OF_LongPlot, TRUE, TRUE, FS_VECTORPASS},
        {53, 0, OF_LongPlot, TRUE, TRUE, FS_RASTERPASS},
        {53, 1, OF_LongPlot, TRUE, FALSE, FS_RASTERPASS},
        {53, 2, 0, TRUE, FALSE, FS_VECTORPASS},
        {53, 2, OF_LongPlot, FALSE, FALSE, 0},  // the first page's header comes with its first drawing
        {0, 2, OF_LongPlot, TRUE, FALSE, 0},    // only family 19
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " mode " << c.outputMode << " long " << c.longPlot
                                        << " header " << c.headerSent);
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        KvLedgerResetAll();
        tp = TestPrinter{};
        Enable(c.row, nullptr);
        PDEV* pdev = Pdev(tp);
        SURFOBJ* pso = tp.dev.pso;
        pdev->dm.dmExtra.OutputMode = c.outputMode;
        pdev->dm.dmExtra.OptionFlags = (pdev->dm.dmExtra.OptionFlags & ~OF_LongPlot) | c.longPlot;
        ASSERT_TRUE(DrvStartDoc(pso, nullptr, 1));
        pdev->flState &= ~(FS_VECTORPASS | FS_RASTERPASS);
        if (c.headerSent) pdev->flState |= FS_HEADERSENT;
        ASSERT_TRUE(DrvStartPage(pso));
        EXPECT_EQ(pdev->flState & (FS_VECTORPASS | FS_RASTERPASS), c.pass);
        ASSERT_TRUE(psflush(pdev));
        std::string sink = SinkBytes(tp.name.c_str());
        if (c.end) {
            EXPECT_EQ(sink.substr(0, kEnd.size()), kEnd);
            EXPECT_GT(sink.size(), kEnd.size());  // the page header follows
        } else {
            EXPECT_EQ(sink.find("P&C_END"), std::string::npos);
        }
        EXPECT_EQ(sink.empty(), !c.headerSent);
        pdev->flState &= ~FS_PAGESTARTED;
        ASSERT_TRUE(DrvEndDoc(pso, 0));
    }
}

// Walks one banded page by hand, marking raster output met from band firstMet on.
std::string WalkPage(PDEV* pdev, SURFOBJ* pso, int firstMet, BOOL cutLine, int* pbands)
{
    RasterTraceReset();
    POINTL ptl;
    EXPECT_TRUE(DrvStartPage(pso));
    EXPECT_TRUE(DrvStartBanding(pso, &ptl));
    int bands = 0;
    while (bands < 10000) {
        if (firstMet >= 0 && (pdev->flState & FS_RASTERPASS) && pdev->iBand >= firstMet) pdev->flState |= FS_RASTERMET;
        if (firstMet >= 0 && (pdev->flState & FS_VECTORPASS) && bands >= firstMet) pdev->flState |= FS_RASTERMET;
        if (cutLine && (pdev->flState & FS_RASTERPASS)) pdev->flState |= FS_CUTLINEMET;
        bands++;
        EXPECT_TRUE(DrvNextBand(pso, &ptl));
        if (ptl.x == -1 && ptl.y == -1) break;
        EXPECT_EQ(ptl.x, 0);
        EXPECT_EQ(ptl.y, 0);
    }
    EXPECT_TRUE(DrvSendPage(pso));
    *pbands = bands;
    return g_szRasterTrace;
}

// GCC 12 reports -Wrestrict inside std::string for "literal" + std::string at -O2
// and above, a known false positive of its inlined copy (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
TEST_F(PassesTest, RasterOutputStartsWithBlankBandsBeforeTheFirstDrawnOne)
{
    DRIVERDEVMODE dm = CallerRecord(1, OF_Raster, kModes, 0);
    Enable(1, &dm);
    PDEV* pdev = Pdev(tp);
    SURFOBJ* pso = tp.dev.pso;
    ASSERT_TRUE(DrvStartDoc(pso, nullptr, 1));
    int bands = 0;
    std::string trace = WalkPage(pdev, pso, 3, FALSE, &bands);
    ASSERT_GT(bands, 4);
    EXPECT_EQ(trace, "SWWWD" + std::string(bands - 4, 'D') + "E");
    EXPECT_TRUE(pdev->flState & FS_HEADERSENT);
    EXPECT_FALSE(pdev->flState & FS_PAGESTARTED);
    // Output in band 0 needs no blank bands.
    trace = WalkPage(pdev, pso, 0, FALSE, &bands);
    EXPECT_EQ(trace, "S" + std::string(bands, 'D') + "E");
    EXPECT_TRUE(DrvEndDoc(pso, 0));
}

TEST_F(PassesTest, VectorThenRasterAddsTheRasterPassOnlyWhenMet)
{
    DRIVERDEVMODE dm = CallerRecord(1, OF_VectorRaster, kModes, 0);
    Enable(1, &dm);
    PDEV* pdev = Pdev(tp);
    SURFOBJ* pso = tp.dev.pso;
    ASSERT_TRUE(DrvStartDoc(pso, nullptr, 1));
    int bands = 0;
    EXPECT_EQ(WalkPage(pdev, pso, -1, FALSE, &bands), "");
    EXPECT_EQ(bands, 1);
    std::string trace = WalkPage(pdev, pso, 0, FALSE, &bands);
    ASSERT_GT(bands, 3);
    // The vector pass, then every band of the raster pass.
    EXPECT_EQ(trace, "S" + std::string(bands - 1, 'D') + "E");
    EXPECT_TRUE(DrvEndDoc(pso, 0));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST_F(PassesTest, RasterThenVectorRunsTheCutPassOnlyAfterACutLine)
{
    DRIVERDEVMODE dm = CallerRecord(53, OF_RasterVector, kModes, 0);
    Enable(53, &dm);
    PDEV* pdev = Pdev(tp);
    SURFOBJ* pso = tp.dev.pso;
    ASSERT_TRUE(DrvStartDoc(pso, nullptr, 1));
    int plain = 0, cut = 0;
    std::string t1 = WalkPage(pdev, pso, 0, FALSE, &plain);
    std::string t2 = WalkPage(pdev, pso, 0, TRUE, &cut);
    EXPECT_EQ(t1, "IS" + std::string(plain, 'D') + "E");  // error diffusion is made ready first
    EXPECT_EQ(cut, plain + 1);                            // one more play: the cut pass over the whole page
    EXPECT_EQ(t2, t1);
    EXPECT_TRUE(DrvEndDoc(pso, 0));
}

}  // namespace
