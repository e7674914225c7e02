// Default records, run against each build: the record of the first model
// byte for byte, the fields every family's defaults set, the group order, the
// colour group's print setting files and their fallbacks. The interface
// build names the default print setting files of families 15 and 19; the
// rendering build names none (defaults_ui_test.cpp holds the interface
// build's file look-ups).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/defaults.h"
#include "lib/filters.h"
#include "lib/kvstring.h"
#include "lib/modeldb.h"
#include "platform/nt/modules.h"
#include "settings_support.h"
#include "tests/lib/lib_build.h"
#include "tests/lib/solvane_fixture.h"

namespace {

struct ByteRun {
    size_t offset;
    std::vector<BYTE> bytes;
};

std::vector<BYTE> WideBytes(const char16_t* s)
{
    std::vector<BYTE> out;
    for (; *s; s++) {
        out.push_back((BYTE)(*s & 0xFF));
        out.push_back((BYTE)(*s >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

}  // namespace

TEST(SetDefaultDevMode, KorvantaPlotterByteForByte)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PLOTTER, u"Plotter 1");
    const ByteRun runs[] = {
        {0, WideBytes(u"Plotter 1")},
        {64, {0x01, 0x04, 0x0C, 0x07, 0xDC, 0x00, 0x70, 0x11}},
        {72, {0x0F, 0x0C, 0x01, 0x00}},
        {76, {0x02, 0x00}},
        {78, {0x06, 0x01}},
        {80, {0x9A, 0x0B}},
        {82, {0x34, 0x08}},
        {84, {0x64, 0x00, 0x01, 0x00}},  // scale 100, one copy
        {90, {0xFE, 0x00}},
        {92, {0x02, 0x00}},
        {102, WideBytes(u"ISO A4 210 x 297 mm")},
        {220, {'K', 'O', 'R', 'V', 'A', 'N', 'T', 'A'}},
        {228, WideBytes(u"Korvanta Plotter")},
        {292, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // row 0, family 0, no option bits
        {304, {0, 0, 0, 0, 0x64, 0x00, 0x01, 0x00}},  // feed 0, scale 100, default pen 1
        {312, {0x08, 0x00, 0x08, 0x00}},              // 8 pens, cutter pen 8
        {316, {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1E, 0, 0, 0}},
        {340, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}},
        {316 + 8 * 24, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1E, 0, 0, 0}},  // pen 9 unnumbered
        {1852, {0, 0, 0, 0, 1, 0, 4, 0, 12, 0, 12, 0, 2, 0, 4, 0, 6, 0, 8, 0}},
        {1872, {0x34, 0x08, 0, 0, 0x9A, 0x0B, 0, 0}},                             // "Free Size" 2100 x 2970
        {1880, {0x9A, 0x0B, 0, 0, 0x34, 0x08, 0, 0}},                             // the sheet in landscape
        {1888, {125, 0, 0, 0, 0x4E, 0x07, 0, 0, 0x1D, 0x0B, 0, 0, 70, 0, 0, 0}},  // 125, 1870, 2845, 70
        {1904, {0x40, 0x00, 0x02, 0x01, 0x03, 0x01, 0, 0, 0, 0, 4, 0}},  // range, cut, plotter, margin, method, quality
        {1918, {1, 0, 0, 0, 20, 0, 30, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0}},
        {1936, {50, 0, 50, 0, 50, 0, 50, 0, 50, 0, 50, 0}},
        {1948, {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 100}},
        {2552, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}},
        {2632, {60, 0, 0, 0}},
        {2636, WideBytes(u"User Size 1")},
        {2636 + 9 * 72, WideBytes(u"User Size 10")},
        {2636 + 9 * 72 + 64, {0x34, 0x08, 0, 0, 0x9A, 0x0B, 0, 0}},
        {2636 + 10 * 72, WideBytes(u"Specify within application")},
        {3444, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // driver colour adjustment, no profile
        {4486, {3, 0, 0, 0}},
        {4572, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 12, 0, 12, 0}},
        {4596, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {4676, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const BYTE* b = Bytes(&dm);
    for (const ByteRun& run : runs) {
        for (size_t i = 0; i < run.bytes.size(); i++)
            EXPECT_EQ(b[run.offset + i], run.bytes[i]) << "offset " << run.offset + i;
    }
    // Nothing of the fill pattern survives: every byte is written.
    for (size_t i = 0; i < sizeof dm; i++) ASSERT_NE(b[i], 0xCC) << "offset " << i;
}

TEST(SetDefaultDevMode, NullDeviceNameLeavesItEmpty)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PLOTTER, nullptr);
    EXPECT_EQ(dm.dmPublic.dmDeviceName[0], 0);
    EXPECT_EQ(dm.dmPublic.dmSize, 220);
}

// One model of every family: the fields the defaults decide.
TEST(SetDefaultDevMode, EveryFamily)
{
    // Family 19: the interface build's default file is missing; the rendering build names none.
    const SHORT kDpi19 = ByBuild<SHORT>(600, 300);
    const WORD kQuality19 = ByBuild<WORD>(2, 0);
    struct Case {
        DWORD row;
        SHORT dpi;
        WORD penCount, colorRange;
        DWORD rasterBits;
        WORD compression, dithering, source, quality;
        BOOL copies;
    } cases[] = {
        {0, 254, 8, 64, 0, 1, 3, 258, 4, FALSE},                              // family 0
        {9, 254, 8, 64, 0, 1, 3, 258, 4, FALSE},                              // 1
        {13, 254, 8, 64, 0, 1, 3, 259, 4, FALSE},                             // 2
        {19, 400, 8, 64, 0, 1, 3, 259, 4, TRUE},                              // 2, binary form: copies
        {17, 254, 8, 64, 0, 1, 3, 259, 4, FALSE},                             // 3
        {1, 300, 0, 0, OF_Raster, 3, 3, 257, 4, FALSE},                       // 4
        {26, 254, 8, 64, 0, 1, 3, 258, 4, FALSE},                             // 5
        {31, 300, 0, 0, OF_Raster, 3, 3, 257, 3, FALSE},                      // 6
        {33, 360, 0, 0, OF_Raster, 3, 3, 257, 1, FALSE},                      // 7
        {23, 300, 0, 0, OF_Raster, 3, 3, 257, 4, FALSE},                      // 9
        {41, 360, 0, 0, OF_Raster, 3, 3, 257, 1, FALSE},                      // 10
        {42, 400, 0, 64, OF_Raster, 4, 3, 258, 4, FALSE},                     // 14
        {44, 300, 0, 0, OF_Raster, 3, 257, 257, 0, FALSE},                    // 15, no print setting file
        {45, 360, 0, 0, OF_Raster, 3, 3, 257, 1, FALSE},                      // 16
        {7, 254, 8, 64, 0, 1, 3, 258, 4, FALSE},                              // 17
        {53, kDpi19, 0, 0, OF_RasterVector, 3, 257, 257, kQuality19, FALSE},  // 19, no print setting file
        {56, 300, 0, 0, OF_RasterVector, 3, 257, 257, 3, FALSE},              // 20
        {59, 254, 8, 64, 0, 1, 3, 259, 0, FALSE},                             // 21
        {60, 254, 8, 64, 0, 1, 3, 259, 0, FALSE},                             // 22
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        DRIVERDEVMODE dm = DefaultRecord(c.row);
        const DRIVEREXTRA& x = dm.dmExtra;
        EXPECT_EQ(x.DeviceFamily, DeviceInfo[c.row].DeviceFamily);
        EXPECT_EQ(dm.dmPublic.dmPrintQuality, c.dpi);
        EXPECT_EQ(x.PenCount, c.penCount);
        EXPECT_EQ(x.ColorRange, c.colorRange);
        EXPECT_EQ(x.OptionFlags & OF_RASTER_MODES, c.rasterBits);
        EXPECT_EQ(x.Compression, c.compression);
        EXPECT_EQ(x.Dithering, c.dithering);
        EXPECT_EQ(x.PaperSource, c.source);
        EXPECT_EQ(x.PrintQuality, c.quality);
        EXPECT_EQ((dm.dmPublic.dmFields & DM_COPIES) != 0, c.copies);
        EXPECT_EQ(Wide(dm.dmPublic.dmFormName, CCHFORMNAME), u"ISO A4 210 x 297 mm");
        EXPECT_EQ(dm.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(dm.dmPublic.dmColor, DMCOLOR_COLOR);
    }
}

TEST(SetDefaultDevMode, FamilySpecifics)
{
    // HP-GL/2 in the model row: no pens, no colour range, automatic pitches.
    DRIVERDEVMODE hp = DefaultRecord(ROW_SPINDREL);
    EXPECT_EQ(hp.dmExtra.LineScaleAuto, 1u);
    EXPECT_EQ(hp.dmExtra.Pens[0].PenNumber, 0u);
    EXPECT_EQ(hp.dmExtra.Pens[0].Width, KV_DEFAULT_PEN_WIDTH);

    // Penless family 2: paper cut and layout on top of the model's bits.
    DRIVERDEVMODE pl = DefaultRecord(ROW_HV2962);
    EXPECT_EQ(pl.dmExtra.OptionFlags, 0x0D000002u);
    EXPECT_EQ(pl.dmExtra.PrintMethod, 1);

    // The one model with GA ink.
    EXPECT_EQ(DefaultRecord(ROW_WM4634).dmExtra.InkType, 1);
    EXPECT_EQ(DefaultRecord(ROW_SPINDREL).dmExtra.InkType, 0);

    // Family 20: no colour adjustment.
    EXPECT_EQ(DefaultRecord(56).dmExtra.ColorAdjustMode, 3);

    // Family 10: enhanced margin, feed and cut.
    DRIVERDEVMODE f10 = DefaultRecord(41);
    EXPECT_EQ(f10.dmExtra.PaperMargin, 1);
    EXPECT_EQ(f10.dmExtra.OptionFlags & (OF_Feed | OF_PaperCut), OF_Feed | OF_PaperCut);
}

// The interface build falls back from its missing default file to the
// plotter's own setting; the rendering build has the plotter's quality from the start.
TEST(SetDefaultDevMode, Family15WithoutItsFileFallsBackToThePlotter)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_WM1064);
    const DRIVEREXTRA& x = dm.dmExtra;
    EXPECT_EQ(x.PrintQuality, 0);
    EXPECT_EQ(Wide(x.SolvaneQuality, KV_SOLVANE_QUALITY_CHARS), ByBuild(u"Plotter setting", u""));
    EXPECT_EQ(x.ColorAdjustMode, ByBuild(3, 1));
    EXPECT_EQ(x.IccFileSel, 0u);
    EXPECT_EQ(x.IccProfileName[0], 0);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 300);
    EXPECT_EQ(x.RasterResolution, 300);
}

TEST(SetDefaultDevMode, Family19WithoutItsFileFallsBack)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_WZ7392);
    EXPECT_EQ(dm.dmExtra.IccFileSel, 0u);
    EXPECT_EQ(dm.dmExtra.IccProfileName[0], 0);
    EXPECT_EQ(dm.dmExtra.ColorAdjustMode, ByBuild(3, 1));
    EXPECT_EQ(dm.dmExtra.RasterResolution, 600);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, ByBuild(600, 300));
}

// With both default print setting files present, the interface build names
// and uses them; the rendering build names none and opens nothing.
TEST(SetDefaultDevMode, DefaultPrintSettingFiles)
{
    const WCHAR kStm[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU";
    const WCHAR kWz3[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PRG.WZ3";
    const std::vector<BYTE> stm = SolvaneBytes("@PJL SET MODE=1\r\n@PJL SET RESOLUTION=600\r\n", 3);
    const std::vector<BYTE> wz3 = SolvaneBytes("");
    ASSERT_TRUE(KvFilesPut(kStm, stm.data(), stm.size()));
    ASSERT_TRUE(KvFilesPut(kWz3, wz3.data(), wz3.size()));
    struct Want {
        const WCHAR* name;
        WORD fileSel;
        SHORT dpi;
        WORD rasterResolution, quality, adjust;
    };
    struct Case {
        DWORD row;
        Want ui, render;
    } cases[] = {
        {ROW_WM1064, {kStm, 1, 600, 600, 3, 2}, {u"", 0, 300, 300, 0, 1}},  // family 15
        {ROW_WZ7392, {kWz3, 1, 600, 600, 2, 2}, {u"", 0, 300, 600, 0, 1}},  // family 19
        {45, {u"", 0, 360, 0, 1, 1}, {u"", 0, 360, 0, 1, 1}},               // family 16: ICC class, no file of its own
        {56, {u"", 0, 300, 300, 3, 3}, {u"", 0, 300, 300, 3, 3}},           // family 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        KvFilesClearLog();
        const Want& w = ByBuild(c.ui, c.render);
        DRIVERDEVMODE dm = DefaultRecord(c.row);
        EXPECT_EQ(Wide(dm.dmExtra.IccProfileName, MAX_PATH), w.name);
        EXPECT_EQ(dm.dmExtra.IccFileSel, w.fileSel);
        EXPECT_EQ(dm.dmPublic.dmPrintQuality, w.dpi);
        EXPECT_EQ(dm.dmExtra.RasterResolution, w.rasterResolution);
        EXPECT_EQ(dm.dmExtra.PrintQuality, w.quality);
        EXPECT_EQ(dm.dmExtra.ColorAdjustMode, w.adjust);
        if (kRenderBuild) {
            EXPECT_EQ(KvFilesOpenCount(), 0u);
        }
    }
    EXPECT_EQ(KvModulesLoadCount(), 0u);
}

TEST(BuildDefaultFilePath, DirectoryOfThePathAndTheName)
{
    WCHAR out[MAX_PATH];
    EXPECT_TRUE(BuildDefaultFilePath(out, u"C:\\DRV\\KVPLT.PPD", u"\\STM.TBU"));
    EXPECT_EQ(Wide(out, MAX_PATH), u"C:\\DRV\\STM.TBU");
    EXPECT_TRUE(BuildDefaultFilePath(out, u"KVPLT", u"\\PRG.WZ3"));  // no backslash: kept whole
    EXPECT_EQ(Wide(out, MAX_PATH), u"KVPLT\\PRG.WZ3");

    // A directory that leaves no room for the name gives no name at all.
    std::u16string longDir = u"C:\\" + std::u16string(250, u'd');
    std::u16string longPath = longDir + u"\\KVPLT.PPD";
    EXPECT_FALSE(BuildDefaultFilePath(out, longPath.c_str(), u"\\STM.TBU"));
    EXPECT_EQ(out[0], 0);
    std::u16string fits = u"C:\\" + std::u16string(248, u'd') + u"\\K.PPD";  // 251 + 8 + 1 = 260
    EXPECT_TRUE(BuildDefaultFilePath(out, fits.c_str(), u"\\STM.TBU"));
    EXPECT_EQ(Wide(out, MAX_PATH).size(), 259u);
    EXPECT_FALSE(BuildDefaultFilePath(out, nullptr, u"\\STM.TBU"));
}

// Family 19 with a chosen file that cannot be used falls back to no colour adjustment.
TEST(GetDefaults, ColorGroupFallsBackForAnUnusableFile)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_WZ7392);
    CopyStringW(dm.dmExtra.IccProfileName, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\NONE.WZ3", MAX_PATH);
    dm.dmExtra.IccFileSel = 1;
    get_defaults(&dm, DEFGROUP_COLOR, kTestDataFile);
    EXPECT_EQ(dm.dmExtra.IccFileSel, 0u);
    EXPECT_EQ(dm.dmExtra.IccProfileName[0], 0);
    EXPECT_EQ(dm.dmExtra.ColorAdjustMode, 3);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 600);
}

TEST(GetDefaults, GroupAboveSevenChangesNothing)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PLOTTER);
    DRIVERDEVMODE before = dm;
    get_defaults(&dm, 8, kTestDataFile);
    get_defaults(&dm, -1, kTestDataFile);
    EXPECT_EQ(std::memcmp(&dm, &before, sizeof dm), 0);
}

// Family 19's options group keeps the raster resolution in cut-only mode.
TEST(GetDefaults, Family19OptionsInCutModeLeaveTheResolution)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_WZ7392);
    dm.dmExtra.OutputMode = 2;
    dm.dmExtra.RasterResolution = 1200;
    dm.dmPublic.dmPrintQuality = 1200;
    dm.dmExtra.PrintQuality = 3;
    get_defaults(&dm, DEFGROUP_OPTIONS, nullptr);
    EXPECT_EQ(dm.dmExtra.RasterResolution, 1200);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 1200);
    EXPECT_EQ(dm.dmExtra.PrintQuality, 2);

    dm.dmExtra.OutputMode = 0;
    get_defaults(&dm, DEFGROUP_OPTIONS, nullptr);
    EXPECT_EQ(dm.dmExtra.RasterResolution, 600);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 600);
}

// Group 1 runs after the paper group: its layout bit does not reach the default form.
TEST(GetDefaults, PenlessLayoutComesAfterTheForm)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_YB2758);
    EXPECT_TRUE(dm.dmExtra.OptionFlags & OF_Layout);
    // Landscape A4 on family 21 without layout: turn A and the top extended (class 0x0018).
    const LONG expect[4] = {10, 2100, 2960, 50};
    EXPECT_EQ(std::memcmp(dm.dmExtra.PrintableArea, expect, sizeof expect), 0)
        << dm.dmExtra.PrintableArea[0] << "," << dm.dmExtra.PrintableArea[1] << "," << dm.dmExtra.PrintableArea[2]
        << "," << dm.dmExtra.PrintableArea[3];
}

TEST(BNotIccFileSetDefault, OnlyFamilies15And19)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_PLOTTER);
    DRIVERDEVMODE before = dm;
    EXPECT_FALSE(bNotIccFileSetDefault(&dm));
    EXPECT_EQ(std::memcmp(&dm, &before, sizeof dm), 0);

    // Family 15 on the plotter's own quality: lowered to 300, no file looked at.
    DRIVERDEVMODE f15 = DefaultRecord(ROW_WM1064);
    f15.dmPublic.dmPrintQuality = 600;
    KvFilesClearLog();
    EXPECT_TRUE(bNotIccFileSetDefault(&f15));
    EXPECT_EQ(f15.dmPublic.dmPrintQuality, 300);
    EXPECT_EQ(f15.dmExtra.RasterResolution, 300);
    EXPECT_EQ(KvFilesOpenCount(), 0u);
}
