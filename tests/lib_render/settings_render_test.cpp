// The rendering build of the settings logic: its colour group names no
// default print setting file and opens none, and merging works from engine
// memory with the engine's last error.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib/kvmem.h"
#include "lib/kvstring.h"
#include "lib/validate.h"
#include "platform/nt/lasterror.h"
#include "platform/nt/memory.h"
#include "../lib/settings_support.h"

namespace {

const WCHAR kStmFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU";

}  // namespace

TEST(RenderDefaults, ColorGroupSetsNoPrintSettingFile)
{
    // Even with the default file present, nothing is named or opened.
    ASSERT_TRUE(KvFilesPut(kStmFile, "x", 1));
    KvFilesClearLog();
    struct Case {
        DWORD row;
        SHORT dpi;
        WORD rasterResolution, quality, adjust;
    } cases[] = {
        {ROW_WM1064, 300, 300, 0, 1},  // family 15
        {ROW_WZ7392, 300, 600, 0, 1},  // family 19
        {45, 360, 0, 1, 1},            // family 16, ICC class but no file of its own
        {56, 300, 300, 3, 3},          // family 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        DRIVERDEVMODE dm = DefaultRecord(c.row);
        EXPECT_EQ(dm.dmExtra.IccProfileName[0], 0);
        EXPECT_EQ(dm.dmExtra.IccFileSel, 0u);
        EXPECT_EQ(dm.dmPublic.dmPrintQuality, c.dpi);
        EXPECT_EQ(dm.dmExtra.RasterResolution, c.rasterResolution);
        EXPECT_EQ(dm.dmExtra.PrintQuality, c.quality);
        EXPECT_EQ(dm.dmExtra.ColorAdjustMode, c.adjust);
    }
    EXPECT_EQ(KvFilesOpenCount(), 0u);
}

// Family 19 with a chosen file that cannot be used falls back here too.
TEST(RenderDefaults, ColorGroupFallsBackForAnUnusableFile)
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

TEST(RenderValidate, MergeFromEngineMemory)
{
    PPDDATA* ppd = MakeModel(ROW_PLOTTER);
    ASSERT_NE(ppd, nullptr);
    DRIVERDEVMODE cur;
    ASSERT_TRUE(SetDefaultDevMode(&cur, u"P", ppd));
    DRIVERDEVMODE in = cur;
    in.dmExtra.PenCount = 65535;
    in.dmPublic.dmOrientation = 1;
    std::vector<BYTE> buf(sizeof in);
    std::memcpy(buf.data(), &in, sizeof in);
    EXPECT_TRUE(ValidateSetDevMode(&cur, (DEVMODEW*)buf.data(), buf.size(), ppd));
    EXPECT_EQ(cur.dmExtra.PenCount, KV_MAX_PENS);
    EXPECT_EQ(cur.dmPublic.dmOrientation, 1);

    // Refusal reports through the engine's last error.
    EngSetLastError(0);
    EXPECT_FALSE(ValidateSetDevMode(&cur, (DEVMODEW*)buf.data(), 100, ppd));
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_PARAMETER);
    PpdDelete(ppd);
}
