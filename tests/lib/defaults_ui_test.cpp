// Default records, interface build only: the default print setting file of
// family 15 is named and read (beside the model's data file, or before
// version 5 in the printer-driver directory), and a directory too long for
// the name leaves no file chosen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/defaults.h"
#include "platform/nt/version.h"
#include "settings_support.h"

namespace {

// A print setting file whose quality record 3 asks for a resolution.
std::vector<BYTE> SolvaneFile(const char* resolution)
{
    std::vector<BYTE> f(400, 0);
    std::memcpy(f.data(), "Korvanta", 8);
    std::memcpy(f.data() + 16, "WZ2275", 6);
    const DWORD recordAt = 300;
    std::memcpy(f.data() + 120 + 40 * 3, &recordAt, 4);
    std::string lines = std::string("@PJL SET MODE=1\r\n@PJL SET RESOLUTION=") + resolution + "\r\n";
    f.resize(recordAt);
    f.insert(f.end(), lines.begin(), lines.end());
    return f;
}

const WCHAR kStmFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU";

}  // namespace

// The file's resolution decides; a 300-dpi file lowers the record to 300.
TEST(SetDefaultDevMode, Family15TakesTheFilesResolution)
{
    struct Case {
        const char* value;
        SHORT dpi;
    } cases[] = {{"600", 600}, {"300", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<BYTE> file = SolvaneFile(c.value);
        ASSERT_TRUE(KvFilesPut(kStmFile, file.data(), file.size()));
        DRIVERDEVMODE dm = DefaultRecord(ROW_WM1064);
        EXPECT_EQ(Wide(dm.dmExtra.IccProfileName, MAX_PATH), kStmFile);
        EXPECT_EQ(dm.dmExtra.IccFileSel, 1u);
        EXPECT_EQ(dm.dmExtra.PrintQuality, 3);
        EXPECT_EQ(dm.dmExtra.ColorAdjustMode, 2);
        EXPECT_EQ(dm.dmExtra.RasterResolution, c.dpi);
        EXPECT_EQ(dm.dmPublic.dmPrintQuality, c.dpi);
    }
}

// Before version 5 the default file is looked for in the printer-driver
// directory itself, not beside the model's data file.
TEST(SetDefaultDevMode, Family15BeforeVersion5UsesTheDriverDirectory)
{
    const WCHAR kOldFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\STM.TBU";
    std::vector<BYTE> file = SolvaneFile("300");
    ASSERT_TRUE(KvFilesPut(kOldFile, file.data(), file.size()));
    KvSetWindowsVersion(4, 0);
    DRIVERDEVMODE dm = DefaultRecord(ROW_WM1064);
    EXPECT_EQ(Wide(dm.dmExtra.IccProfileName, MAX_PATH), kOldFile);
    EXPECT_EQ(dm.dmExtra.RasterResolution, 300);
}

TEST(GetDefaults, ColorGroupWithAnOverlongDirectoryChoosesNoFile)
{
    DRIVERDEVMODE dm = DefaultRecord(ROW_WZ7392);
    std::u16string longPath = u"C:\\" + std::u16string(255, u'd') + u"\\KVPLT.PPD";
    get_defaults(&dm, DEFGROUP_COLOR, longPath.c_str());
    EXPECT_EQ(dm.dmExtra.IccProfileName[0], 0);
    EXPECT_EQ(dm.dmExtra.IccFileSel, 0u);
    EXPECT_EQ(dm.dmExtra.ColorAdjustMode, 3);
}
