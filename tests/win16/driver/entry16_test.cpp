// The 16-bit driver's entries: LibMain and the string table, the device
// capabilities (GDIINFO16 bytes), the device record's geometry and its
// stated edge cases, and the settings ENABLE obtains from the printer data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "lib/convert16.h"
#include "lib/sanitize16.h"
#include "platform/win16/kernel16.h"
#include "tests/win16/driver/driver_support.h"

namespace {

constexpr DWORD kPlotterRow = 0;

TEST(LibMain16, TheStringTableReachesTheResourceLoader)
{
    KVW16_DRIVER d = AttachStaticDriver();
    EXPECT_EQ(d.libMainResult, 1);
    EXPECT_EQ(KvW16LocalInitCount(), 1);
    char s[64];
    EXPECT_GT(LoadString(d.hInstance, 1032, s, sizeof s), 0);
    EXPECT_STREQ(s, "Korvanta WM2663-75/2663-93");
    EXPECT_GT(LoadString(d.hInstance, 1013, s, sizeof s), 0);
    EXPECT_STREQ(s, "Korvanta HV4837");
    EXPECT_GT(LoadString(d.hInstance, 1560, s, sizeof s), 0);
    EXPECT_STREQ(s, "Specify within application");
    EXPECT_EQ(LoadString(d.hInstance, 1063, s, sizeof s), 0);
    KvW16UnloadDriver(&d);
}

// The capabilities the template and the rules give, built field by field and compared whole.
GDIINFO16 Expected(UINT16 raster, INT16 tech, INT16 w01, INT16 l01, INT16 dpi)
{
    GDIINFO16 g = GdiInfoTemplate;
    g.dpDEVICEsize = sizeof(PDEVICE);
    g.dpRaster = raster;
    g.dpTechnology = tech;
    g.dpBitsPixel = 24;
    g.dpNumColors = 255;
    g.dpNumPens = 1275;
    g.dpNumFonts = 84;
    g.dpNumBrushes = 2295;
    g.dpHorzSize = (INT16)(w01 / 10);
    g.dpVertSize = (INT16)(l01 / 10);
    g.dpHorzRes = (INT16)((w01 * dpi + 127) / 254);
    g.dpVertRes = (INT16)((l01 * dpi + 127) / 254);
    g.dpMLoVpt = g.dpMHiVpt = g.dpELoVpt = g.dpEHiVpt = g.dpTwpVpt = {dpi, (INT16)-dpi};
    g.dpLogPixelsX = g.dpLogPixelsY = dpi;
    g.dpCaps1 = 0x000C;
    g.dpFutureUse = 0x01A0;
    return g;
}

void ExpectBytes(const GDIINFO16& got, const GDIINFO16& want)
{
    const BYTE* a = (const BYTE*)&got;
    const BYTE* b = (const BYTE*)&want;
    for (size_t i = 0; i < sizeof got; i++) EXPECT_EQ(a[i], b[i]) << "byte " << i;
}

TEST(GdiInfo16, DefaultPlotterThroughEnable)
{
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16("Korvanta Plotter");
    GDIINFO16 gi;
    std::memset(&gi, 0xAA, sizeof gi);
    ASSERT_EQ(ENABLE(&gi, ENABLE_STYLE_INQUIRE, "Korvanta Plotter", "LPT1:", nullptr), 110);
    GDIINFO16 want = Expected(0x0819, 0, 2720, 1800, 254);
    EXPECT_EQ(want.dpHorzRes, 2720);
    EXPECT_EQ(want.dpVertRes, 1800);
    ExpectBytes(gi, want);
    KvW16UnloadDriver(&d);
}

TEST(GdiInfo16, RasterVectorRasterAndCutterPenRecords)
{
    // a raster model
    DRIVERDEVMODE16 dm = Defaults16Of(RowOfFamily(FAMILY_INKJET));
    ASSERT_TRUE(dm.dmExtra.OptionFlags & OF_Raster);
    GDIINFO16 gi;
    GdiInfoOf(&dm, &gi);
    EXPECT_EQ(gi.dpCurves, 0x7F);
    EXPECT_EQ(gi.dpLines, 0x72);
    EXPECT_EQ(gi.dpPolygonals, 0x7E);
    EXPECT_EQ(gi.dpText, 0x1D);
    EXPECT_EQ(gi.dpRaster, 0x2A9B);
    EXPECT_EQ(gi.dpTechnology, 2);
    EXPECT_EQ(gi.dpNumFonts, -1);
    EXPECT_EQ(gi.dpNumBrushes, -1);
    EXPECT_EQ(gi.dpClip, 1);
    EXPECT_EQ(gi.dpCaps1, 0x000C);
    EXPECT_EQ(gi.dpFutureUse, 0x01A0);

    // a VectorRaster record
    dm = Defaults16Of(kPlotterRow);
    dm.dmExtra.OptionFlags |= OF_VectorRaster;
    GdiInfoOf(&dm, &gi);
    EXPECT_EQ(gi.dpRaster, 0x2A9B);
    EXPECT_EQ(gi.dpTechnology, 2);
    EXPECT_EQ(gi.dpText, 0x1E1D);
    dm.dmExtra.OptionFlags |= OF_TrueTypeRaster;
    GdiInfoOf(&dm, &gi);
    EXPECT_EQ(gi.dpText, 0x1D);

    // a vector record with both cutter-pen bits: banding, two whole-page bands
    dm = Defaults16Of(kPlotterRow);
    dm.dmExtra.OptionFlags |= OF_CutterPenSet | OF_CutterPenAvailable;
    GdiInfoOf(&dm, &gi);
    EXPECT_EQ(gi.dpRaster, 0x081B);
    EXPECT_EQ(gi.dpTechnology, 0);
    EXPECT_EQ(DeviceOf(dm)->BandCount, 2);
    dm.dmExtra.OptionFlags &= ~OF_CutterPenAvailable;
    GdiInfoOf(&dm, &gi);
    EXPECT_EQ(gi.dpRaster, 0x0819);
    EXPECT_EQ(DeviceOf(dm)->BandCount, 1);
    // clipping in this layout's position
    dm.dmExtra.OptionFlags |= OF16_Clipping;
    GdiInfoOf(&dm, &gi);
    EXPECT_EQ(gi.dpClip, 1);
}

TEST(EnablePDevice16, ARasterPageWithoutPrintableLengthKeepsOneBand)
{
    // A printable area of no size, in every turn: the page still has the band
    // its page end is played in.
    DRIVERDEVMODE16 dm = Defaults16Of(RowOfFamily(FAMILY_INKJET));
    ASSERT_TRUE(dm.dmExtra.OptionFlags & OF_Raster);
    dm.dmExtra.PrintableArea[2] = dm.dmExtra.PrintableArea[0];
    dm.dmExtra.PrintableArea[1] = dm.dmExtra.PrintableArea[3];
    auto p = DeviceOf(dm);
    EXPECT_EQ(p->PageAlong, 0);
    EXPECT_EQ(p->BandCount, 1);
}

TEST(GdiInfo16, LargePrintableAreasSaturate)
{
    DRIVERDEVMODE16 dm = Defaults16Of(kPlotterRow);
    dm.dmExtra.PrintableArea[0] = 0;
    dm.dmExtra.PrintableArea[2] = 150000;  // 15 m at 254 dpi: beyond 16 bits of dots
    GDIINFO16 gi;
    GdiInfoOf(&dm, &gi);
    EXPECT_EQ(gi.dpHorzRes, 32767);
    EXPECT_EQ(gi.dpHorzSize, 15000);
}

TEST(EnablePDevice16, InformationContextBuildsTheSameRecord)
{
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16("Korvanta Plotter");
    auto a = std::make_unique<PDEVICE>();
    auto b = std::make_unique<PDEVICE>();
    std::memset(a.get(), 0x11, sizeof(PDEVICE));
    std::memset(b.get(), 0x22, sizeof(PDEVICE));
    ASSERT_EQ(ENABLE(a.get(), ENABLE_STYLE_DEVICE, "Korvanta Plotter", "LPT1:", nullptr), (INT16)sizeof(PDEVICE));
    ASSERT_EQ(ENABLE(b.get(), ENABLE_STYLE_INFO_DC, "Korvanta Plotter", "LPT1:", nullptr), (INT16)sizeof(PDEVICE));
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(PDEVICE)), 0);
    EXPECT_EQ(a->Tag, PDEVICE_TAG);
    EXPECT_EQ(((const BYTE*)a.get())[0], 0x4B);
    EXPECT_EQ(a->JobHandle, -1);
    EXPECT_STREQ(a->PortName, "LPT1:");
    EXPECT_EQ(a->BandCount, 1);
    EXPECT_TRUE(a->dm.dmExtra.OptionFlags & OF16_FpuPresent);
    DISABLE(a.get());
    DISABLE(b.get());
    DISABLE(nullptr);
    // without a coprocessor the bit is clear
    KvW16SetCoprocessor(FALSE);
    ASSERT_GT(ENABLE(a.get(), ENABLE_STYLE_DEVICE, "Korvanta Plotter", "LPT1:", nullptr), 0);
    EXPECT_FALSE(a->dm.dmExtra.OptionFlags & OF16_FpuPresent);
    KvW16UnloadDriver(&d);
}

TEST(EnablePDevice16, PortNameIsKeptWholeOrEnableFails)
{
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16("Korvanta Plotter");
    auto p = std::make_unique<PDEVICE>();
    std::string port(259, 'P');
    ASSERT_GT(ENABLE(p.get(), 0, "Korvanta Plotter", port.c_str(), nullptr), 0);
    EXPECT_EQ(std::string(p->PortName), port);
    port += 'Q';
    EXPECT_EQ(ENABLE(p.get(), 0, "Korvanta Plotter", port.c_str(), nullptr), 0);
    KvW16UnloadDriver(&d);
}

TEST(EnablePDevice16, ResolutionScaleAndRotation)
{
    // family 4 at 150 dpi works at 300 with the scale doubled
    DRIVERDEVMODE16 dm = Defaults16Of(RowOfFamily(FAMILY_INKJET));
    dm.dmPublic.dmPrintQuality = 150;
    auto p = DeviceOf(dm);
    EXPECT_EQ(p->EffectiveDpi, 300);
    EXPECT_EQ(p->Scale, 200);
    const LONG w01 = dm.dmExtra.PrintableArea[2] - dm.dmExtra.PrintableArea[0];
    EXPECT_EQ(p->ScaledWidth, w01 * 300 / 254);
    // 600 dpi on a 300-dpi family: a scale of 50 instead of a division by 0
    dm.dmPublic.dmPrintQuality = 600;
    p = DeviceOf(dm);
    EXPECT_EQ(p->EffectiveDpi, 300);
    EXPECT_EQ(p->Scale, 50);
    EXPECT_GT(p->BandCount, 0);
    // a native raster model: Rotate 0 gives 270, 90 gives 0
    DRIVERDEVMODE16 nat = Defaults16Of(kPlotterRow);
    nat.dmExtra.OptionFlags |= OF_Raster;
    nat.dmExtra.Rotate = 0;
    EXPECT_EQ(DeviceOf(nat)->Rotation, 270);
    nat.dmExtra.Rotate = 90;
    EXPECT_EQ(DeviceOf(nat)->Rotation, 0);
    nat.dmExtra.Rotate = 180;
    EXPECT_EQ(DeviceOf(nat)->Rotation, 270);
    // HP-GL/2: landscape adds 270, the sum is kept below 360
    DRIVERDEVMODE16 hp = Defaults16Of(RowOfFamily(FAMILY_INKJET));
    ASSERT_TRUE(hp.dmExtra.OptionFlags & OF_HPGL2);
    hp.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    hp.dmExtra.Rotate = 180;
    EXPECT_EQ(DeviceOf(hp)->Rotation, 90);
    hp.dmPublic.dmOrientation = DMORIENT_PORTRAIT;
    EXPECT_EQ(DeviceOf(hp)->Rotation, 180);
}

// A band of w x rows bytes: the band layout as a table of cases over the
// width and the rows the budget allows.
TEST(EnablePDevice16, BandSegmentsAndHugeLayout)
{
    DRIVERDEVMODE16 dm = Defaults16Of(RowOfFamily(FAMILY_INKJET));
    dm.dmExtra.PrintMethod = 1;
    dm.dmExtra.DriverUses = USES16_PHOTO;  // one byte a dot
    dm.dmExtra.Rotate = 0;
    dm.dmExtra.OptionFlags &= ~OF_HPGL2;  // native rotation: 270, the length is across
    dm.dmExtra.RasterUseMem = 2;          // 64 x 64 KB / 4
    dm.dmPublic.dmPrintQuality = 300;
    // an across of 2048 dots: rows = 1048576 / 2048 = 512, 2048 x 512 bytes is huge
    dm.dmExtra.PrintableArea[3] = 0;
    dm.dmExtra.PrintableArea[1] = 2048 * 254 / 300 + 1;
    dm.dmExtra.PrintableArea[0] = 0;
    dm.dmExtra.PrintableArea[2] = 40000;
    auto p = DeviceOf(dm);
    ASSERT_EQ(p->Rotation, 270);
    ASSERT_EQ(p->PageAcross, 2048);
    EXPECT_EQ(p->Band.bmHeight, 2048);
    EXPECT_EQ(p->Band.bmWidth, 512);
    EXPECT_EQ(p->Band.bmWidthBytes, 512);
    EXPECT_EQ(p->Band.bmSegmentIndex, 8);
    EXPECT_EQ(p->Band.bmScanSegment, 128);
    EXPECT_EQ(p->Band.bmFillBytes, 0);
    EXPECT_EQ(p->BandSize, 16u * 65536u);

    // exactly 65536 bytes: one segment
    dm.dmExtra.RasterUseMem = 0;                        // 32 x 64 KB / 4 = 512 KB
    dm.dmExtra.PrintableArea[2] = 128 * 254 / 300 + 1;  // along: 128 rows
    p = DeviceOf(dm);
    ASSERT_EQ(p->PageAlong, 128);
    EXPECT_EQ(p->Band.bmWidthPlanes, 65536u * 4);  // 2048 x 128 x ... one byte a dot
    // make the band exactly 65536: 512 across x 128 rows
    dm.dmExtra.PrintableArea[1] = 512 * 254 / 300 + 1;
    p = DeviceOf(dm);
    ASSERT_EQ(p->PageAcross, 512);
    EXPECT_EQ(p->Band.bmWidthPlanes, 65536u);
    EXPECT_EQ(p->Band.bmSegmentIndex, 0);
    EXPECT_EQ(p->BandSize, 65536u);
    // 65537 bytes and more: the huge layout with its band size
    dm.dmExtra.PrintableArea[1] = 447;  // 527 dots across, bands of 528
    p = DeviceOf(dm);
    ASSERT_EQ(p->Band.bmWidthBytes, 128);  // turned: width bytes are the rows
    ASSERT_EQ(p->Band.bmHeight, 528);
    EXPECT_EQ(p->Band.bmWidthPlanes, 128u * 528u);
    EXPECT_EQ(p->Band.bmSegmentIndex, 8);
    EXPECT_EQ(p->Band.bmScanSegment, 512);
    EXPECT_EQ(p->Band.bmFillBytes, 0);
    EXPECT_EQ(p->BandSize, 65536u + 16u * 128u);
}

TEST(EnablePDevice16, WidePagesGetBandsOf32752)
{
    DRIVERDEVMODE16 dm = Defaults16Of(RowOfFamily(FAMILY_INKJET));
    dm.dmExtra.OptionFlags &= ~OF_HPGL2;
    dm.dmExtra.Rotate = 90;  // rotation 0: the width is across
    dm.dmPublic.dmPrintQuality = 300;
    dm.dmExtra.PrintableArea[0] = 0;
    dm.dmExtra.PrintableArea[2] = 30000;  // 35433 dots
    auto p = DeviceOf(dm);
    ASSERT_EQ(p->Rotation, 0);
    EXPECT_GT(p->PageAcross, 32752);
    EXPECT_EQ(p->Band.bmWidth, 32752);
}

TEST(EnableSettings16, StoredRecordsThatAreNotValidGiveStoredDefaults)
{
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16("Korvanta Plotter");
    DRIVERDEVMODE16 good = Defaults16Of(kPlotterRow);
    good.dmExtra.Brightness = 77;  // a mark the defaults do not have
    DRIVERDEVMODE nt;
    Dm16ToNt(&good, &nt);
    DRIVERDEVMODE16 model63 = good;
    model63.dmExtra.ModelIndex = 63;
    DRIVERDEVMODE16 other = Defaults16Of(1);
    std::strcpy(other.dmPublic.dmDeviceName, "Korvanta Plotter");
    other.dmExtra.Brightness = 77;
    std::vector<BYTE> b3215((const BYTE*)&good, (const BYTE*)&good + 3215);
    std::vector<BYTE> b3217((const BYTE*)&good, (const BYTE*)&good + 3216);
    b3217.push_back(0);
    struct Case {
        const char* what;
        const void* data;
        DWORD cb;
    } cases[] = {{"3215 bytes", b3215.data(), 3215},
                 {"3217 bytes", b3217.data(), 3217},
                 {"an NT record", &nt, sizeof nt},
                 {"ModelIndex 63", &model63, 3216},
                 {"another model", &other, 3216}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(KvW16PrinterDataPut("Korvanta Plotter", INT_PD_DEFAULT_DEVMODE16, REG16_BINARY, c.data, c.cb));
        auto p = std::make_unique<PDEVICE>();
        ASSERT_GT(ENABLE(p.get(), 0, "Korvanta Plotter", "LPT1:", nullptr), 0);
        EXPECT_EQ(p->dm.dmExtra.Brightness, 50) << "defaults";
        EXPECT_EQ(p->dm.dmExtra.ModelIndex, 0);
        DRIVERDEVMODE16 stored;
        EXPECT_EQ(KvW16PrinterDataGet("Korvanta Plotter", INT_PD_DEFAULT_DEVMODE16, nullptr, &stored, sizeof stored),
                  3216);
        EXPECT_EQ(stored.dmExtra.Brightness, 50) << "the defaults were stored";
        EXPECT_TRUE(IsValidStoredDevmode16(&stored, 3216, "Korvanta Plotter"));
    }
    // a record whose DeviceName differs only in case is kept
    std::strcpy(good.dmExtra.DeviceName, "KORVANTA PLOTTER");
    StoreSettings16(good);
    auto p = std::make_unique<PDEVICE>();
    ASSERT_GT(ENABLE(p.get(), 0, "Korvanta Plotter", "LPT1:", nullptr), 0);
    EXPECT_EQ(p->dm.dmExtra.Brightness, 77);
    KvW16UnloadDriver(&d);
}

TEST(EnableSettings16, ModelFromThePrinterDataElseTheDeviceName)
{
    KVW16_DRIVER d = AttachStaticDriver();
    // no printer-model value: the device name is the model name
    auto p = std::make_unique<PDEVICE>();
    ASSERT_GT(ENABLE(p.get(), 0, "korvanta hv4837", "LPT1:", nullptr), 0);
    EXPECT_EQ(p->dm.dmExtra.ModelIndex, 13);
    EXPECT_STREQ(p->dm.dmExtra.DeviceName, "korvanta hv4837");
    // a model the list does not know is row 0
    ASSERT_TRUE(KvW16PrinterDataPut("My Printer", INT_PD_PRINTER_MODEL16, REG16_SZ, "Unknown", 8));
    ASSERT_GT(ENABLE(p.get(), 0, "My Printer", "LPT1:", nullptr), 0);
    EXPECT_EQ(p->dm.dmExtra.ModelIndex, 0);
    EXPECT_STREQ(p->dm.dmPublic.dmDeviceName, "My Printer");
    EXPECT_STREQ(p->dm.dmExtra.DeviceName, "Unknown");
    // the printer data refuses writes: the defaults are used anyway
    KvW16PrinterDataRefuseWrites(TRUE);
    ASSERT_GT(ENABLE(p.get(), 0, "Korvanta QR8718", "LPT1:", nullptr), 0);
    EXPECT_EQ(p->dm.dmExtra.ModelIndex, 62);
    KvW16UnloadDriver(&d);
}

// The public fields of an application's record.
TEST(EnableSettings16, ApplicationRecordPublicFields)
{
    KVW16_DRIVER d = AttachStaticDriver();
    InstallPrinter16("Korvanta Plotter");
    DEVMODE16 app = {};
    std::strcpy(app.dmDeviceName, "Korvanta Plotter");
    app.dmSpecVersion = 0x0400;
    app.dmSize = sizeof app;
    app.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR;
    app.dmOrientation = DMORIENT_PORTRAIT;
    app.dmPaperSize = DMPAPER_A4;  // mapped to 262
    app.dmCopies = 150;
    app.dmPrintQuality = 508;
    app.dmColor = 1;
    auto p = std::make_unique<PDEVICE>();
    ASSERT_GT(ENABLE(p.get(), 0, "Korvanta Plotter", "LPT1:", &app), 0);
    EXPECT_EQ(p->dm.dmPublic.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(p->dm.dmPublic.dmPaperSize, PAPER_ISO_A4);
    EXPECT_LT(+p->dm.dmExtra.PaperWidth, p->dm.dmExtra.PaperLength) << "portrait";
    EXPECT_EQ(p->dm.dmPublic.dmPrintQuality, 508);
    EXPECT_EQ(p->dm.dmPublic.dmColor, 1);
    EXPECT_EQ(p->Copies, 1) << "copies cannot be set on this model";
    // an orientation alone turns the form too
    app.dmFields = DM_ORIENTATION;
    app.dmOrientation = 3;  // not a valid orientation: portrait
    ASSERT_GT(ENABLE(p.get(), 0, "Korvanta Plotter", "LPT1:", &app), 0);
    EXPECT_EQ(p->dm.dmPublic.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_LT(+p->dm.dmExtra.PaperWidth, p->dm.dmExtra.PaperLength);
    // a resolution the model does not offer is not taken; a short record carries only what fits
    app.dmFields = DM_PRINTQUALITY | DM_ORIENTATION;
    app.dmPrintQuality = 333;
    app.dmSize = 46;  // dmOrientation ends at 46, dmPrintQuality does not fit
    app.dmOrientation = DMORIENT_PORTRAIT;
    ASSERT_GT(ENABLE(p.get(), 0, "Korvanta Plotter", "LPT1:", &app), 0);
    EXPECT_EQ(p->dm.dmPublic.dmPrintQuality, 254);
    EXPECT_EQ(p->dm.dmPublic.dmOrientation, DMORIENT_PORTRAIT);
    KvW16UnloadDriver(&d);
}

TEST(EnableSettings16, FreeSizeIsLimitedToThePage)
{
    KVW16_DRIVER d = AttachStaticDriver();
    const DWORD row = RowOfFamily(FAMILY_INKJET);
    InstallPrinter16(GetModelName16(row));
    DEVMODE16 app = {};
    std::strcpy(app.dmDeviceName, GetModelName16(row));
    app.dmSize = sizeof app;
    app.dmFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    app.dmPaperSize = PAPER_FREE_SIZE;
    app.dmPaperWidth = 30000;
    app.dmPaperLength = 30000;
    auto p = std::make_unique<PDEVICE>();
    ASSERT_GT(ENABLE(p.get(), 0, GetModelName16(row), "LPT1:", &app), 0);
    ASSERT_EQ(p->dm.dmPublic.dmPrintQuality, 300);
    EXPECT_EQ(+p->dm.dmExtra.ImageableArea[0], 27730);  // 8319008 / 300
    EXPECT_EQ(+p->dm.dmExtra.ImageableArea[1], 27730);
    EXPECT_EQ(p->dm.dmPublic.dmPaperSize, PAPER_FREE_SIZE);
    EXPECT_EQ(p->dm.dmPublic.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), (DWORD)(DM_PAPERWIDTH | DM_PAPERLENGTH));
    KvW16UnloadDriver(&d);
}

}  // namespace
