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

// Each test enables its printer through tp, and TearDown releases it and the driver globals.
// Googletest runs TearDown after a failed ASSERT too, so an early exit leaves nothing for the next
// test to trip over.
class CapsTest : public testing::Test {
protected:
    void SetUp() override { hPpdSemaphore = nullptr; }
    void TearDown() override
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
    }
    // Lets one test walk a table of cases, each from a clean start. The printer goes before the
    // driver globals, in the same order as TearDown, and tp is blanked last so that no handle of
    // the previous case is used again.
    void Fresh()
    {
        TeardownPrinter(tp);
        ReleaseDriverGlobals();
        KvLedgerResetAll();
        tp = TestPrinter{};
    }
    TestPrinter tp{};
};

// The PPD record lives only for this call: it supplies the defaults, and the finished devmode is
// returned by value. Tests change fields of the result before they pass it to the enable calls.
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
    // At 254 dpi a dot is exactly 0.1 mm, the unit of the printable area. The expectations on
    // offsets and paper size below compare raw record values for that reason, and would need a
    // conversion at another resolution.
    ASSERT_EQ(p->lResolution, 254);
    LONG w = p->rclPrintable.right - p->rclPrintable.left, h = p->rclPrintable.bottom - p->rclPrintable.top;
    EXPECT_EQ(gi.ulVersion, 0x70Cu);
    EXPECT_EQ(gi.ulTechnology, (ULONG)DT_PLOTTER);
    EXPECT_EQ(gi.ulHorzSize, (ULONG)w / 10);
    // Adding 253 before the division rounds up. At this resolution the product is always a
    // multiple of 254, so nothing is gained: a width of 2000 gives 508253 / 254 = 2000.
    EXPECT_EQ(gi.ulHorzRes, (ULONG)(w * 254 + 253) / 254);  // one dot more than the surface when not whole
    EXPECT_EQ(gi.ulVertRes, (ULONG)(h * 254 + 253) / 254);
    EXPECT_EQ(gi.cBitsPixel, 4u);  // CAD use
    EXPECT_EQ(gi.ulNumColors, 255u);
    EXPECT_EQ(gi.flTextCaps, 0x1E1Fu);
    // The diagonal of 254 by 254 dots: 254 x 1.4142 = 359.2, cut to 359.
    EXPECT_EQ(gi.ulAspectXY, 359u);
    EXPECT_EQ(gi.denStyleStep, 10);
    EXPECT_EQ(gi.ptlPhysOffset.x, p->rclPrintable.left);
    // The bottom member is the larger y of the printable area, so its distance from the paper
    // height is the margin reported as the y offset.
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
    // Ten points at 72 to the inch, with half a divisor added before dividing: (10 x 254 + 36) /
    // 72 = 2576 / 72, cut to 35.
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
    // The capabilities are filled in while the device is enabled, so each model needs a complete
    // new set-up and not just another look at the record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Fresh();
        ASSERT_TRUE(SetupPrinter(tp, ModelName(c.row).c_str()));
        ASSERT_TRUE(EnableAll(tp));
        EXPECT_EQ(tp.dev.devinfo.flGraphicsCaps, c.caps);
        EXPECT_EQ(tp.dev.gdiinfo.ulTechnology, c.technology);
    }
}

// The stored value counts only at exactly 132 bytes; one byte less or more and all of it is
// ignored, leaving the built-in colours and a pels value of 0. Within a value of the right size
// the pattern size is judged separately: 20 falls back to 5, while the stored 300 and the stored
// red still apply.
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
        // Stored before EnableAll, because the values checked below are settled during enabling.
        // The blob is longer than any size in the table, so storing 133 bytes stays inside the
        // array.
        ASSERT_TRUE(KvSpoolerSetValue(tp.name.c_str(), u"CurDevHTInfo", REG_BINARY, blob, c.size));
        ASSERT_TRUE(EnableAll(tp));
        EXPECT_EQ(tp.dev.gdiinfo.ulHTPatternSize, c.expectPat);
        EXPECT_EQ(tp.dev.gdiinfo.ulDevicePelsDPI, c.expectPels);
        // expectPels doubles as the sign that the stored value was taken: 300 goes with the stored
        // red of 1234, 0 with the default 6380.
        EXPECT_EQ(tp.dev.gdiinfo.ciDevice.Red.x, c.expectPels ? 1234 : 6380);
    }
}

// DrvEnablePDEV is called directly here so that the test can choose the two buffer sizes itself:
// one larger than the driver fills, one that cuts both structures short, and one of zero.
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
        // Both buffers are filled with a marker byte, so any byte the driver touches beyond its
        // limit shows up in the loops below.
        std::memset(caps, 0xCD, sizeof caps);
        std::memset(info, 0xCD, sizeof info);
        HSURF pat[HS_DDI_MAX];
        DHPDEV dh = DrvEnablePDEV(nullptr, (LPWSTR)u"", HS_DDI_MAX, pat, c.cjCaps, (ULONG*)caps, c.cjDevInfo,
                                  (DEVINFO*)info, hdev, (LPWSTR)tp.name.c_str(), tp.hPrinter);
        ASSERT_NE(dh, nullptr);
        // The limit is the smaller of the offered size and 264. With 400 bytes offered, bytes 264
        // to 399 must keep the marker as well, although the driver was allowed to use them.
        ULONG capsWritten = c.cjCaps < 264 ? c.cjCaps : 264;
        ULONG infoWritten = c.cjDevInfo < sizeof(DEVINFO) ? c.cjDevInfo : sizeof(DEVINFO);
        for (ULONG i = capsWritten; i < sizeof caps; i++) ASSERT_EQ(caps[i], 0xCD) << i;
        for (ULONG i = infoWritten; i < sizeof info; i++) ASSERT_EQ(info[i], 0xCD) << i;
        // Without this check a driver that wrote nothing would pass. The structure starts with the
        // version 0x70C, whose low byte 0x0C differs from the marker.
        if (capsWritten) {
            EXPECT_NE(caps[0], 0xCD);
        }
        DrvDisablePDEV(dh);
    }
}

// The expected scale is the user's scale times the raster resolution over the device resolution.
// Family 4 at 100 dpi with scale 50 gives 50 x 300 / 100 = 150, and family 16 at 360 dpi with
// scale 100 gives 100 x 720 / 360 = 200. The vector-only case keeps its own 254 dpi and its scale
// of 150.
TEST_F(CapsTest, RasterResolutionAndScale)
{
    struct Case {
        const char* what;
        int row;
        WORD quality, scale, rasterRes;
        SHORT dpi, rasterScale;
        BOOL surface;
        SHORT resolution = 0;  // dmPrintQuality of the record, 0: the default
    } cases[] = {
        {"family 16 quality 3 at 360 dpi", 45, 3, 100, 0, 720, 200, TRUE},
        {"family 16 quality 3, scale 50", 45, 3, 50, 0, 720, 100, TRUE},
        {"vector only keeps resolution and scale", 0, 4, 150, 0, 254, 150, TRUE},
        {"family 4 raster at 150 dpi", 1, 1, 100, 0, 300, 200, TRUE, 150},
        {"family 4 raster at 100 dpi, scale 50", 1, 1, 50, 0, 300, 150, TRUE, 100},
        {"family 4 raster at its own 300 dpi", 1, 1, 100, 0, 300, 100, TRUE, 300},
        {"family 7 raster at 120 dpi", 33, 1, 100, 0, 360, 300, TRUE, 120},
        {"family 16 quality 1 at 180 dpi", 45, 1, 100, 0, 360, 200, TRUE, 180},
        {"a scale beyond 16 bits refuses the surface", 45, 3, 20000, 0, 720, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        DRIVERDEVMODE dm = Defaults(c.row);
        dm.dmExtra.PrintQuality = c.quality;
        dm.dmExtra.Scale = c.scale;
        if (c.rasterRes) dm.dmExtra.RasterResolution = c.rasterRes;
        if (c.resolution) dm.dmPublic.dmPrintQuality = c.resolution;
        ASSERT_TRUE(SetupPrinter(tp, ModelName(c.row).c_str()));
        // The enable steps are made one by one because the last case must get through the first
        // three and be refused only at the surface.
        ASSERT_TRUE(KvEngEnableDriver(&tp.dev, DrvEnableDriver));
        ASSERT_TRUE(KvEngEnablePDEV(&tp.dev, &dm.dmPublic, (LPWSTR)tp.name.c_str(), tp.hPrinter));
        ASSERT_TRUE(KvEngCompletePDEV(&tp.dev));
        EXPECT_EQ(Pdev(tp)->RasterDpi, c.dpi);
        EXPECT_EQ(Pdev(tp)->RasterScale, c.rasterScale);
        EngSetLastError(0);
        // A scale of 20000 doubles to 40000, above the 32767 a SHORT holds. The record then
        // carries 0, and the surface is refused with the error checked below. The last error was
        // cleared just before, so an older one cannot satisfy that check.
        EXPECT_EQ(KvEngEnableSurface(&tp.dev), c.surface);
        if (!c.surface) {
            EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_PARAMETER);
        }
    }
}

// The A4 worked case at 300 dpi: printable area (50, 2920, 2050, 50) in 0.1 mm.
void PrepareA4(PDEV* pdev)
{
    pdev->dm.dmPublic.dmPrintQuality = 300;
    pdev->lResolution = 300;
    pdev->rclPrintable = {50, 50, 2050, 2920};
    pdev->sizlPaper = {2100, 2970};
}

// Fills the structures from a hand-made record, without the engine's enable path. In these cases
// the raster technology comes from the three raster flags, or from output mode 2 in families 19
// and 20 but not in family 4. Four bits per pixel go with DriverUses 1 or with monochrome, and
// only monochrome takes the 1 bpp halftone format.
TEST(CapsRecordTest, CapabilitiesFollowTheOutputMethodAndColour)
{
    struct Case {
        const char* what;
        WORD family;
        ULONG flags;
        WORD outputMode, uses, method, dithering;
        SHORT color;
        ULONG caps, technology, bits, htFormat;
    } cases[] = {
        {"raster photo colour", 4, OF_Raster, 0, 0, 0, 3, DMCOLOR_COLOR, 0x1E, DT_RASPRINTER, 24, HT_FORMAT_4BPP},
        {"raster without dithering", 4, OF_Raster, 0, 0, 0, 1, DMCOLOR_COLOR, 0x0E, DT_RASPRINTER, 24, HT_FORMAT_4BPP},
        {"vector-raster CAD", 4, OF_VectorRaster, 0, 1, 0, 257, DMCOLOR_COLOR, 0x1E, DT_RASPRINTER, 4, HT_FORMAT_4BPP},
        {"raster-vector mono", 4, OF_RasterVector, 0, 0, 1, 2, DMCOLOR_MONOCHROME, 0x1E, DT_RASPRINTER, 4,
         HT_FORMAT_1BPP},
        {"family 19 cut mode", 19, 0, 2, 0, 0, 3, DMCOLOR_COLOR, 0x0E, DT_RASPRINTER, 24, HT_FORMAT_4BPP},
        {"family 20 cut mode", 20, 0, 2, 1, 0, 3, DMCOLOR_COLOR, 0x0E, DT_RASPRINTER, 4, HT_FORMAT_4BPP},
        {"family 20 print mode", 20, 0, 1, 0, 0, 3, DMCOLOR_COLOR, 0x0E, DT_PLOTTER, 24, HT_FORMAT_4BPP},
        {"family 4 cut mode is no raster", 4, 0, 2, 0, 0, 3, DMCOLOR_COLOR, 0x0E, DT_PLOTTER, 24, HT_FORMAT_4BPP},
        {"binary is no raster mode", 2, OF_Binary, 0, 1, 1, 3, DMCOLOR_COLOR, 0x0E, DT_PLOTTER, 4, HT_FORMAT_4BPP},
        {"cutting plotter", 1, 0, 0, 1, 1, 3, DMCOLOR_COLOR, 0x0F, DT_PLOTTER, 4, HT_FORMAT_4BPP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPdev t = MakeTestPdev(c.flags);
        PDEV* pdev = t.pdev;
        PrepareA4(pdev);
        DRIVEREXTRA& x = pdev->dm.dmExtra;
        x.DeviceFamily = c.family;
        x.OutputMode = c.outputMode;
        x.DriverUses = c.uses;
        x.PrintMethod = c.method;
        x.Dithering = c.dithering;
        pdev->dm.dmPublic.dmColor = c.color;
        GDIINFO gi;
        DEVINFO di;
        FillPsDevCaps(pdev, sizeof gi, (ULONG*)&gi);
        ASSERT_TRUE(FillPsDevInfo(pdev, sizeof di, &di));
        EXPECT_EQ(di.flGraphicsCaps, c.caps);
        EXPECT_EQ(gi.ulTechnology, c.technology);
        EXPECT_EQ(gi.cBitsPixel, c.bits);
        EXPECT_EQ(gi.ulHTOutputFormat, c.htFormat);
        // Values that do not depend on the method.
        EXPECT_EQ(gi.ulHorzSize, 200u);
        EXPECT_EQ(gi.ulVertSize, 287u);
        EXPECT_EQ(gi.ulHorzRes, 2363u);  // (2000 x 300 + 253) / 254
        EXPECT_EQ(gi.ulVertRes, 3390u);  // (2870 x 300 + 253) / 254
        EXPECT_EQ(gi.ulAspectX, 300u);
        // The diagonal again: 300 x 1.4142 = 424.3, cut to 424.
        EXPECT_EQ(gi.ulAspectXY, 424u);
        EXPECT_EQ(gi.denStyleStep, 12);
        EXPECT_EQ(gi.ptlPhysOffset.x, 59);  // 300 x 50 / 254
        EXPECT_EQ(gi.ptlPhysOffset.y, 59);  // (2970 - 2920) x 300 / 254
        // The paper size is cut where the printable size is rounded up: 2100 x 300 / 254 = 2480.3
        // gives 2480, and 2970 x 300 / 254 = 3507.9 gives 3507.
        EXPECT_EQ(gi.szlPhysSize.cx, 2480);
        EXPECT_EQ(gi.szlPhysSize.cy, 3507);
        EXPECT_EQ(gi.ulHTPatternSize, 5u);
        EXPECT_EQ(gi.ulDevicePelsDPI, 0u);
        EXPECT_EQ(gi.ciDevice.AlignmentWhite.x, 3127);
        EXPECT_EQ(gi.ciDevice.RedGamma, 12500);
        EXPECT_EQ(gi.ciDevice.MagentaInCyanDye, 585);
        EXPECT_EQ(gi.ciDevice.YellowInCyanDye, 120);
        EXPECT_EQ(di.lfDefaultFont.lfHeight, 42);  // (10 x 300 + 36) / 72
        EXPECT_EQ(di.lfAnsiVarFont.lfHeight, 42);
        EXPECT_EQ(di.lfDefaultFont.lfWeight, 400);
        EXPECT_EQ(di.cFonts, 0u);
        EXPECT_EQ(di.hpalDefault, pdev->hpal);
        // The palette is reached through the record, so it has to be deleted before the record is
        // freed.
        EngDeletePalette(pdev->hpal);
        FreeTestPdev(t);
    }
}

// 600 x 300 is judged as 300 and gives 5, although 400 alone already gives 7. With the flag set a
// smaller pattern is picked: 1200 then gives the 9 that 900 gives without it.
TEST(HalftoneTest, PatternSizeByTheSmallerResolution)
{
    struct Case {
        ULONG x, y;
        BOOL smaller;
        ULONG size;
    } cases[] = {{600, 300, FALSE, 5}, {1200, 1200, TRUE, 9}, {2400, 2400, FALSE, 15}, {1800, 5000, FALSE, 13},
                 {900, 900, FALSE, 9}, {400, 400, FALSE, 7},  {179, 600, FALSE, 3},    {180, 180, TRUE, 3}};
    for (const Case& c : cases) EXPECT_EQ(PickDefaultHTPatSize(c.x, c.y, c.smaller), c.size) << c.x << "x" << c.y;
}

}  // namespace
