// Pages and passes of each output method, as the engine drives them (call
// log) and band by band with raster output met in a chosen band (the raster
// stream: its start, its rows and its end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "platform/nt/engine_log.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/output.h"
#include "tests/render/raster/raster_stream.h"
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
    NameColourTable(&dm);
    return dm;
}

class PassesTest : public testing::Test {
protected:
    void SetUp() override { hPpdSemaphore = nullptr; }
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
        // Nothing drawn, so no raster data.
        std::string sink = SinkBytes(tp.name.c_str());
        EXPECT_EQ(sink.find("\x1B*r0A"), std::string::npos);
        EXPECT_EQ(sink.find("\x1B*rC"), std::string::npos);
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
        DRIVERDEVMODE dm = DefaultRecordWithColourTable(c.row);
        Enable(c.row, &dm);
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

// What one page wrote of raster data: the starts and ends of the raster
// data, and the rows between them, each inked or not.
struct RasterPage {
    int starts = 0, ends = 0;
    std::vector<bool> inked;  // per row sent, in order
    long skipped = 0;         // rows held back as skips
    LONG leadingBlank = 0;    // rows of the bands before the first one with output
    std::string raster;       // the bytes from the first raster start on
};

// Decodes the PackBits rows of an RTL page.
RasterPage ReadRtlPage(const std::string& page, LONG cxRaster)
{
    RasterPage r;
    for (size_t at = page.find("\x1B*r0A"); at != std::string::npos; at = page.find("\x1B*r0A", at + 1)) r.starts++;
    for (size_t at = page.find("\x1B*rC"); at != std::string::npos; at = page.find("\x1B*rC", at + 1)) r.ends++;
    size_t first = page.find("\x1B%0A");
    if (first != std::string::npos) r.raster = page.substr(first);
    std::vector<rstream::RtlToken> toks;
    EXPECT_TRUE(rstream::TokenizeRtl(page, &toks));
    std::vector<rstream::RtlRow> rows;
    if (!rstream::RtlRows(toks, &rows)) return r;
    for (const rstream::RtlRow& row : rows) {
        r.skipped += row.skippedBefore;
        bool ink = false;
        for (const std::string& code : row.planes) {
            size_t pos = 0;
            std::string bytes;
            EXPECT_TRUE(rstream::UnpackBitsRow(code, &pos, (size_t)(cxRaster + 7) / 8, &bytes));
            ink = ink || bytes.find_first_not_of('\0') != std::string::npos;
        }
        r.inked.push_back(ink);
    }
    return r;
}

// Walks one banded page by hand, marking raster output met from band
// firstMet on; those bands are painted black all over (the band renderers
// do not draw yet), so that the rows of the blank bands before them show.
RasterPage WalkPage(const TestPrinter& tp, PDEV* pdev, SURFOBJ* pso, int firstMet, BOOL cutLine, int* pbands)
{
    std::string before = SinkBytes(tp.name.c_str());
    std::memset(pdev->DitherMatrix, 127, sizeof pdev->DitherMatrix);
    POINTL ptl;
    EXPECT_TRUE(DrvStartPage(pso));
    EXPECT_TRUE(DrvStartBanding(pso, &ptl));
    RasterPage r;
    int bands = 0;
    while (bands < 10000) {
        BOOL rasterPass = (pdev->flState & FS_RASTERPASS) != 0;
        if (firstMet >= 0 && rasterPass && pdev->iBand >= firstMet) pdev->flState |= FS_RASTERMET;
        if (firstMet >= 0 && (pdev->flState & FS_VECTORPASS) && bands >= firstMet) pdev->flState |= FS_RASTERMET;
        if (cutLine && rasterPass) pdev->flState |= FS_CUTLINEMET;
        if (rasterPass && pdev->pulRgbBand) {
            const RECTL& b = pdev->rclBand;
            LONG e = pdev->sRasterRotation == 90 || pdev->sRasterRotation == 270 ? b.right - b.left : b.bottom - b.top;
            if (firstMet >= 0 && pdev->iBand < firstMet) r.leadingBlank += e;
            if (firstMet >= 0 && pdev->iBand >= firstMet)
                std::fill_n(pdev->pulRgbBand, (size_t)pdev->cjPlane, 0x02000000u);  // black strokes
        }
        bands++;
        EXPECT_TRUE(DrvNextBand(pso, &ptl));
        if (ptl.x == -1 && ptl.y == -1) break;
        EXPECT_EQ(ptl.x, 0);
        EXPECT_EQ(ptl.y, 0);
    }
    EXPECT_TRUE(DrvSendPage(pso));
    EXPECT_TRUE(psflush(pdev));
    *pbands = bands;
    std::string page = SinkBytes(tp.name.c_str()).substr(before.size());
    RasterPage read = ReadRtlPage(page, pdev->cxRaster);
    read.leadingBlank = r.leadingBlank;
    return read;
}

TEST_F(PassesTest, RasterOutputStartsWithBlankBandsBeforeTheFirstDrawnOne)
{
    DRIVERDEVMODE dm = CallerRecord(1, OF_Raster, kModes, 0);
    Enable(1, &dm);
    PDEV* pdev = Pdev(tp);
    SURFOBJ* pso = tp.dev.pso;
    ASSERT_TRUE(DrvStartDoc(pso, nullptr, 1));
    int bands = 0;
    RasterPage r = WalkPage(tp, pdev, pso, 3, FALSE, &bands);
    ASSERT_GT(bands, 4);
    // One raster start, the blank rows of bands 0-2, then every row of the
    // bands from 3 on, and one end.
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.ends, 1);
    ASSERT_EQ(r.inked.size(), (size_t)pdev->cyRaster);
    ASSERT_GT(r.leadingBlank, 0);
    EXPECT_EQ(std::find(r.inked.begin(), r.inked.end(), true) - r.inked.begin(), r.leadingBlank);
    EXPECT_EQ(std::count(r.inked.begin(), r.inked.end(), true), pdev->cyRaster - r.leadingBlank);
    EXPECT_TRUE(pdev->flState & FS_HEADERSENT);
    EXPECT_FALSE(pdev->flState & FS_PAGESTARTED);
    // Output in band 0 needs no blank bands.
    r = WalkPage(tp, pdev, pso, 0, FALSE, &bands);
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.ends, 1);
    EXPECT_EQ(r.inked, std::vector<bool>((size_t)pdev->cyRaster, true));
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
    RasterPage r = WalkPage(tp, pdev, pso, -1, FALSE, &bands);
    EXPECT_EQ(bands, 1);
    EXPECT_EQ(r.starts + r.ends, 0);
    EXPECT_TRUE(r.inked.empty());
    r = WalkPage(tp, pdev, pso, 0, FALSE, &bands);
    ASSERT_GT(bands, 3);
    // The vector pass, then every band of the raster pass: each of its rows once.
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.ends, 1);
    EXPECT_EQ(r.inked.size(), (size_t)pdev->cyRaster);
    EXPECT_TRUE(DrvEndDoc(pso, 0));
}

TEST_F(PassesTest, RasterThenVectorRunsTheCutPassOnlyAfterACutLine)
{
    DRIVERDEVMODE dm = CallerRecord(53, OF_RasterVector, kModes, 0);
    Enable(53, &dm);
    PDEV* pdev = Pdev(tp);
    SURFOBJ* pso = tp.dev.pso;
    ASSERT_TRUE(DrvStartDoc(pso, nullptr, 1));
    int plain = 0, cut = 0;
    LONG steps = pdev->cgs.cRandSteps;
    RasterPage r1 = WalkPage(tp, pdev, pso, 0, FALSE, &plain);
    // Error diffusion is made ready before the first band: its warm-up runs the generator.
    EXPECT_GT(pdev->cgs.cRandSteps, steps);
    RasterPage r2 = WalkPage(tp, pdev, pso, 0, TRUE, &cut);
    EXPECT_EQ(r1.starts, 1);
    EXPECT_EQ(r1.ends, 1);
    EXPECT_EQ(cut, plain + 1);  // one more play: the cut pass over the whole page
    EXPECT_EQ(r2.starts, 1);
    EXPECT_EQ(r2.ends, 1);
    EXPECT_EQ(r2.inked.size() + (size_t)r2.skipped, r1.inked.size() + (size_t)r1.skipped);
    EXPECT_TRUE(DrvEndDoc(pso, 0));
}

}  // namespace
