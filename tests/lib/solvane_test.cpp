// Print setting file checks, run against each build: the resolution key's
// value rules, the key and value scan, quality records, the model words, a
// missing file, and the path policy (a refused name is never opened). The
// interface build reads the file and compares without regard to case; the
// rendering build maps it, compares with regard to case and never uses the
// file's last byte.
#include "lib/solvane.h"

#include <gtest/gtest.h>

#include "platform/nt/files.h"
#include "platform/nt/modules.h"
#include "tests/lib/lib_build.h"
#include "tests/lib/solvane_fixture.h"

namespace {

TEST(Solvane, ResolutionValuesAndScanRules)
{
    const std::string longKey = "@" + std::string(300, 'K') + "=1\r\n";
    struct Case {
        std::string text;
        int ui, render;
    } cases[] = {
        {"@PJL SET RESOLUTION=600\r\n", 600, 600},
        {"@PJL SET RESOLUTION=300\r\n", 300, 300},
        {"@PJL SET RESOLUTION= 6 0 0 \r\n", 600, 600},
        {"@PJL SET RESOLUTION= 3 00\r\n", 300, 300},
        {"@PJL SET RESOLUTION=600\n", 600, 0},  // the ending LF is the file's last byte
        {"@PJL SET RESOLUTION=600\r", 600, 0},
        {"@PJL SET RESOLUTION=600\r!", 600, 600},
        {"@PJL SET RESOLUTION=1200\r\n", 0, 0},
        {"@PJL SET RESOLUTION=150\r\n", 0, 0},
        {"@PJL SET RESOLUTION=600x\r\n", 0, 0},
        {"@PJL SET RESOLUTION=\r\n", 0, 0},
        {"@PJL SET RESOLUTION=4294967896\r\n", 0, 0},  // would wrap to 600 in 32 bits
        {"@pjl set Resolution=600\r\n", 600, 0},
        {"@pjl set resolution=600\r\n", 600, 0},
        {"@PJL SET RESOLUTION =600\r\n@PJL SET RESOLUTION=300\r\n", 300, 300},
        {"@PJL JOB NAME=\"A\"\r\n@PJL SET RESOLUTION=600\r\n", 600, 600},
        {"junk before @PJL SET RESOLUTION=600\r\n", 600, 600},
        {longKey + "@PJL SET RESOLUTION=600\r\n", 600, 600},  // an over-long key is dropped
        {"@PJL SET RESOLUTION=600", 0, 0},                    // the file ends before the line does
        {"@PJL SET RESOLUTION", 0, 0},
        {"", 0, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(PutSolvane(SolvaneBytes(c.text)));
        EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), ByBuild(c.ui, c.render)) << "case " << i;
        EXPECT_EQ(KvFilesOpenHandles(), 0);
        EXPECT_EQ(KvModulesLive(), 0);
        i++;
    }
}

TEST(Solvane, QualityRecordChoosesTheText)
{
    std::vector<BYTE> f = SolvaneBytes("@PJL SET RESOLUTION=300\r\n@PJL SET RESOLUTION=600\r\n", 3);
    DWORD second = (DWORD)(kSolvaneTextAt + 25);  // record 5 points at the second line
    for (int i = 0; i < 4; i++) f[120 + 40 * 5 + i] = (BYTE)(second >> (8 * i));
    ASSERT_TRUE(PutSolvane(f));
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 3), 300);
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 5), 600);
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 0), 300);    // offset 0: scan from the start
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 60000), 0);  // word past the end
    f[120 + 40 * 3 + 3] = 0x7F;                                             // the record points far past the end
    ASSERT_TRUE(PutSolvane(f));
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 3), 0);
}

TEST(Solvane, RecordWordMustLieInsideTheFile)
{
    // Text inside the header padding, record 0's word as the file's last four bytes.
    std::vector<BYTE> f(124, 0);
    std::string text = "@PJL SET RESOLUTION=300\r\n";
    std::memcpy(f.data() + 40, text.data(), text.size());
    f[120] = 40;
    ASSERT_TRUE(PutSolvane(f));
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 0), 300);
    f.resize(123);
    ASSERT_TRUE(PutSolvane(f));
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 0), 0);
}

TEST(Solvane, MissingFileGivesNoResolution)
{
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), 0);  // never stored
    EXPECT_FALSE(CheckWZ2275File(kSolvaneFile, MAX_PATH, 1));
    ASSERT_TRUE(PutSolvane(SolvaneBytes("@PJL SET RESOLUTION=600\r\n")));
    KvFilesSetMissing(kSolvaneFile);
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, MAX_PATH, 1), 0);
    EXPECT_FALSE(CheckWZ2275File(kSolvaneFile, MAX_PATH, 1));
    EXPECT_EQ(KvFilesOpenHandles(), 0);
    EXPECT_EQ(KvModulesLive(), 0);
}

TEST(Solvane, RefusedNamesAreNeverOpened)
{
    const WCHAR* names[] = {
        u"\\\\host\\share\\a.wz3",
        u"..\\..\\x",
        u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\..\\..\\..\\STM.TBU",
        u"C:\\x\\..\\STM.TBU",
        u"C:\\other\\STM.TBU",
        u"\\\\.\\PIPE\\x",
    };
    KvFilesPut(u"C:\\other\\STM.TBU", "x", 1);
    for (const WCHAR* n : names) {
        EXPECT_EQ(GetResolutionFromSolvane(n, MAX_PATH, 1), 0);
        EXPECT_FALSE(CheckWZ2275File(n, MAX_PATH, 1));
    }
    // A name that does not end inside its field is no name either.
    ASSERT_TRUE(PutSolvane(SolvaneBytes("@PJL SET RESOLUTION=600\r\n")));
    const size_t cchName = sizeof kSolvaneFile / sizeof kSolvaneFile[0] - 1;
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, cchName, 1), 0);
    EXPECT_FALSE(CheckWZ2275File(kSolvaneFile, cchName, 1));
    EXPECT_EQ(KvFilesOpenCount(), 0u);
    EXPECT_EQ(KvModulesLoadCount(), 0u);
    EXPECT_EQ(GetResolutionFromSolvane(kSolvaneFile, cchName + 1, 1), 600);
}

TEST(Solvane, ModelWords)
{
    struct Case {
        const char* maker;
        const char* model;
        WORD method;
        size_t size;  // 0: the whole fixture
        BOOL ui, render;
    } cases[] = {
        {"Korvanta", "WZ2275", 0, 0, TRUE, TRUE},
        {"korvanta corp.", "wz2275xyz", 0, 0, TRUE, FALSE},
        {"korvanta", "WZ2275", 0, 0, TRUE, FALSE},
        {"Korvanta", "wz2275", 0, 0, TRUE, FALSE},
        {"KorvantaXYZ", "WZ2275-B", 0, 0, TRUE, TRUE},
        {"Korvanta", "WZ7392", 0, 0, FALSE, FALSE},
        {"Korvant", "WZ2275", 0, 0, FALSE, FALSE},
        {"Other", "Thing", 1, 0, TRUE, TRUE},  // print method set: no look
        {"Other", "Thing", 2, 1, TRUE, TRUE},  // a file of one byte is had all the same
        // The interface build reads both 16-byte fields; the rendering build
        // needs a byte after the model word.
        {"Korvanta", "WZ2275", 0, 22, FALSE, FALSE},
        {"Korvanta", "WZ2275", 0, 23, FALSE, TRUE},
        {"Korvanta", "WZ2275", 0, 31, FALSE, TRUE},
        {"Korvanta", "WZ2275", 0, 32, TRUE, TRUE},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::vector<BYTE> f = SolvaneBytes("", 1, c.maker, c.model);
        if (c.size) f.resize(c.size);
        ASSERT_TRUE(PutSolvane(f));
        EXPECT_EQ(CheckWZ2275File(kSolvaneFile, MAX_PATH, c.method), ByBuild(c.ui, c.render)) << "case " << i;
        EXPECT_EQ(KvModulesLive(), 0);
        i++;
    }
    EXPECT_EQ(KvFilesOpenHandles(), 0);
}

}  // namespace
