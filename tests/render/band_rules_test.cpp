// The band painters' rules on an enabled monochrome CAD printer whose band is
// swapped for a small one with guard bytes around it: a hatch through
// PatRasterrize with the ROP4 0xAAF0 leaves the band between its lines; a
// pattern brush of dark blue on light yellow in monochrome fills the yellow
// white and the blue black; a cosmetic engine style at 600 dpi counts 24 dots
// a unit; at RasterScale 32,767 and with styles of no length nothing lands
// outside the band or the clip.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "platform/nt/engine_objects.h"
#include "render/bandpaint.h"
#include "render/bandstroke.h"
#include "render/driver.h"
#include "render/pdev.h"
#include "tests/render/raster/band_rig.h"
#include "tests/render/render_support.h"

namespace {

#define RULES_STYLE_REACH 100  // the style window's reach beyond the swapped band

class BandRulesTest : public testing::Test {
protected:
    void SetUp() override { hPpdSemaphore = nullptr; }
    void TearDown() override
    {
        if (pdev && swapped) {
            pdev->pjPlane[0] = saved.plane;
            pdev->cxBand = saved.cx, pdev->cyBand = saved.cy;
            pdev->cjBandRow = saved.cjRow, pdev->cjPlane = saved.cjPlane;
            pdev->rclBand = saved.band, pdev->rclStyleBand = saved.style;
        }
        if (pdev) {
            KvEngEndPage(&tp.dev);
            KvEngEndDoc(&tp.dev, 0);
        }
        for (KVENG_PATH* p : paths) KvEngReleasePath(p);
        for (KVENG_BRUSH* b : brushes) KvEngReleaseBrush(b);
        for (KVENG_CLIP* c : clips) KvEngReleaseClip(c);
        for (KVENG_BITMAP* b : bitmaps) KvEngReleaseBitmap(b);
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
    }
    // Enables the TIFF model (monochrome CAD bit planes) with the record changed, and opens a page.
    void Start(const std::function<void(DRIVERDEVMODE*)>& change = nullptr)
    {
        KvLedgerResetAll();
        const char16_t* model = u"Korvanta TIFF";
        PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", model);
        DRIVERDEVMODE dm;
        SetDefaultDevMode(&dm, model, ppd);
        PpdDelete(ppd);
        dm.dmPublic.dmPaperSize = PAPER_APPLICATION;
        dm.dmPublic.dmPaperWidth = 700;
        dm.dmPublic.dmPaperLength = 900;
        dm.dmPublic.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        if (change) change(&dm);
        ASSERT_TRUE(SetupPrinter(tp, model));
        ASSERT_TRUE(EnableAll(tp, &dm.dmPublic));
        ASSERT_TRUE(KvEngStartDoc(&tp.dev, (LPWSTR)u"doc", 1));
        ASSERT_TRUE(KvEngStartPage(&tp.dev));
        pdev = Pdev(tp);
        ASSERT_EQ(pdev->cPlanes, 1);
        ASSERT_NE(pdev->dm.dmExtra.Dithering, DITHER_DIFFUSION);
        std::memset(pdev->DitherMatrix, 127, sizeof pdev->DitherMatrix);
    }
    // The band becomes cx x cy bit-plane dots at page dots (left, top), with guard bytes around it.
    void SwapBand(LONG left, LONG top, LONG cx, LONG cy)
    {
        if (!swapped)
            saved = {pdev->pjPlane[0], pdev->cxBand,  pdev->cyBand,      pdev->cjBandRow,
                     pdev->cjPlane,    pdev->rclBand, pdev->rclStyleBand};
        swapped = true;
        RigPlanes(&rig, cx, cy, 1, false);
        pdev->pjPlane[0] = rig.t.pjPlane[0];
        pdev->cxBand = cx, pdev->cyBand = cy;
        pdev->cjBandRow = rig.t.cjRow, pdev->cjPlane = rig.t.cjRow * cy;
        pdev->rclBand = {left, top, left + cx, top + cy};
        pdev->rclStyleBand = {-RULES_STYLE_REACH, -RULES_STYLE_REACH, cx + RULES_STYLE_REACH, cy + RULES_STYLE_REACH};
    }
    KVENG_PATH* Path(std::initializer_list<POINTL> pts)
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
        return p;
    }
    KVENG_BRUSH* Brush(KVENG_BRUSH* b)
    {
        brushes.push_back(b);
        KvEngBrushSetDevice(b, &tp.dev);
        return b;
    }
    KVENG_CLIP* Clip(RECTL r)
    {
        KVENG_CLIP* c = KvEngCreateClip(&r, 1);
        clips.push_back(c);
        return c;
    }
    // Fills the band with a bit pattern (every byte b).
    void Paint(BYTE b) { std::memset(rig.t.pjPlane[0], b, (size_t)rig.t.cjRow * rig.t.cy); }
    BYTE Byte(LONG x8, LONG y) const { return rig.t.pjPlane[0][(size_t)y * rig.t.cjRow + x8]; }

    struct Saved {
        BYTE* plane;
        LONG cx, cy, cjRow, cjPlane;
        RECTL band, style;
    };
    TestPrinter tp{};
    PDEV* pdev = nullptr;
    BandRig rig;
    Saved saved{};
    bool swapped = false;
    std::vector<KVENG_PATH*> paths;
    std::vector<KVENG_BRUSH*> brushes;
    std::vector<KVENG_CLIP*> clips;
    std::vector<KVENG_BITMAP*> bitmaps;
};

TEST_F(BandRulesTest, HatchThroughPatRasterrizeWithAAF0LeavesTheBandBetweenItsLines)
{
    Start();
    struct Case {
        ROP4 rop;
        BYTE between;  // what the band holds between the hatch lines afterwards
    } cases[] = {{0xAAF0, 0x55}, {0xF0F0, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rop);
        SwapBand(200, 100, 64, 32);
        Paint(0x55);
        KVENG_BRUSH* b = Brush(KvEngCreateHatchBrush(HS_HORIZONTAL, 0x000000, 0xFFFFFF));
        RECTL dest = {208, 100, 248, 132};  // band columns 8 to 47, every row
        ASSERT_TRUE(PatRasterrize(pdev, nullptr, nullptr, &dest, &b->bo, nullptr, nullptr, c.rop));
        int lines = 0, between = 0;
        for (LONG y = 0; y < 32; y++) {
            BYTE first = Byte(1, y);
            EXPECT_EQ(Byte(0, y), 0x55) << "left of the destination, row " << y;
            EXPECT_EQ(Byte(6, y), 0x55) << "right of it, row " << y;
            for (LONG x8 = 1; x8 < 6; x8++) EXPECT_EQ(Byte(x8, y), first) << "row " << y;
            if (first == 0xFF) {
                lines++;
            } else {
                EXPECT_EQ(first, c.between) << "row " << y;
                between++;
            }
        }
        EXPECT_GE(lines, 2);
        EXPECT_GE(between, 16);
        EXPECT_TRUE(RigGuardsIntact(&rig));
    }
}

TEST_F(BandRulesTest, DarkBlueOnLightYellowInMonochromeFillsYellowWhiteAndBlueBlack)
{
    Start([](DRIVERDEVMODE* dm) { dm->dmExtra.OptionFlags &= ~OF_Halftone; });
    ASSERT_NE(pdev->dm.dmExtra.PrintMethod, 0);
    // 8 x 8: the left half of every row set (blue), the right half clear (yellow).
    BYTE bits[8 * 4] = {};
    for (int r = 0; r < 8; r++) bits[r * 4] = 0xF0;
    KVENG_BITMAP* pbm = KvEngCreateBitmap(BMF_1BPP, 8, 8, TRUE, bits, sizeof bits);
    bitmaps.push_back(pbm);
    const ULONG colours[2] = {0xFFFFE0, 0x00008B};  // 0 bits light yellow, 1 bits dark blue
    for (bool swapColours : {false, true}) {
        SCOPED_TRACE(swapColours ? "blue on the clear bits" : "blue on the set bits");
        const ULONG pair[2] = {colours[swapColours ? 1 : 0], colours[swapColours ? 0 : 1]};
        KVENG_BRUSH* b = Brush(KvEngCreatePatternBrush(pbm, pair, 2));
        SwapBand(0, 0, 64, 16);
        ASSERT_TRUE(PaintRasterrize(pdev, &Clip({0, 0, 64, 16})->co, &b->bo, nullptr, 0x0D0D));
        for (LONG y = 0; y < 16; y++)
            for (LONG x8 = 0; x8 < 8; x8++) EXPECT_EQ(Byte(x8, y), swapColours ? 0x0F : 0xF0) << x8 << "," << y;
        EXPECT_TRUE(RigGuardsIntact(&rig));
    }
}

TEST_F(BandRulesTest, CosmeticEngineStyleAt600DpiCountsTwentyFourDotsAUnit)
{
    Start([](DRIVERDEVMODE* dm) {
        dm->dmPublic.dmPrintQuality = 600;
        dm->dmPublic.dmFields |= DM_PRINTQUALITY;
    });
    ASSERT_EQ(pdev->dm.dmPublic.dmPrintQuality, 600);
    SwapBand(0, 0, 256, 16);
    // Ten entries of one unit (a style of the engine's own, not a device line type).
    KVENG_LINEATTRS la;
    KvEngLineAttrsInit(&la, KVENG_PEN_SOLID, 1);
    la.la.fl |= LA_STYLED;
    la.la.cstyle = 10;
    la.la.pstyle = la.aStyle;
    for (int i = 0; i < 10; i++) la.aStyle[i].l = 1;
    KVENG_PATH* p = Path({{0, 8}, {239, 8}});
    ASSERT_TRUE(OutputRasterrize(pdev, nullptr, &p->po, nullptr, nullptr, &la.la, nullptr, nullptr, 0));
    EXPECT_EQ(RigRow(&rig, 8), "0-24 48-72 96-120 144-168 192-216");
    EXPECT_TRUE(RigGuardsIntact(&rig));
}

TEST_F(BandRulesTest, LargestRasterScaleAndStylesOfNoLengthStayInTheBandAndTheClip)
{
    Start([](DRIVERDEVMODE* dm) { dm->dmExtra.Scale = 32767; });
    ASSERT_EQ(pdev->RasterScale, 32767);
    // Job point (61, 61) lands on page dot 61 x 32767 / 100 = 19987; the band holds it at (27, 27).
    const LONG at = 61 * 32767 / 100, left = at - 27, top = at - 27;
    const LONG far = (1 << 27) - 1;
    struct Case {
        const char* what;
        std::vector<POINTL> pts;
        LONG width;
        int styleEntries;  // a style of this many entries of length 0 (0: solid)
        bool geometric;
    } cases[] = {
        {"one dot, far ends", {{-far, 61}, {far, 61}}, 1, 0, false},
        {"three dots, far ends", {{-far, 61}, {far, 61}}, 3, 0, false},
        {"outlined, far ends", {{-far, 61}, {far, 61}}, 12, 0, false},
        {"one dot across the band", {{60, 60}, {62, 62}}, 1, 0, false},
        {"cosmetic style of no length", {{-far, 61}, {far, 61}}, 1, 10, false},
        {"geometric style of no length", {{-far, 61}, {far, 61}}, 8, 10, true},
    };
    // The clip (page dots) takes band columns 16 to 47.
    RECTL clip = {left + 16, top - 50, left + 48, top + 100};
    for (const Case& c : cases) {
        for (bool clipped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (clipped ? ", clipped" : ""));
            SwapBand(left, top, 64, 48);
            KVENG_PATH* p = KvEngCreatePath();
            paths.push_back(p);
            KvEngPathMoveTo(p, LTOFX(c.pts[0].x), LTOFX(c.pts[0].y));
            KvEngPathLineTo(p, LTOFX(c.pts[1].x), LTOFX(c.pts[1].y));
            KVENG_LINEATTRS la;
            KvEngLineAttrsInit(&la, KVENG_PEN_SOLID, c.width);
            ASSERT_EQ((la.la.fl & LA_GEOMETRIC) != 0, c.width > 1);
            if (c.styleEntries) {
                la.la.fl |= LA_STYLED;
                la.la.cstyle = (ULONG)c.styleEntries;
                la.la.pstyle = la.aStyle;
                for (int i = 0; i < c.styleEntries; i++) {
                    if (c.geometric)
                        la.aStyle[i].e = 0.0f;
                    else
                        la.aStyle[i].l = 0;
                }
            }
            ASSERT_TRUE(OutputRasterrize(pdev, nullptr, &p->po, nullptr, nullptr, &la.la, clipped ? &clip : nullptr,
                                         clipped ? &clip : nullptr, 0));
            EXPECT_TRUE(RigGuardsIntact(&rig));
            size_t ink = 0;
            for (LONG y = 0; y < 48; y++)
                for (LONG x = 0; x < 64; x++) {
                    if (!RigInk(&rig, x, y)) continue;
                    ink++;
                    if (clipped) {
                        EXPECT_TRUE(x >= 16 && x < 48) << x << "," << y;
                    }
                }
            EXPECT_GT(ink, 0u);
            // Horizontal strokes, solid styles included, cover their centre row wherever it is not clipped away.
            if (c.pts[0].y == c.pts[1].y) {
                for (LONG x = clipped ? 16 : 0; x < (clipped ? 48 : 64); x++) {
                    EXPECT_TRUE(RigInk(&rig, x, 27)) << x;
                }
            }
        }
    }
    // A painted rectangle at the same scale: its part inside the band, nothing more.
    SwapBand(left, top, 64, 48);
    KVENG_BRUSH* b = Brush(KvEngCreateSolidBrush(0));
    ASSERT_TRUE(PaintRasterrize(pdev, &Clip({61, 61, 62, 62})->co, &b->bo, nullptr, 0x0D0D));
    EXPECT_TRUE(RigGuardsIntact(&rig));
    for (LONG y = 0; y < 48; y++) EXPECT_EQ(RigRow(&rig, y), y >= 27 ? "27-63" : "") << y;
}

TEST_F(BandRulesTest, MonochromeWithoutHalftoneMakesSolidAndHatchColoursBlackOrWhite)
{
    Start([](DRIVERDEVMODE* dm) { dm->dmExtra.OptionFlags &= ~OF_Halftone; });
    struct Case {
        const char* what;
        ULONG hatch;  // HS_* + 1, 0 for a solid brush
        ULONG fore, back;
        BYTE before;
        BYTE line, between;  // the band bytes afterwards on a hatch line and between the lines (solid: both)
    } cases[] = {
        {"light grey solid", 0, 0xE0E0E0, 0, 0x00, 0xFF, 0xFF},
        {"white solid over ink", 0, 0xFFFFFF, 0, 0xFF, 0x00, 0x00},
        {"light grey hatch on dark grey", HS_HORIZONTAL + 1, 0xE0E0E0, 0x202020, 0xFF, 0xFF, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwapBand(0, 0, 64, 32);
        Paint(c.before);
        KVENG_BRUSH* b =
            Brush(c.hatch ? KvEngCreateHatchBrush(c.hatch - 1, c.fore, c.back) : KvEngCreateSolidBrush(c.fore));
        ASSERT_TRUE(PaintRasterrize(pdev, &Clip({0, 0, 64, 32})->co, &b->bo, nullptr, 0x0D0D));
        int lines = 0;
        for (LONG y = 0; y < 32; y++) {
            BYTE want = Byte(0, y) == c.line ? c.line : c.between;
            lines += Byte(0, y) == c.line && c.line != c.between;
            for (LONG x8 = 0; x8 < 8; x8++) EXPECT_EQ(Byte(x8, y), want) << x8 << "," << y;
        }
        if (c.hatch) {
            EXPECT_GE(lines, 2);
            EXPECT_LE(lines, 16);
        }
        EXPECT_TRUE(RigGuardsIntact(&rig));
    }
}

}  // namespace
