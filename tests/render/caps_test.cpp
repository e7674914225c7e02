// Device capabilities and information reported at enable, the stored
// halftone set-up, buffer sizes the engine offers, and the raster resolution
// and scale of the device record.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/defaults.h"
#include "lib/ppdobj.h"
#include "platform/ledger.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/spooler.h"
#include "render/driver.h"
#include "render/entries.h"
#include "render/halftone.h"
#include "tests/render/render_support.h"

namespace {

class CapsTest : public testing::Test {
protected:
    void SetUp() override { hPpdSemaphore = nullptr; }
    void TearDown() override
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
    }
    void Fresh()
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        KvLedgerResetAll();
        tp = TestPrinter{};
    }
    TestPrinter tp{};
};

DRIVERDEVMODE Defaults(int row)
{
    std::u16string name = ModelName(row);
    PPDDATA* ppd = PpdCreate(u"C:\\KVRD.PPD", name.c_str());
    DRIVERDEVMODE dm;
    SetDefaultDevMode(&dm, name.c_str(), ppd);
    PpdDelete(ppd);
    return dm;
}

TEST_F(CapsTest, CapabilitiesOfAPenPlotter)
{
    ASSERT_TRUE(SetupPrinter(tp, ModelName(0).c_str()));
    ASSERT_TRUE(EnableAll(tp));
    const GDIINFO& gi = tp.dev.gdiinfo;
    const PDEV* p = Pdev(tp);
    ASSERT_EQ(p->lResolution, 254);
    LONG w = p->rclPrintable.right - p->rclPrintable.left, h = p->rclPrintable.bottom - p->rclPrintable.top;
    EXPECT_EQ(gi.ulVersion, 0x70Cu);
    EXPECT_EQ(gi.ulTechnology, (ULONG)DT_PLOTTER);
    EXPECT_EQ(gi.ulHorzSize, (ULONG)w / 10);
    EXPECT_EQ(gi.ulHorzRes, (ULONG)(w * 254 + 253) / 254);  // one dot more than the surface when not whole
    EXPECT_EQ(gi.ulVertRes, (ULONG)(h * 254 + 253) / 254);
    EXPECT_EQ(gi.cBitsPixel, 4u);  // CAD use
    EXPECT_EQ(gi.ulNumColors, 255u);
    EXPECT_EQ(gi.flTextCaps, 0x1E1Fu);
    EXPECT_EQ(gi.ulAspectXY, 359u);
    EXPECT_EQ(gi.denStyleStep, 10);
    EXPECT_EQ(gi.ptlPhysOffset.x, p->rclPrintable.left);
    EXPECT_EQ(gi.ptlPhysOffset.y, p->sizlPaper.cy - p->rclPrintable.bottom);
    EXPECT_EQ(gi.szlPhysSize.cx, p->sizlPaper.cx);
    EXPECT_EQ(gi.ciDevice.Red.x, 6380);
    EXPECT_EQ(gi.ciDevice.Blue.y, 932);
    EXPECT_EQ(gi.ciDevice.MagentaInYellowDye, 10000);
    EXPECT_EQ(gi.ulHTPatternSize, 5u);
    EXPECT_EQ(gi.ulHTOutputFormat, (ULONG)HT_FORMAT_4BPP);
    EXPECT_EQ(gi.flHTFlags, (ULONG)HT_FLAG_HAS_BLACK_DYE);
    EXPECT_EQ(gi.ulPrimaryOrder, (ULONG)PRIMARY_ORDER_CBA);
    const DEVINFO& di = tp.dev.devinfo;
    EXPECT_EQ(di.lfDefaultFont.lfHeight, 35);
    EXPECT_EQ(di.lfDefaultFont.lfPitchAndFamily, 0x31);
    EXPECT_EQ(std::u16string(di.lfAnsiVarFont.lfFaceName), u"Helvetica");
    EXPECT_EQ(di.lfAnsiVarFont.lfPitchAndFamily, 0x22);
    EXPECT_EQ(std::u16string(di.lfAnsiFixFont.lfFaceName), u"Courier");
    EXPECT_EQ(di.iDitherFormat, (ULONG)BMF_24BPP);
}

TEST_F(CapsTest, GraphicsCapabilitiesByModel)
{
    struct Case {
        int row;
        ULONG caps;
        ULONG technology;
    } cases[] = {{0, 0x0E, DT_PLOTTER}, {1, 0x1E, DT_RASPRINTER}, {9, 0x0F, DT_PLOTTER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Fresh();
        ASSERT_TRUE(SetupPrinter(tp, ModelName(c.row).c_str()));
        ASSERT_TRUE(EnableAll(tp));
        EXPECT_EQ(tp.dev.devinfo.flGraphicsCaps, c.caps);
        EXPECT_EQ(tp.dev.gdiinfo.ulTechnology, c.technology);
    }
}

TEST_F(CapsTest, StoredHalftoneSetupIsUsedOnlyWhenWhole)
{
    struct Case {
        DWORD size, patsize;
        ULONG expectPat, expectPels;
    } cases[] = {{132, 9, 9, 300}, {132, 20, 5, 300}, {131, 9, 5, 0}, {133, 9, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Fresh();
        ASSERT_TRUE(SetupPrinter(tp, ModelName(0).c_str()));
        BYTE blob[200] = {};
        DEVHTINFO ht{};
        ht.HTPatternSize = c.patsize;
        ht.DevPelsDPI = 300;
        ht.ColorInfo.Red.x = 1234;
        std::memcpy(blob, &ht, sizeof ht);
        ASSERT_TRUE(KvSpoolerSetValue(tp.name.c_str(), u"CurDevHTInfo", REG_BINARY, blob, c.size));
        ASSERT_TRUE(EnableAll(tp));
        EXPECT_EQ(tp.dev.gdiinfo.ulHTPatternSize, c.expectPat);
        EXPECT_EQ(tp.dev.gdiinfo.ulDevicePelsDPI, c.expectPels);
        EXPECT_EQ(tp.dev.gdiinfo.ciDevice.Red.x, c.expectPels ? 1234 : 6380);
    }
}

TEST_F(CapsTest, NothingIsWrittenPastTheSizesTheEngineGives)
{
    ASSERT_TRUE(SetupPrinter(tp, ModelName(0).c_str()));
    DRVENABLEDATA ded;
    ASSERT_TRUE(DrvEnableDriver(0x20000, sizeof ded, &ded));
    HDEV hdev = (HDEV)&tp.dev;
    struct Case {
        ULONG cjCaps, cjDevInfo;
    } cases[] = {{400, sizeof(DEVINFO) + 64}, {100, 8}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cjCaps);
        BYTE caps[512], info[sizeof(DEVINFO) + 64];
        std::memset(caps, 0xCD, sizeof caps);
        std::memset(info, 0xCD, sizeof info);
        HSURF pat[HS_DDI_MAX];
        DHPDEV dh = DrvEnablePDEV(nullptr, (LPWSTR)u"", HS_DDI_MAX, pat, c.cjCaps, (ULONG*)caps, c.cjDevInfo,
                                  (DEVINFO*)info, hdev, (LPWSTR)tp.name.c_str(), tp.hPrinter);
        ASSERT_NE(dh, nullptr);
        ULONG capsWritten = c.cjCaps < 264 ? c.cjCaps : 264;
        ULONG infoWritten = c.cjDevInfo < sizeof(DEVINFO) ? c.cjDevInfo : sizeof(DEVINFO);
        for (ULONG i = capsWritten; i < sizeof caps; i++) ASSERT_EQ(caps[i], 0xCD) << i;
        for (ULONG i = infoWritten; i < sizeof info; i++) ASSERT_EQ(info[i], 0xCD) << i;
        if (capsWritten) {
            EXPECT_NE(caps[0], 0xCD);
        }
        DrvDisablePDEV(dh);
    }
}

TEST_F(CapsTest, RasterResolutionAndScale)
{
    struct Case {
        const char* what;
        int row;
        WORD quality, scale, rasterRes;
        SHORT dpi, rasterScale;
        BOOL surface;
    } cases[] = {
        {"family 16 quality 3 at 360 dpi", 45, 3, 100, 0, 720, 200, TRUE},
        {"family 16 quality 3, scale 50", 45, 3, 50, 0, 720, 100, TRUE},
        {"vector only keeps resolution and scale", 0, 4, 150, 0, 254, 150, TRUE},
        {"a scale beyond 16 bits refuses the surface", 45, 3, 20000, 0, 720, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        DRIVERDEVMODE dm = Defaults(c.row);
        dm.dmExtra.PrintQuality = c.quality;
        dm.dmExtra.Scale = c.scale;
        if (c.rasterRes) dm.dmExtra.RasterResolution = c.rasterRes;
        ASSERT_TRUE(SetupPrinter(tp, ModelName(c.row).c_str()));
        ASSERT_TRUE(KvEngEnableDriver(&tp.dev, DrvEnableDriver));
        ASSERT_TRUE(KvEngEnablePDEV(&tp.dev, &dm.dmPublic, (LPWSTR)tp.name.c_str(), tp.hPrinter));
        ASSERT_TRUE(KvEngCompletePDEV(&tp.dev));
        EXPECT_EQ(Pdev(tp)->RasterDpi, c.dpi);
        EXPECT_EQ(Pdev(tp)->RasterScale, c.rasterScale);
        EngSetLastError(0);
        EXPECT_EQ(KvEngEnableSurface(&tp.dev), c.surface);
        if (!c.surface) {
            EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_PARAMETER);
        }
    }
}

TEST(HalftoneTest, PatternSizeByTheSmallerResolution)
{
    struct Case {
        ULONG x, y;
        BOOL smaller;
        ULONG size;
    } cases[] = {{600, 300, FALSE, 5}, {1200, 1200, TRUE, 9}, {2400, 2400, FALSE, 15}, {1800, 5000, FALSE, 13},
                 {900, 900, FALSE, 9},  {400, 400, FALSE, 7},   {179, 600, FALSE, 3},    {180, 180, TRUE, 3}};
    for (const Case& c : cases) EXPECT_EQ(PickDefaultHTPatSize(c.x, c.y, c.smaller), c.size) << c.x << "x" << c.y;
}

}  // namespace
