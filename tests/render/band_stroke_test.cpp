// Strokes into the band through the engine stand-in: a wrapper of DrvNextBand
// copies every band's K plane into a page picture after the band's drawing
// calls ran, so the page the driver drew is read whole, whatever the band
// count and the raster angle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "platform/nt/engine_job.h"
#include "platform/nt/engine_objects.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/bandpaint.h"
#include "render/pdev.h"
#include "tests/render/render_support.h"

namespace {

PFN_DrvNextBand g_pfnNextBand;
std::vector<char>* g_page;
LONG g_cx, g_cy;

// Copies the band's K plane (bit plane or byte plane) into the page picture.
BOOL CapturingNextBand(SURFOBJ* pso, POINTL* pptl)
{
    PDEV* pdev = (PDEV*)pso->dhpdev;
    if ((pdev->flState & FS_RASTERPASS) && g_page) {
        const RECTL& b = pdev->rclBand;
        bool bytes = pdev->dm.dmExtra.Dithering == DITHER_DIFFUSION;
        for (LONG y = b.top; y < b.bottom && y < g_cy; y++)
            for (LONG x = b.left; x < b.right && x < g_cx; x++) {
                LONG line = y - b.top, pos = x - b.left;
                const BYTE* row = pdev->pjPlane[0] + (size_t)line * pdev->cjBandRow;
                bool ink = bytes ? row[pos] != 255 : (row[pos >> 3] & (0x80 >> (pos & 7))) != 0;
                if (ink && x >= 0 && y >= 0) (*g_page)[(size_t)y * g_cx + x] = 1;
            }
    }
    return g_pfnNextBand(pso, pptl);
}

DRIVERDEVMODE Record(const char16_t* model, const std::function<void(DRIVEREXTRA*)>& change)
{
    PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", model);
    DRIVERDEVMODE dm;
    SetDefaultDevMode(&dm, model, ppd);
    PpdDelete(ppd);
    dm.dmPublic.dmPaperSize = PAPER_APPLICATION;
    dm.dmPublic.dmPaperWidth = 700;
    dm.dmPublic.dmPaperLength = 900;
    dm.dmPublic.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    dm.dmExtra.Rotate = 0;
    if (change) change(&dm.dmExtra);
    return dm;
}

class BandStrokeTest : public testing::Test {
protected:
    void SetUp() override { hPpdSemaphore = nullptr; }
    void TearDown() override
    {
        for (KVENG_PATH* p : paths) KvEngReleasePath(p);
        for (KVENG_BRUSH* b : brushes) KvEngReleaseBrush(b);
        for (KVENG_CLIP* c : clips) KvEngReleaseClip(c);
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        g_page = nullptr;
    }
    // Enables the TIFF model (monochrome CAD bit planes) and starts a page.
    void Start(const std::function<void(DRIVEREXTRA*)>& change = nullptr)
    {
        KvLedgerResetAll();
        DRIVERDEVMODE dm = Record(u"Korvanta TIFF", change);
        ASSERT_TRUE(SetupPrinter(tp, u"Korvanta TIFF"));
        ASSERT_TRUE(EnableAll(tp, &dm.dmPublic));
        g_pfnNextBand = (PFN_DrvNextBand)tp.dev.apfn[INDEX_DrvNextBand];
        tp.dev.apfn[INDEX_DrvNextBand] = (PFN)CapturingNextBand;
        std::memset(Pdev(tp)->DitherMatrix, 127, sizeof Pdev(tp)->DitherMatrix);
        g_cx = Pdev(tp)->cxPageRaster;
        g_cy = Pdev(tp)->cyPageRaster;
        page.assign((size_t)g_cx * g_cy, 0);
        g_page = &page;
        ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
        ASSERT_TRUE(KvEngStartPage(&tp.dev));
    }
    void Finish()
    {
        ASSERT_TRUE(KvEngEndPage(&tp.dev));
        ASSERT_TRUE(KvEngEndDoc(&tp.dev, 0));
    }
    KVENG_PATH* Path(std::initializer_list<POINTL> pts, bool close = false)
    {
        KVENG_PATH* p = KvEngCreatePath();
        paths.push_back(p);
        bool first = true;
        for (POINTL pt : pts) {
            if (first)
                KvEngPathMoveTo(p, LTOFX(pt.x), LTOFX(pt.y));
            else
                KvEngPathLineTo(p, LTOFX(pt.x), LTOFX(pt.y));
            first = false;
        }
        if (close) KvEngPathClose(p);
        return p;
    }
    KVENG_BRUSH* Solid(ULONG rgb)
    {
        KVENG_BRUSH* b = KvEngCreateSolidBrush(rgb);
        brushes.push_back(b);
        return b;
    }
    bool Ink(LONG x, LONG y) const { return page[(size_t)y * g_cx + x] != 0; }
    size_t Count() const
    {
        size_t n = 0;
        for (char c : page) n += c != 0;
        return n;
    }
    TestPrinter tp{};
    std::vector<char> page;
    std::vector<KVENG_PATH*> paths;
    std::vector<KVENG_BRUSH*> brushes;
    std::vector<KVENG_CLIP*> clips;
};

TEST_F(BandStrokeTest, OneDotLinesLandOnTheirDots)
{
    Start();
    ASSERT_TRUE(
        KvEngStrokePath(&tp.dev, Path({{10, 10}, {14, 14}}), nullptr, nullptr, Solid(0), nullptr, nullptr, 0x0D0D));
    ASSERT_TRUE(
        KvEngStrokePath(&tp.dev, Path({{30, 10}, {34, 12}}), nullptr, nullptr, Solid(0), nullptr, nullptr, 0x0D0D));
    Finish();
    for (POINTL p : {POINTL{10, 10}, POINTL{11, 11}, POINTL{12, 12}, POINTL{13, 13}, POINTL{14, 14}, POINTL{30, 10},
                     POINTL{31, 10}, POINTL{32, 11}, POINTL{33, 11}, POINTL{34, 12}})
        EXPECT_TRUE(Ink(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(Count(), 10u);
}

TEST_F(BandStrokeTest, MonochromeWithoutHalftoneMakesGreyBlackAndKeepsWhite)
{
    Start([](DRIVEREXTRA* x) { x->OptionFlags &= ~OF_Halftone; });
    ASSERT_TRUE(KvEngStrokePath(&tp.dev, Path({{10, 20}, {200, 20}}), nullptr, nullptr, Solid(0xE0E0E0), nullptr,
                                nullptr, 0x0D0D));
    ASSERT_TRUE(KvEngStrokePath(&tp.dev, Path({{10, 40}, {200, 40}}), nullptr, nullptr, Solid(0x000000), nullptr,
                                nullptr, 0x0D0D));
    ASSERT_TRUE(KvEngStrokePath(&tp.dev, Path({{100, 10}, {100, 60}}), nullptr, nullptr, Solid(0xFFFFFF), nullptr,
                                nullptr, 0x0D0D));
    Finish();
    for (LONG x = 10; x <= 200; x++) {
        EXPECT_EQ(Ink(x, 20), x != 100) << x;
        EXPECT_EQ(Ink(x, 40), x != 100) << x;
    }
}

TEST_F(BandStrokeTest, WideStrokesAcrossBandsAndAWideLineDoubling)
{
    Start([](DRIVEREXTRA* x) { x->OptionFlags |= OF_WideLine; });
    KVENG_LINEATTRS wide;
    KvEngLineAttrsInit(&wide, KVENG_PEN_SOLID, 8);
    ASSERT_TRUE(KvEngStrokePath(&tp.dev, Path({{20, 30}, {20, Pdev(tp)->cyPageRaster - 30}}), nullptr, nullptr,
                                Solid(0), nullptr, &wide.la, 0x0D0D));
    ASSERT_TRUE(
        KvEngStrokePath(&tp.dev, Path({{100, 50}, {109, 50}}), nullptr, nullptr, Solid(0), nullptr, nullptr, 0x0D0D));
    Finish();
    // The 8-dot stroke covers columns 16 to 23 on every row between its ends, in every band.
    for (LONG y = 40; y < g_cy - 40; y += 7) {
        for (LONG x = 16; x <= 23; x++) EXPECT_TRUE(Ink(x, y)) << x << "," << y;
        EXPECT_FALSE(Ink(14, y));
        EXPECT_FALSE(Ink(25, y));
    }
    for (LONG x = 100; x <= 109; x++) {
        EXPECT_TRUE(Ink(x, 50));
        EXPECT_TRUE(Ink(x, 51));
        EXPECT_FALSE(Ink(x, 52));
    }
}

TEST_F(BandStrokeTest, ClipBoundsCutTheStrokeAndFarPointsStayOff)
{
    Start();
    RECTL r = {50, 0, 150, 400};
    KVENG_CLIP* clip = KvEngCreateClip(&r, 1);
    clips.push_back(clip);
    ASSERT_TRUE(
        KvEngStrokePath(&tp.dev, Path({{10, 30}, {300, 30}}), clip, nullptr, Solid(0), nullptr, nullptr, 0x0D0D));
    ASSERT_TRUE(KvEngStrokePath(&tp.dev, Path({{-100000000, 60}, {100000000, 60}}), nullptr, nullptr, Solid(0), nullptr,
                                nullptr, 0x0D0D));
    Finish();
    EXPECT_FALSE(Ink(49, 30));
    EXPECT_TRUE(Ink(50, 30));
    EXPECT_TRUE(Ink(149, 30));
    EXPECT_FALSE(Ink(151, 30));
    EXPECT_TRUE(Ink(0, 60));
    EXPECT_TRUE(Ink(g_cx - 1, 60));
}

}  // namespace

namespace {

TEST(BandPaint, Rop4ToTheOperationPair)
{
    struct Case {
        ROP4 rop;
        ULONG op;
    } cases[] = {{0x0000, 1},
                 {0x00AA, 1},
                 {0xFFFF, 16},
                 {0xFFAA, 16},
                 {0x8888, 19},
                 {0xA0A0, 19},
                 {0xEEEE, 20},
                 {0xFAFA, 20},
                 {0x5A5A, 21},
                 {0xAAF0, 13 | (11 << 8)},
                 {0xF0AA, 11 | (13 << 8)},
                 {0xCCCC, 13 | (13 << 8)},
                 {0xF0F0, 13 | (13 << 8)}};
    for (const Case& c : cases) EXPECT_EQ(PatRop(c.rop), c.op) << std::hex << c.rop;
}

TEST_F(BandStrokeTest, PaintFillsTheClipRectanglesAndRefusesAPathClip)
{
    Start();
    RECTL r[2] = {{50, 40, 80, 60}, {100, 40, 101, 60}};
    KVENG_CLIP* clip = KvEngCreateClip(r, 2);
    clips.push_back(clip);
    ASSERT_TRUE(KvEngPaint(&tp.dev, clip, Solid(0), nullptr, 0x0D0D));
    CLIPOBJ pathClip = {};
    pathClip.iMode = TC_PATHOBJ;
    BRUSHOBJ bo = {};
    bo.iSolidColor = 0;
    EXPECT_FALSE(PaintRasterrize(Pdev(tp), &pathClip, &bo, nullptr, 0x0D0D));
    Finish();
    size_t n = 0;
    for (LONG y = 0; y < g_cy; y++)
        for (LONG x = 0; x < g_cx; x++) {
            bool in = (x >= 50 && x < 80 && y >= 40 && y < 60) || (x == 100 && y >= 40 && y < 60);
            EXPECT_EQ(Ink(x, y), in) << x << "," << y;
            n += in;
            if (Ink(x, y) != in) return;
        }
    EXPECT_EQ(Count(), n);
}

TEST_F(BandStrokeTest, ScaledRectangleOfNoWidthKeepsOneColumn)
{
    Start([](DRIVEREXTRA* x) { x->Scale = 50; });
    ASSERT_EQ(Pdev(tp)->RasterScale, 50);
    RECTL r[2] = {{101, 40, 102, 60}, {200, 40, 240, 60}};
    KVENG_CLIP* clip = KvEngCreateClip(r, 2);
    clips.push_back(clip);
    ASSERT_TRUE(KvEngPaint(&tp.dev, clip, Solid(0), nullptr, 0x0D0D));
    Finish();
    for (LONG y = 20; y < 30; y++) {
        EXPECT_TRUE(Ink(50, y)) << y;
        EXPECT_FALSE(Ink(49, y));
        EXPECT_FALSE(Ink(51, y));
        EXPECT_TRUE(Ink(100, y));
        EXPECT_TRUE(Ink(119, y));
        EXPECT_FALSE(Ink(120, y));
    }
}

}  // namespace

namespace {

TEST_F(BandStrokeTest, GeometricJoinsAndCapsReachTheOutliner)
{
    Start();
    struct Case {
        LONG x;
        ULONG join, cap;
    } cases[] = {{100, JOIN_MITER, ENDCAP_BUTT}, {300, JOIN_BEVEL, ENDCAP_SQUARE}};
    for (const Case& c : cases) {
        KVENG_LINEATTRS la;
        KvEngLineAttrsInit(&la, KVENG_PEN_SOLID, 20);
        ASSERT_TRUE(la.la.fl & LA_GEOMETRIC);
        la.la.iJoin = c.join;
        la.la.iEndCap = c.cap;
        la.la.eMiterLimit = 10.0f;
        ASSERT_TRUE(KvEngStrokePath(&tp.dev, Path({{c.x, 100}, {c.x + 100, 100}, {c.x + 100, 200}}), nullptr, nullptr,
                                    Solid(0), nullptr, &la.la, 0x0D0D));
    }
    Finish();
    // The miter's sharp outer corner and the bevel's cut one; a butt end stops at the point, a square one goes on.
    EXPECT_TRUE(Ink(208, 92));
    EXPECT_FALSE(Ink(408, 92));
    EXPECT_FALSE(Ink(95, 100));
    EXPECT_TRUE(Ink(295, 100));
}

}  // namespace
